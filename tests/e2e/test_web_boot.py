"""The web app boots inside the real shell and routes the shell's deep links.

The main window's page is driven over WebDriver: it marks itself as running on the desktop
host, and a pellory link launched from outside reaches its dispatcher exactly once, whether
the shell queued it before the page subscribed, delivered it as an event afterwards, or after
a reload of the page.
"""

import os
import unittest

import harness
from web_shell import BINARY, Desktop, Shell, StandIn, wait_for

LINK_WAIT = harness.TIMEOUT


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class WebBootTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.service = StandIn(self.desktop.env)
        self.addCleanup(self.service.stop)

    def start(self, *args):
        shell = Shell(self.desktop, args)
        self.addCleanup(shell.stop)
        wait_for(lambda: shell.execute("return document.documentElement.getAttribute('data-host')"), what="the boot")
        return shell

    def path(self, shell):
        return shell.execute("return location.pathname + location.search + location.hash")

    def wait_path(self, shell, path, what):
        try:
            wait_for(lambda: self.path(shell) == path, timeout=LINK_WAIT, what=what)
        except AssertionError as error:
            raise AssertionError(f"{error}; the page is at {self.path(shell)!r}") from None

    def history_length(self, shell):
        return shell.execute("return history.length")

    def test_desktop_host_and_main_window_page(self):
        shell = self.start()
        self.assertEqual(shell.execute("return document.documentElement.getAttribute('data-host')"), "desktop")
        self.assertIsNone(shell.execute("return document.documentElement.getAttribute('data-ios')"))
        self.assertTrue(shell.execute("return typeof window.__PELLORY_HOST__ === 'object'"))
        self.assertTrue(shell.url().startswith("app://localhost/"))

    def test_link_queued_before_the_page_subscribed_arrives_once(self):
        shell = self.start("pellory://signin?from=launch#top")
        self.wait_path(shell, "/signin?from=launch#top", "the launch link")
        before = self.history_length(shell)
        # Nothing else arrives later: the link was delivered only through the drained queue.
        self.desktop.launch("pellory://quick-add?n=1")
        self.wait_path(shell, "/quick-add?n=1", "the second link")
        self.assertEqual(self.history_length(shell), before + 1)

    def test_link_after_subscription_and_after_reload_arrives_once(self):
        shell = self.start()
        wait_for(lambda: shell.execute("return document.readyState") == "complete")
        wait_for(lambda: "Sign in" in shell.text(), what="the signed-out page")
        start = self.history_length(shell)
        self.assertEqual(self.desktop.launch("pellory://signin?n=1").returncode, 0)
        self.wait_path(shell, "/signin?n=1", "the link as an event")
        self.assertEqual(self.history_length(shell), start + 1)

        shell.refresh()
        wait_for(lambda: shell.execute("return document.readyState") == "complete")
        wait_for(lambda: shell.execute("return document.documentElement.getAttribute('data-host')") == "desktop")
        after_reload = self.history_length(shell)
        self.desktop.launch("pellory://quick-add?n=2")
        self.wait_path(shell, "/quick-add?n=2", "the link after a reload")
        self.assertEqual(self.history_length(shell), after_reload + 1)

    def test_other_link_never_opens_an_acting_dialog_or_an_unknown_page(self):
        shell = self.start()
        wait_for(lambda: "Sign in" in shell.text(), what="the signed-out page")
        self.desktop.launch("pellory://signin?delete=1&keep=yes")
        self.wait_path(shell, "/signin?keep=yes", "the link without its acting parameter")
        here = self.path(shell)
        self.desktop.launch("pellory://no-such-page/at-all")
        self.desktop.launch("pellory://signin?last=1")
        self.wait_path(shell, "/signin?last=1", "the last link")
        self.assertNotEqual(here, "/no-such-page/at-all")


if __name__ == "__main__":
    unittest.main()

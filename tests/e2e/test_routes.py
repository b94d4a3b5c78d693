"""The route tree inside the real shell: sign-in page, then the app shell, and the quick-add route.

The main window starts signed out on the sign-in page, which offers only the browser sign-in.
A pellory link to a calendar address arrives while signed out and is remembered as the return
path; pressing the sign-in button twice starts one sign-in that carries that path, and after
the browser round trip the app shell opens at it. The quick-add window's page is on its route.
"""

import json
import os
import unittest
import urllib.parse

from harness import holds
from test_signin import follow_sign_in_page
from web_shell import BINARY, Desktop, Shell, StandIn, wait_for

RETURN = "/w/2026-03-02?set=from-link"


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class ShellRoutesTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.service = StandIn(self.desktop.env)
        self.addCleanup(self.service.stop)
        self.shell = Shell(self.desktop)
        self.addCleanup(self.shell.stop)

    def path(self):
        return self.shell.execute("return location.pathname + location.search + location.hash")

    def test_sign_in_page_then_app_shell_at_the_remembered_address(self):
        shell = self.shell
        wait_for(lambda: "Sign in with your browser" in shell.text(), what="the shell's sign-in page")
        text = shell.text()
        self.assertIn("Sign in to Pellory", text)
        for absent in ("Continue with Google", "E-mail me a sign-in link", "Sign in with a passkey"):
            self.assertNotIn(absent, text)

        # A link from outside while signed out: the gate sends it to sign-in with the address kept.
        self.assertEqual(self.desktop.launch("pellory:/" + RETURN).returncode, 0)
        wait_for(lambda: urllib.parse.urlsplit(self.path()).path == "/signin"
                 and dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path()).query)).get("redirect") == RETURN,
                 what="the sign-in page remembering the link's address")

        # Two presses in a row start one sign-in, and it carries the return path.
        wait_for(lambda: shell.execute("""
            const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Sign in with your browser');
            if (!b) return false; b.click(); b.click(); return true;"""), what="the sign-in button")
        wait_for(lambda: self.desktop.opened_urls(), what="the browser to be asked to open the sign-in page")
        holds(lambda: len(self.desktop.opened_urls()) == 1, 2.0, what="one sign-in page opened for two presses")
        opened = self.desktop.opened_urls()
        self.assertEqual(len(opened), 1, opened)
        record = json.loads(self.desktop.secret("sign-in"))
        self.assertEqual(record["next"], RETURN)
        self.assertIn("state=" + record["state"], opened[0])

        link = follow_sign_in_page(opened[0])
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.path() == RETURN, what="the remembered address after sign-in")
        wait_for(lambda: shell.execute("return !!document.querySelector('[data-testid=app-header]')"), what="the app header")
        self.assertTrue(shell.execute("return !!document.querySelector('[data-testid=rail]')"))
        self.assertEqual(shell.execute("return document.querySelector('main#main') !== null"), True)
        self.assertTrue(shell.execute("return [...document.querySelectorAll('button')].some((b) => b.getAttribute('aria-label') === 'Next week')"))

    def test_quick_add_window_shows_its_route(self):
        shell = self.shell
        wait_for(lambda: "Sign in with your browser" in shell.text(), what="the main window's page")

        shell.switch_to("quickadd")
        wait_for(lambda: shell.execute("return location.pathname") == "/quick-add", what="the quick-add route")
        # Signed out, the window asks its visitor to sign in in the main window.
        wait_for(lambda: shell.execute("return document.querySelector('[data-testid=quick-add-window]')?.textContent")
                 == "Sign in to Pellory to add events.", what="the quick-add window's signed-out text")


if __name__ == "__main__":
    unittest.main()

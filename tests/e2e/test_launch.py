"""Launch modes and the URL-scheme registration of the real shell.

A start at login (`--autostart`, exactly) stays in the notification area; look-alike
arguments and arguments that are not valid text start normally; with no notification
area to come back from, a start at login opens the window and says why. The start
registers the pellory scheme for the user unless the copy is marked as a package install.
"""

import os
import shutil
import subprocess
import unittest

import test_windows as support
from harness import holds

BINARY = support.BINARY
STAY_LINE = "started at login; staying in the tray until opened"
NO_TRAY_LINE = "started at login, but no notification area can show the tray icon; opening the window"


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class LaunchTest(unittest.TestCase):
    def setUp(self):
        self.desktop = support.Desktop()
        self.addCleanup(self.desktop.close)

    def start(self, *args, watcher=True, binary=None):
        if watcher:
            support.Watcher(self.desktop)
        shell = support.Shell(self.desktop, *args, binary=binary)
        self.addCleanup(shell.stop)
        return shell.ready()

    def test_autostart_keeps_every_window_hidden_while_the_tray_icon_shows(self):
        shell = self.start("--autostart")
        shell.wait_log(STAY_LINE)
        holds(lambda: not self.desktop.shown("Pellory") and not self.desktop.shown("Quick Add"), 1.0,
              what="every window hidden after a start at login")
        self.assertEqual(self.desktop.shown("Pellory"), [])
        self.assertEqual(self.desktop.shown("Quick Add"), [])
        self.assertIsNone(shell.process.poll())
        # Ctrl+Space still opens quick add from the tray-only start.
        self.desktop.ctrl_space()
        self.desktop.quick_add_shown(shell)

    def test_arguments_that_only_resemble_the_switch_start_normally(self):
        for argument in ("--Autostart", "-autostart", "--autostart=1", b"--autostart\xff", b"\xff\xfe"):
            with self.subTest(argument=argument):
                desktop = support.Desktop()
                try:
                    support.Watcher(desktop)
                    shell = support.Shell(desktop, argument)
                    try:
                        shell.ready()
                        support.wait_for(lambda: desktop.shown("Pellory"), what="main shown")
                        self.assertNotIn(STAY_LINE, shell.log())
                        self.assertIsNone(shell.process.poll())
                    finally:
                        shell.stop()
                finally:
                    desktop.close()

    def test_autostart_without_a_notification_area_opens_the_window_and_says_why(self):
        shell = self.start("--autostart", watcher=False)
        shell.wait_log(NO_TRAY_LINE)
        support.wait_for(lambda: self.desktop.shown("Pellory"), what="main shown")
        self.assertNotIn(STAY_LINE, shell.log())

    def test_a_launch_link_is_handed_on_and_main_shows(self):
        shell = self.start("pellory://settings/x?foo=bar")
        shell.wait_log("deep link received: pellory://settings/x?foo=***")
        support.wait_for(lambda: self.desktop.shown("Pellory"), what="main shown")
        self.assertNotIn("foo=bar", shell.log())

    def test_the_scheme_is_registered_as_the_users_default_handler(self):
        shell = self.start()
        entry = os.path.join(self.desktop.env["XDG_DATA_HOME"], "applications", "pellory-url-handler.desktop")
        support.wait_for(lambda: os.path.exists(entry), what="desktop entry")
        # The helper runs off the main loop; its outcome is logged when it ends.
        shell.wait_log("registered as the default handler of pellory:// links")
        answer = support.wait_for(
            lambda: self.desktop.run(["xdg-mime", "query", "default", "x-scheme-handler/pellory"]).stdout.strip(),
            what="xdg-mime answer")
        self.assertEqual(answer, "pellory-url-handler.desktop")
        with open(entry) as f:
            text = f.read()
        self.assertIn("MimeType=x-scheme-handler/pellory;\n", text)
        self.assertIn(f"Exec={os.path.realpath(BINARY)} %u\n", text)
        self.assertNotIn("could not register the pellory:// scheme", shell.log())

    def test_a_copy_marked_as_a_debian_package_leaves_the_registration_to_the_package(self):
        copy = os.path.join(self.desktop.root, "pellory-deb")
        shutil.copy2(BINARY, copy)
        marker = os.path.join(os.environ.get("PELLORY_SOURCE_DIR", os.path.join(support.HERE, "..", "..")),
                              "scripts", "set-bundle-type")
        subprocess.run(["/usr/bin/python3", marker, copy, "deb"], check=True, timeout=60)
        shell = self.start(binary=copy)
        # Setup registers the scheme in the step before the one that shows main.
        support.wait_for(lambda: self.desktop.shown("Pellory"), what="main shown")
        entry = os.path.join(self.desktop.env["XDG_DATA_HOME"], "applications", "pellory-url-handler.desktop")
        self.assertFalse(os.path.exists(entry))
        self.assertNotIn("pellory:// scheme", shell.log())


if __name__ == "__main__":
    unittest.main()

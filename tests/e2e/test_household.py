"""The household view, kiosk mode and search links in the real shell, signed in against the stand-in.

H (a real key press in the X server) opens the household; "Kiosk mode" makes the main window full
screen as the window manager sees it, and Escape leaves it; a full screen the page asked for is not
kept in the saved window state. The shell registers no service worker. A second launch with a
search link fills the search, and search links with bad bytes leave the running instance working.
"""

import json
import os
import subprocess
import unittest

import harness
from web_shell import BINARY, Shell, SignedInShellTest, wait_for

FULL_SCREEN = "_NET_WM_STATE_FULLSCREEN"
APP_READY = "return !!document.querySelector('[data-testid=app-header]')"
SEARCH_FIELD = "document.querySelector('input[aria-label=\"Search events\"]')"


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class HouseholdInShellTest(SignedInShellTest):
    # Full screen is the window manager's to grant and to show in the window's state.
    WINDOW_MANAGER = True

    def setUp(self):
        super().setUp()
        wait_for(lambda: self.shell.execute(APP_READY), what="the main window's app")
        self.main = self.desktop.window_id("Pellory", visible_only=True)

    @property
    def state_file(self):
        return os.path.join(self.desktop.config_dir, ".window-state.json")

    def saved_main(self):
        try:
            with open(self.state_file) as f:
                return json.load(f).get("main")
        except (OSError, ValueError):
            return None

    def full_screen(self, window=None):
        return FULL_SCREEN in self.desktop.xprop(window or self.main, "_NET_WM_STATE")

    def path(self):
        return self.shell.execute("return location.pathname + location.search")

    def press(self, key):
        self.desktop.xdotool("windowactivate", "--sync", str(self.main), check=False)
        wait_for(lambda: self.desktop.xdotool("getwindowfocus", check=False).strip() == str(self.main),
                 what="the X keyboard focus on the main window")
        self.desktop.xdotool("key", key)

    def open_household(self):
        # Keys typed into a field are text, not shortcuts.
        self.shell.execute("document.activeElement && document.activeElement.blur()")
        self.press("h")
        wait_for(lambda: self.path().startswith("/household/"), what="the household page after H")
        wait_for(lambda: self.shell.execute("return !!document.querySelector('[data-testid=household] [data-pane=current]')"),
                 what="the household grid")

    def kiosk_on(self):
        # A real click: the page may only ask for full screen in answer to the user.
        self.assertTrue(self.shell.click_element(css='button[aria-label="Kiosk mode"]'))
        wait_for(lambda: "kiosk=1" in self.path(), what="kiosk=1 in the address")
        wait_for(self.full_screen, what=f"{FULL_SCREEN} on the main window")

    def test_h_opens_the_household_and_kiosk_is_full_screen_until_escape(self):
        self.assertFalse(self.full_screen())
        self.open_household()
        self.kiosk_on()
        self.assertEqual(self.shell.execute("return document.querySelector('[data-testid=household]').dataset.kiosk"), "true")
        self.press("Escape")
        wait_for(lambda: not self.full_screen(), what=f"{FULL_SCREEN} gone after Escape")
        wait_for(lambda: "kiosk" not in self.path(), what="kiosk gone from the address after Escape")
        self.assertTrue(self.path().startswith("/household/"), self.path())

    def test_quitting_during_kiosk_starts_again_in_a_normal_window(self):
        self.open_household()
        normal = self.desktop.geometry(self.main)
        # Written again from scratch once the window goes full screen, so what is read below is
        # what the full screen left, not an earlier save.
        wait_for(lambda: self.saved_main() is not None, what="the first saved window state")
        os.remove(self.state_file)
        self.kiosk_on()
        saved = wait_for(self.saved_main, what="the window state saved after the full screen")
        self.assertFalse(saved["fullscreen"], saved)
        self.shell.stop()
        saved = self.saved_main()
        self.assertFalse(saved["fullscreen"], saved)
        # The normal geometry, not the screen's.
        self.assertEqual((saved["width"], saved["height"]), normal[2:], saved)

        again = Shell(self.desktop)
        self.addCleanup(again.stop)
        wait_for(lambda: again.execute(APP_READY), what="the app after the restart")
        main = self.desktop.window_id("Pellory", visible_only=True)
        wait_for(lambda: self.desktop.is_viewable(main), what="the main window shown again")
        self.assertFalse(self.full_screen(main), self.desktop.xprop(main, "_NET_WM_STATE"))
        self.assertEqual(self.desktop.geometry(main)[2:], normal[2:])

    def test_no_service_worker_is_registered_and_no_offline_toast_shows(self):
        self.open_household()
        registrations = self.shell.execute_async("""
            const done = arguments[arguments.length - 1];
            if (!navigator.serviceWorker) return done(0);
            navigator.serviceWorker.getRegistrations().then((r) => done(r.length), () => done(0));""")
        self.assertEqual(registrations, 0)
        self.assertFalse(self.shell.execute("return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"))
        self.assertNotIn("Pellory works offline now", self.shell.text())

    def search_field(self):
        return self.shell.execute(f"const f = {SEARCH_FIELD}; return f ? f.value : null")

    def test_a_launched_search_link_fills_the_search(self):
        self.assertEqual(self.desktop.launch("pellory://search?q=dentist").returncode, 0)
        wait_for(lambda: self.search_field() == "dentist", what="the search field holding 'dentist'")
        self.assertEqual(self.path(), "/search?q=dentist")
        # Answered: the status line names the searched text once the answer is in.
        statuses = "return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent).join(' | ')"
        wait_for(lambda: "“dentist”." in self.shell.execute(statuses), what="the search's status line answering for 'dentist'")

    def test_search_links_with_bad_bytes_leave_the_instance_up(self):
        bad = [
            b"pellory://search?q=\xff\xfe\xc3",           # not UTF-8
            b"pellory://search?q=%FF%FE%C3",              # not UTF-8 once decoded
            b"pellory://search?q=a\x01b\x1b[2Jc\x7f",     # control bytes
            b"pellory://search?q=a%00b%0Ac%1B",           # control bytes once decoded
            b"pellory://search?q=" + b"x" * 10_000,       # far past the field's 200 characters
            b"pellory://search?q=%E2%80%AE" + b"%" * 50,  # a direction override and broken escapes
        ]
        for link in bad:
            with self.subTest(link=link[:40]):
                done = subprocess.run([BINARY, link], env=self.desktop.env, capture_output=True,
                                      timeout=harness.TIMEOUT)
                self.assertEqual(done.returncode, 0, done.stderr[-2000:])
                self.assertTrue(self.shell.execute(APP_READY))
        # Still the same instance, and it still follows links.
        self.assertEqual(self.desktop.window_ids(name="^Pellory$"), [self.main])
        self.assertEqual(self.desktop.launch("pellory://search?q=planning").returncode, 0)
        wait_for(lambda: self.search_field() == "planning", what="the search field holding 'planning'")


if __name__ == "__main__":
    unittest.main()

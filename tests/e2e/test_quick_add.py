"""Quick add and the command palette in the real shell, signed in against the stand-in.
Ctrl+Space (a real key press in the X server) shows the window with its input focused; a typed
line and Enter create the event and hide the window; a refused create keeps the text; the text
survives hiding and showing, and Escape clears it and then hides the empty window. Ctrl+K opens
the palette, whose Sign out ends the session in the keyring and at the service. Typing goes
through the X server too, so it reaches only the window that really has the keyboard focus.
"""

import datetime
import os
import unittest
import urllib.error
import zoneinfo

from Xlib import X, display as xdisplay

from web_shell import API_ORIGIN, BINARY, SignedInShellTest, http, trpc, wait_for

INPUT = "document.querySelector('[data-testid=quick-add-window] input')"


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class QuickAddInShellTest(SignedInShellTest):
    def setUp(self):
        super().setUp()
        # On a starved machine xdotool's release of a key can come after the repeat delay, and the
        # X server would type that letter twice.
        x = xdisplay.Display(self.desktop.env["DISPLAY"])
        try:
            x.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
            x.sync()
        finally:
            x.close()
        # The main window's page first: the quick-add window's page loads after it has painted.
        wait_for(lambda: self.shell.execute("return !!document.querySelector('[data-testid=app-header]')"), what="the main window's app")
        self.shell.switch_to("quickadd")

    def quick_add_shown(self):
        return bool(self.desktop.window_ids(name="^Quick Add$"))

    def ctrl_space(self):
        self.desktop.xdotool("key", "ctrl+space")

    def has_keyboard(self):
        """Whether the X server sends key presses to the quick-add window now."""
        focused = self.desktop.xdotool("getwindowfocus", check=False).strip()
        return focused.isdigit() and int(focused) in self.desktop.window_ids(name="^Quick Add$")

    def show(self):
        self.ctrl_space()
        wait_for(self.quick_add_shown, what="the quick-add window shown")
        # Keys typed next must reach this window, not the one that had them before.
        wait_for(self.has_keyboard, what="the X keyboard focus on the quick-add window")
        # The page's input takes the keyboard: the window is active and the input is the focused element.
        wait_for(lambda: self.shell.execute(f"return document.hasFocus() && document.activeElement === {INPUT}"),
                 what="the quick-add input focused")

    def type(self, text):
        self.desktop.xdotool("type", "--delay", "15", text)
        try:
            wait_for(lambda: self.shell.execute(f"return {INPUT}.value") == text, what=f"the input to hold {text!r}")
        except AssertionError as missed:
            raise AssertionError(f"{missed}; it holds {self.shell.execute(f'return {INPUT}.value')!r}") from None

    def created(self, title):
        now = datetime.datetime.now(datetime.timezone.utc)
        week = trpc("events.week", self.token, {"principalId": self.alex,
                                               "from": (now - datetime.timedelta(days=1)).strftime("%Y-%m-%dT%H:%M:%S.000Z"),
                                               "to": (now + datetime.timedelta(days=6)).strftime("%Y-%m-%dT%H:%M:%S.000Z")})
        return next((v for v in week if v.get("title") == title), None)

    def test_a_typed_line_and_enter_create_the_event_and_hide_the_window(self):
        self.show()
        self.type("Haircut tomorrow 9:30am #Work")
        self.desktop.xdotool("key", "Return")
        stored = wait_for(lambda: self.created("Haircut"), what="the stand-in to store Haircut")
        zone = zoneinfo.ZoneInfo(self.seed["users"]["alex"].get("timeZone") or "America/Chicago")
        tomorrow = datetime.datetime.now(zone).date() + datetime.timedelta(days=1)
        start = datetime.datetime.fromisoformat(stored["start"].replace("Z", "+00:00")).astimezone(zone)
        self.assertEqual((start.date(), start.hour, start.minute), (tomorrow, 9, 30), stored["start"])
        self.assertEqual(stored["calendarId"], self.seed["calendars"]["work"])
        wait_for(lambda: not self.quick_add_shown(), what="the quick-add window hidden after the create")
        # Shown again, it starts empty.
        self.show()
        self.assertEqual(self.shell.execute(f"return {INPUT}.value"), "")

    def test_a_refused_create_keeps_the_text_and_says_so(self):
        http("POST", API_ORIGIN + "/__test/faults", {"target": "write.create", "code": "INTERNAL_SERVER_ERROR", "times": 1},
             {"content-type": "application/json"})
        self.show()
        self.type("Call the bank tomorrow 10am")
        self.desktop.xdotool("key", "Return")
        wait_for(lambda: "Couldn't create the event" in self.shell.text(), what="the failure toast")
        self.assertEqual(self.shell.execute(f"return {INPUT}.value"), "Call the bank tomorrow 10am")
        self.assertTrue(self.quick_add_shown())
        self.assertIsNone(self.created("Call the bank"))

    def test_typed_text_survives_hiding_and_escape_clears_it_then_hides_the_window(self):
        self.show()
        self.type("Half a thought")
        # The window hides while its page may still be answering the Ctrl of Ctrl+Space; the first
        # key after showing it again must still reach the page.
        self.ctrl_space()
        wait_for(lambda: not self.quick_add_shown(), what="the quick-add window hidden by Ctrl+Space")
        self.show()
        self.assertEqual(self.shell.execute(f"return {INPUT}.value"), "Half a thought")
        self.desktop.xdotool("key", "Escape")
        wait_for(lambda: self.shell.execute(f"return {INPUT}.value") == "", what="Escape to empty the input")
        self.assertTrue(self.quick_add_shown())
        self.desktop.xdotool("key", "Escape")
        wait_for(lambda: not self.quick_add_shown(), what="Escape on the empty input to hide the window")
        # Hidden under the release of Escape this time: every letter typed next still arrives.
        self.show()
        self.type("Lunch")


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class PaletteInShellTest(SignedInShellTest):
    def test_ctrl_k_opens_the_palette_and_its_sign_out_ends_the_session_everywhere(self):
        wait_for(lambda: self.shell.execute("return !!document.querySelector('[data-testid=app-header]')"), what="the main window's app")
        self.assertEqual(self.desktop.secret("session"), self.token)
        main = self.desktop.window_id("Pellory", visible_only=True)
        self.desktop.xdotool("windowactivate", "--sync", str(main), check=False)
        self.desktop.xdotool("key", "ctrl+k")
        wait_for(lambda: self.shell.execute("return !!document.querySelector('[cmdk-root] [cmdk-input]') && "
                                            "document.activeElement === document.querySelector('[cmdk-root] [cmdk-input]')"),
                 what="the palette open with its field focused")
        # A click lands where the item is drawn, so the dialog's opening animation must be over.
        wait_for(lambda: self.shell.execute("return document.getAnimations().every((a) => a.playState !== 'running')"),
                 what="the palette's opening animation to end")
        self.assertTrue(self.shell.click_element(xpath="//*[@cmdk-item][normalize-space(.)='Sign out']"))
        wait_for(lambda: self.shell.execute("return location.pathname") == "/signin", what="the sign-in page")
        wait_for(lambda: self.desktop.secret("session") is None, what="the session token gone from the keyring")
        with self.assertRaises(urllib.error.HTTPError) as refused:
            trpc("auth.me", self.token, None)
        self.assertEqual(refused.exception.code, 401)


if __name__ == "__main__":
    unittest.main()

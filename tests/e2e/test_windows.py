"""The two windows of the real shell under Xvfb and a private D-Bus session.

Main shows at a normal start; Ctrl+Space toggles the quick-add window, which is
undecorated, above other windows and out of the taskbar; closing main hides it
while a notification area shows the icon and quits otherwise; a Ctrl+Space grab
held by another program gives a warning and nothing else changes; the main
window's placement survives a restart.
"""

import json
import os
import signal
import subprocess
import time
import unittest

from Xlib import X, XK, display as xdisplay, protocol
import harness
from harness import Watcher, holds, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = os.environ.get("PELLORY_BINARY", "")
TIMEOUT = harness.TIMEOUT
# Start-up is a precondition, not a measured behaviour: a loaded machine may take a while.
START_TIMEOUT = 120.0
ONLY_SHELL = "pellory_desktop_lib"


class Desktop(harness.Desktop):
    """A private desktop with a real window manager, looked at through an X connection of its own."""

    def __init__(self):
        super().__init__(screen="1280x1024x24", window_manager=True)
        try:
            self.x = xdisplay.Display(self.env["DISPLAY"])
        except BaseException:
            super().close()
            raise

    def spawn(self, argv, **kwargs):
        return self.start_process(argv, **kwargs)

    def run(self, argv, timeout=TIMEOUT, check=False, input=None):
        return super().run(argv, timeout=timeout, check=check, input=input)

    def close(self):
        try:
            self.x.close()
        except Exception:
            pass
        super().close()

    # X11 queries ---------------------------------------------------------
    def windows_named(self, name):
        """Application windows with this title, wherever the window manager put them (not the
        toolkit's hidden leader window, which has no window type)."""
        self.x.sync()
        found = []
        window_type = self.x.intern_atom("_NET_WM_WINDOW_TYPE")

        def walk(window, depth):
            try:
                children = window.query_tree().children
            except Exception:
                return
            for child in children:
                try:
                    if child.get_wm_name() == name and child.get_full_property(window_type, X.AnyPropertyType):
                        found.append(child)
                        continue
                except Exception:
                    pass
                if depth < 3:
                    walk(child, depth + 1)

        walk(self.x.screen().root, 0)
        return found

    def window(self, name):
        return wait_for(lambda: (self.windows_named(name) or [None])[0], what=f"window {name!r}")

    def shown(self, name):
        return [w for w in self.windows_named(name) if self.viewable(w)]

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def atom_names(self, window, prop):
        value = window.get_full_property(self.x.intern_atom(prop), X.AnyPropertyType)
        return [] if value is None else [self.x.get_atom_name(a) for a in value.value]

    def motif_decorations(self, window):
        value = window.get_full_property(self.x.intern_atom("_MOTIF_WM_HINTS"), X.AnyPropertyType)
        if value is None:
            return None
        flags, _functions, decorations = list(value.value)[:3]
        return decorations if flags & 2 else None

    def placement(self, window):
        g = window.get_geometry()
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def request_close(self, window):
        """What a window manager does for Alt+F4 or the close button: WM_DELETE_WINDOW."""
        event = protocol.event.ClientMessage(
            window=window, client_type=self.x.intern_atom("WM_PROTOCOLS"),
            data=(32, [self.x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()

    def quick_add_shown(self, shell, what="quick add shown"):
        """Waits for the quick-add window to show; a failure carries the program's log."""
        try:
            return wait_for(lambda: (self.shown("Quick Add") or [None])[0], what=what)
        except AssertionError as error:
            raise AssertionError(f"{error}\n--- log:\n{shell.log()[-3000:]}") from None

    def spare_keycode(self):
        """A key code that makes no key symbol."""
        low, high = self.x.display.info.min_keycode, self.x.display.info.max_keycode
        return next(k for k in range(high, low, -1) if not any(self.x.keycode_to_keysym(k, i) for i in range(4)))

    def times_ctrl_space_was_free(self, changes=40):
        """Changes a spare key's mapping again and again (each change tells every client that the
        keymap changed) and meanwhile keeps trying to take Ctrl+Space; counts the successes."""
        root = self.x.screen().root
        code = self.x.keysym_to_keycode(XK.string_to_keysym("space"))
        spare = self.spare_keycode()
        refused = []

        def refuse(error, request):
            refused.append(error)
            return True  # handled: not printed

        taken = 0
        for change in range(changes):
            self.x.change_keyboard_mapping(spare, [(XK.string_to_keysym("F20" if change % 2 else "F21"),)])
            self.x.sync()
            until = time.monotonic() + 0.05
            while time.monotonic() < until:
                before = len(refused)
                root.grab_key(code, X.ControlMask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=refuse)
                self.x.sync()
                if len(refused) == before:
                    taken += 1
                    root.ungrab_key(code, X.ControlMask)
                    self.x.sync()
        self.x.change_keyboard_mapping(spare, [(0,)])
        self.x.sync()
        return taken

    def round_trip(self, window, timeout=TIMEOUT, seen=None):
        """Returns once the program has handled every X event sent to it before now: the window
        answers a window manager's ping from its event queue, in order. Other events that arrive
        meanwhile are appended to ``seen`` (else dropped)."""
        root = self.x.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        ping = self.x.intern_atom("_NET_WM_PING")
        stamp = int(time.monotonic() * 1000) & 0x7FFFFFFF
        window.send_event(protocol.event.ClientMessage(
            window=window, client_type=self.x.intern_atom("WM_PROTOCOLS"),
            data=(32, [ping, stamp, window.id, 0, 0])), event_mask=X.NoEventMask)
        self.x.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.ClientMessage and list(event.data[1])[:2] == [ping, stamp]:
                    return
                if seen is not None:
                    seen.append(event)
            time.sleep(0.02)
        raise AssertionError(f"window {window.id:#x} did not answer a ping within {timeout:.0f} s")

    def ctrl_space(self):
        result = self.run(["xdotool", "key", "ctrl+space"])
        if result.returncode != 0:
            raise AssertionError("xdotool failed: " + result.stderr)


class Shell:
    """The real program, with its standard output (every log record) kept in a file."""

    def __init__(self, desktop, *args, binary=None):
        self.desktop = desktop
        self.log_path = os.path.join(desktop.root, f"stdout-{time.monotonic_ns()}.log")
        self.log_file = open(self.log_path, "wb")
        self.process = desktop.spawn([binary or BINARY, *args], stdout=self.log_file, stderr=subprocess.STDOUT)

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_log(self, text, timeout=TIMEOUT):
        try:
            return wait_for(lambda: text in self.log(), timeout, what=f"log line {text!r}")
        except AssertionError as error:
            # The log as it stands at the deadline, which is what explains a miss.
            raise AssertionError(f"{error}\n--- log:\n{self.log()}") from None

    def ready(self):
        """Setup has finished once the main page has loaded and the launch decision is made."""
        self.wait_log("main: loaded ", timeout=START_TIMEOUT)
        return self

    def exit_code(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        self.log_file.close()


GRABBER = r"""
import sys
from Xlib import X, XK, display
d = display.Display()
root = d.screen().root
code = d.keysym_to_keycode(XK.string_to_keysym("space"))
failed = []
def on_error(err, request):
    failed.append(err)
root.grab_key(code, X.ControlMask, False, X.GrabModeAsync, X.GrabModeAsync, onerror=on_error)
d.sync()
print("grabbed" if not failed else "refused", flush=True)
sys.stdin.read()
"""

@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class WindowsTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def start(self, *args, watcher=True):
        if watcher:
            Watcher(self.desktop)
        shell = Shell(self.desktop, *args)
        self.addCleanup(shell.stop)
        return shell.ready()

    def test_normal_start_shows_main_and_keeps_quick_add_hidden(self):
        shell = self.start()
        main = self.desktop.window("Pellory")
        wait_for(lambda: self.desktop.viewable(main), what="main shown")
        self.assertEqual(self.desktop.shown("Quick Add"), [])
        self.assertIsNone(shell.process.poll())

    def test_ctrl_space_toggles_an_undecorated_topmost_quick_add_window_out_of_the_taskbar(self):
        shell = self.start()
        self.assertEqual(self.desktop.shown("Quick Add"), [])
        self.desktop.ctrl_space()
        quick = self.desktop.quick_add_shown(shell)
        state = self.desktop.atom_names(quick, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        self.assertEqual(self.desktop.motif_decorations(quick), 0)
        x, y, w, h = self.desktop.placement(quick)
        # Centred on the 1280x1024 screen.
        self.assertLessEqual(abs(x + w / 2 - 640), 2, (x, y, w, h))
        self.assertLessEqual(abs(y + h / 2 - 512), 2, (x, y, w, h))
        self.desktop.ctrl_space()
        wait_for(lambda: not self.desktop.viewable(quick), what="quick add hidden")
        self.desktop.ctrl_space()
        wait_for(lambda: self.desktop.viewable(quick), what="quick add shown again")

    def test_holding_ctrl_space_shows_quick_add_once(self):
        self.start()
        quick = self.desktop.window("Quick Add")
        quick.change_attributes(event_mask=X.StructureNotifyMask)
        self.desktop.x.sync()
        self.desktop.run(["xdotool", "keydown", "ctrl+space"])
        try:
            wait_for(lambda: self.desktop.viewable(quick), what="quick add shown")
            # Longer than the keyboard's repeat delay: the held key repeats its press meanwhile.
            time.sleep(1.5)
        finally:
            self.desktop.run(["xdotool", "keyup", "ctrl+space"])
        # Once the program answers, it has handled every press the held key made.
        events = []
        self.desktop.round_trip(quick, seen=events)
        while self.desktop.x.pending_events():
            events.append(self.desktop.x.next_event())
        maps = ["map" if e.type == X.MapNotify else "unmap" for e in events if e.type in (X.MapNotify, X.UnmapNotify)]
        self.assertEqual(maps, ["map"], "a held key's repeated presses must not toggle quick add")
        self.desktop.ctrl_space()
        wait_for(lambda: not self.desktop.viewable(quick), what="quick add hidden by the next press")

    def test_quick_add_hides_on_close_and_on_focus_loss_and_comes_back(self):
        shell = self.start()
        main = self.desktop.window("Pellory")
        self.desktop.ctrl_space()
        quick = self.desktop.quick_add_shown(shell)
        self.desktop.request_close(quick)
        wait_for(lambda: not self.desktop.viewable(quick), what="quick add hidden by close")
        self.desktop.ctrl_space()
        wait_for(lambda: self.desktop.viewable(quick), what="quick add shown after close")
        wait_for(lambda: self.desktop.run(["xdotool", "getwindowfocus"]).stdout.strip() == str(quick.id),
                 what="quick add focused")
        # Focus moves to another window, as a click into another program would do.
        self.desktop.run(["xdotool", "windowfocus", "--sync", str(main.id)])
        wait_for(lambda: not self.desktop.viewable(quick), what="quick add hidden on focus loss")

    def test_closing_main_hides_it_while_the_tray_icon_shows(self):
        shell = self.start()
        main = self.desktop.window("Pellory")
        wait_for(lambda: self.desktop.viewable(main), what="main shown")
        self.desktop.request_close(main)
        wait_for(lambda: not self.desktop.viewable(main), what="main hidden")
        # The close handler hides or quits, never both; the second start below finds it running.
        self.assertIsNone(shell.process.poll(), "the program must keep running")
        self.assertNotIn("quitting", shell.log())
        # Still there: a second start brings it back.
        second = Shell(self.desktop)
        self.addCleanup(second.stop)
        self.assertEqual(second.exit_code(), 0)
        wait_for(lambda: self.desktop.viewable(main), what="main shown by a second start")

    def test_closing_main_quits_when_no_notification_area_can_show_the_icon(self):
        for case, watcher_host in (("no watcher", None), ("watcher without a host", False)):
            with self.subTest(case):
                desktop = Desktop()
                try:
                    if watcher_host is not None:
                        Watcher(desktop, host=watcher_host)
                    shell = Shell(desktop)
                    try:
                        shell.ready()
                        main = desktop.window("Pellory")
                        wait_for(lambda: desktop.viewable(main), what="main shown")
                        desktop.request_close(main)
                        self.assertEqual(shell.exit_code(), 0, shell.log())
                        self.assertIn("the window was closed and no tray icon shows Pellory: quitting", shell.log())
                    finally:
                        shell.stop()
                finally:
                    desktop.close()

    def test_a_held_ctrl_space_gives_the_warning_and_everything_else_works(self):
        grabber = self.desktop.spawn(["/usr/bin/python3", "-c", GRABBER], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.assertEqual(grabber.stdout.readline().strip(), "grabbed")
        shell = self.start()
        line = shell.wait_log("could not register the Ctrl+Space quick-add shortcut: ")
        self.assertTrue(line)
        log = shell.log()
        warning = next(l for l in log.splitlines() if "could not register the Ctrl+Space" in l)
        self.assertRegex(warning, r"\[pellory_desktop_lib::shell\]\[(?i:warn)")
        self.assertIn("input-method switch", warning)
        main = self.desktop.window("Pellory")
        wait_for(lambda: self.desktop.viewable(main), what="main shown")
        self.desktop.ctrl_space()
        # Had the press reached the program, it would have handled it before answering.
        self.desktop.round_trip(main)
        holds(lambda: self.desktop.shown("Quick Add") == [], 0.5,
              what="quick add hidden: the key belongs to the other program")
        self.assertIsNone(shell.process.poll())

    def test_the_shortcut_keeps_its_grab_while_the_keymap_changes(self):
        # A newly used keyboard changes the keymap with its first key, so a grab released and
        # taken again on every change would miss a press that comes at that moment.
        shell = self.start()
        self.assertEqual(self.desktop.times_ctrl_space_was_free(), 0, "Ctrl+Space was free for another program to take")
        self.desktop.ctrl_space()
        self.desktop.quick_add_shown(shell)

    def test_ctrl_space_follows_the_space_key_to_another_key_code(self):
        # A layout change that moves the key: the grab must move with it.
        shell = self.start()
        x = self.desktop.x
        space = XK.string_to_keysym("space")
        old = x.keysym_to_keycode(space)
        spare = self.desktop.spare_keycode()
        x.change_keyboard_mapping(spare, [(space,)])
        x.change_keyboard_mapping(old, [(XK.string_to_keysym("F22"),)])
        x.sync()
        self.desktop.round_trip(self.desktop.window("Pellory"))
        self.desktop.ctrl_space()
        quick = self.desktop.quick_add_shown(shell, what="quick add shown by Ctrl+Space on the moved key")
        self.desktop.ctrl_space()
        wait_for(lambda: not self.desktop.viewable(quick), what="quick add hidden by the next press")

    def test_main_window_placement_survives_a_restart(self):
        shell = self.start()
        main = self.desktop.window("Pellory")
        wait_for(lambda: self.desktop.viewable(main), what="main shown")
        self.desktop.run(["xdotool", "windowsize", "--sync", str(main.id), "1000", "700"])
        self.desktop.run(["xdotool", "windowmove", "--sync", str(main.id), "130", "70"])
        wait_for(lambda: self.desktop.placement(main)[2:] == (1000, 700), what="main resized")
        placed = wait_for(lambda: self.desktop.placement(main)[0] > 100 and self.desktop.placement(main),
                          what="main moved")
        state_file = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "com.tolvex.pellory", ".window-state.json")

        def saved_main():
            try:
                with open(state_file) as f:
                    return json.load(f).get("main")
            except (OSError, ValueError):
                return None

        wait_for(lambda: (saved_main() or {}).get("width") == 1000 and saved_main()["x"] > 100, what="state saved")
        shell.stop()
        with open(state_file) as f:
            self.assertNotIn("quickadd", json.load(f))
        again = Shell(self.desktop)
        self.addCleanup(again.stop)
        again.ready()
        main = wait_for(lambda: self.desktop.shown("Pellory"), what="main shown again")[0]
        wait_for(lambda: self.desktop.placement(main) == placed,
                 what=f"main placed as saved {placed}, now {self.desktop.placement(main)}")

    def test_corrupt_or_off_screen_state_is_handled(self):
        folder = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "com.tolvex.pellory")
        os.makedirs(folder)
        state_file = os.path.join(folder, ".window-state.json")
        with open(state_file, "w") as f:
            f.write("{ this is not json")
        shell = self.start()
        self.assertIn("ignoring the window state", shell.log())
        main = self.desktop.window("Pellory")
        wait_for(lambda: self.desktop.viewable(main), what="main shown despite a corrupt file")
        shell.stop()
        with open(state_file, "w") as f:
            json.dump({"main": {"x": 6000, "y": 4000, "width": 800, "height": 600}}, f)
        again = Shell(self.desktop)
        self.addCleanup(again.stop)
        again.ready()
        main = wait_for(lambda: self.desktop.shown("Pellory"), what="main shown")[0]
        x, y, w, h = self.desktop.placement(main)
        self.assertTrue(0 <= x and x + w <= 1280 and 0 <= y and y + h <= 1024, (x, y, w, h))
        self.assertIn("off every monitor", again.log())


if __name__ == "__main__":
    unittest.main()

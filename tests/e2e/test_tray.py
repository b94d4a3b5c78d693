"""The notification-area icon and its menu, in the real shell under Xvfb and a private D-Bus.

A small StatusNotifier watcher (sni_watcher.py) plays the panel. The tests read
the icon's properties and its exported menu over D-Bus, choose entries the way
a panel does (dbusmenu "clicked" events), click the icon (Activate,
ContextMenu, SecondaryActivate) and look at the windows, the log and the pages.
"""

import os
import re
import subprocess
import unittest

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from Xlib import X, display as xdisplay, protocol  # noqa: E402

import harness  # noqa: E402
from harness import ShellTestCase, Watcher, holds, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
ELLIPSIS = "\u2026"

SHOWN_LINE = "the notification area shows the Pellory icon"
NOT_SHOWN_LINE = "no notification area shows the Pellory icon"


class Bus:
    """Synchronous D-Bus calls on the desktop's session bus, with timeouts."""

    def __init__(self, desktop):
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self.connection = Gio.DBusConnection.new_for_address_sync(desktop.env["DBUS_SESSION_BUS_ADDRESS"], flags,
                                                                  None, None)

    def call(self, name, path, interface, method, params=None, reply="()"):
        result = self.connection.call_sync(name, path, interface, method, params, GLib.VariantType(reply),
                                           Gio.DBusCallFlags.NONE, int(harness.TIMEOUT * 1000), None)
        return result.unpack()

    def prop(self, name, interface, prop, path="/StatusNotifierItem"):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (interface, prop)), "(v)")[0]


class TrayItem:
    """The shell's icon and menu as a panel sees them."""

    def __init__(self, bus, name):
        self.bus = bus
        self.name = name

    def layout(self):
        """The menu's entries as (id, properties) in order."""
        _, (_, _, children) = self.bus.call(self.name, "/MenuBar", MENU, "GetLayout",
                                            GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return [(child[0], child[1]) for child in children]

    def entry(self, label):
        for entry_id, props in self.layout():
            if props.get("label") == label:
                return entry_id, props
        raise AssertionError(f"no menu entry {label!r}")

    def choose(self, label):
        entry_id, _ = self.entry(label)
        self.bus.call(self.name, "/MenuBar", MENU, "Event",
                      GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("i", 0), 0)))

    def click(self, method):
        self.bus.call(self.name, "/StatusNotifierItem", ITEM, method, GLib.Variant("(ii)", (5, 5)))


class TrayTestCase(ShellTestCase):
    def setUp(self):
        super().setUp()
        # A real window manager, so close requests and focus behave as on a desktop.
        self.desktop.start_window_manager()

    def start(self, args=(), host=True, watcher=True):
        self.watcher = Watcher(self.desktop, host=host) if watcher else None
        # A start at login keeps main hidden, so there is no window to wait for.
        shell = self.desktop.launch(args, wait_ready="--autostart" not in args)
        self.bus = Bus(self.desktop)
        if watcher:
            self.tray = TrayItem(self.bus, self.watcher.registered_item())
        return shell

    def normal_windows(self, title, visible_only=True):
        # The popped-up tray menu carries the program's name too; only real windows count.
        return [w for w in self.desktop.window_ids(name=f"^{title}$", visible_only=visible_only)
                if "POPUP_MENU" not in self.desktop.xprop(w, "_NET_WM_WINDOW_TYPE")]

    def popup_menus(self):
        return [w for w in self.desktop.window_ids(visible_only=True)
                if "POPUP_MENU" in self.desktop.xprop(w, "_NET_WM_WINDOW_TYPE")]

    def main_visible(self):
        return bool(self.normal_windows("Pellory"))

    def quick_add_visible(self):
        return bool(self.normal_windows("Quick Add"))

    def request_close(self, title):
        """What a window manager does for the close button: WM_DELETE_WINDOW to the window, once;
        returns when the window is gone from the screen."""
        x = xdisplay.Display(self.desktop.env["DISPLAY"])
        try:
            # A hidden window of the same name (the toolkit's own leader window) must not take the message.
            target = wait_for(lambda: self.normal_windows(title), what=f"window {title!r}")[0]
            window = x.create_resource_object("window", target)
            event = protocol.event.ClientMessage(
                window=window, client_type=x.intern_atom("WM_PROTOCOLS"),
                data=(32, [x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
            x.flush()
            try:
                wait_for(lambda: target not in self.normal_windows(title), what=f"window {title!r} to close")
            except AssertionError as error:
                running = [s.pid for s in self.desktop.shells if s.running()]
                raise AssertionError(f"{error}; running: {running}\n--- log:\n{self.desktop.log_text()[-3000:]}") from None
        finally:
            x.close()

    def shell_log(self):
        return [(level, message) for target, level, message in self.desktop.log_records()
                if target == "pellory_desktop_lib::shell"]


class TrayIconTest(TrayTestCase):
    def test_the_menu_has_seven_entries_in_order_with_exact_texts(self):
        self.start()
        entries = [props for _, props in self.tray.layout()]
        self.assertEqual(len(entries), 7)
        self.assertEqual(entries[0].get("label"), "Open Pellory")
        self.assertEqual(entries[1].get("label"), "Quick Add" + ELLIPSIS)
        self.assertEqual(entries[1].get("shortcut"), [["Control", "space"]])
        self.assertEqual(entries[2].get("type"), "separator")
        self.assertEqual(entries[3].get("label"), "Pause sync")
        self.assertEqual(entries[3].get("toggle-type"), "checkmark")
        self.assertEqual(entries[3].get("toggle-state"), 0)
        self.assertEqual(entries[4].get("type"), "separator")
        self.assertEqual(entries[5].get("label"), "Check for Updates" + ELLIPSIS)
        self.assertEqual(entries[6].get("label"), "Quit Pellory")
        for index, props in enumerate(entries):
            # dbusmenu leaves out "enabled" when it has its default, true.
            self.assertTrue(props.get("enabled", True), props)
            if index != 1:
                self.assertNotIn("shortcut", props)

    def test_the_icon_is_pellory_with_its_tooltip_image_and_a_menu_for_the_right_button(self):
        self.start()
        self.assertEqual(self.bus.prop(self.tray.name, ITEM, "Id"), "pellory")
        self.assertEqual(self.bus.prop(self.tray.name, ITEM, "ToolTip")[2], "Pellory")
        self.assertEqual(self.bus.prop(self.tray.name, ITEM, "Status"), "Active")
        self.assertFalse(self.bus.prop(self.tray.name, ITEM, "ItemIsMenu"), "a left click must not open the menu")
        self.assertEqual(self.bus.prop(self.tray.name, ITEM, "Menu"), "/MenuBar")
        pixmaps = self.bus.prop(self.tray.name, ITEM, "IconPixmap")
        self.assertTrue(pixmaps, "the icon is built from the application icon")
        for width, height, data in pixmaps:
            self.assertEqual(len(data), width * height * 4)
        self.desktop.wait_for_log(re.escape(SHOWN_LINE))

    def test_open_and_a_left_click_show_main_while_right_and_middle_clicks_do_not(self):
        self.start(["--autostart"])
        self.desktop.wait_for_log("started at login; staying in the tray until opened")
        self.assertFalse(self.main_visible())

        self.tray.click("SecondaryActivate")
        self.tray.click("ContextMenu")
        # The menu pops up as a window of its own (no title); main stays hidden.
        wait_for(self.popup_menus, what="the menu popped up")
        holds(lambda: not self.main_visible(), 1.5, what="main hidden after a right and a middle click")
        self.desktop.xdotool("key", "Escape")
        wait_for(lambda: not self.popup_menus(), what="the menu closed")

        self.tray.click("Activate")
        wait_for(self.main_visible, what="main shown by a left click")

        self.request_close("Pellory")  # hides it while the icon shows
        wait_for(lambda: not self.main_visible(), what="main hidden on close")
        self.tray.choose("Open Pellory")
        wait_for(self.main_visible, what="main shown by Open Pellory")

    def test_quick_add_entry_toggles_the_quick_add_window(self):
        self.start()
        self.assertFalse(self.quick_add_visible())
        self.tray.choose("Quick Add" + ELLIPSIS)
        wait_for(self.quick_add_visible, what="quick add shown")
        self.tray.choose("Quick Add" + ELLIPSIS)
        wait_for(lambda: not self.quick_add_visible(), what="quick add hidden")

    def test_pause_sync_flips_its_mark_and_logs_each_change(self):
        self.start()
        self.tray.choose("Pause sync")
        wait_for(lambda: self.tray.entry("Pause sync")[1].get("toggle-state") == 1, what="Pause sync checked")
        self.desktop.wait_for_log(r"\[pellory_desktop_lib::shell\]\[INFO\] sync paused$")
        self.tray.choose("Pause sync")
        wait_for(lambda: self.tray.entry("Pause sync")[1].get("toggle-state") == 0, what="Pause sync cleared")
        self.desktop.wait_for_log(r"\[pellory_desktop_lib::shell\]\[INFO\] sync resumed$")
        sync_lines = [m for lvl, m in self.shell_log() if m.startswith("sync ")]
        self.assertEqual(sync_lines, ["sync paused", "sync resumed"])
        self.assertFalse([m for lvl, m in self.shell_log() if "could not announce" in m])

    def test_choosing_the_updates_entry_changes_nothing_in_the_tray(self):
        self.start()
        before = self.tray.layout()
        self.tray.choose("Check for Updates" + ELLIPSIS)
        self.tray.choose("Open Pellory")  # a later entry: once it is handled, the first one was too
        wait_for(self.main_visible, what="main shown")
        after = self.tray.layout()
        self.assertEqual([p.get("label") for _, p in before][:5], [p.get("label") for _, p in after][:5])
        self.assertEqual(after[3][1].get("toggle-state"), 0)
        self.assertFalse([m for _, m in self.shell_log() if m.startswith("sync ")])

    def test_quit_ends_the_program_with_code_0_even_while_quick_add_shows(self):
        shell = self.start()
        self.tray.choose("Quick Add" + ELLIPSIS)
        wait_for(self.quick_add_visible, what="quick add shown")
        self.tray.choose("Quit Pellory")
        self.assertEqual(shell.wait_exit(), 0)


class TrayEventsTest(TrayTestCase):
    """The "sync-paused" event reaching both pages, watched from inside them through WebDriver."""

    def test_pause_sync_tells_both_windows(self):
        self.watcher = Watcher(self.desktop)
        driver = self.desktop.webdriver()
        self.bus = Bus(self.desktop)
        self.tray = TrayItem(self.bus, self.watcher.registered_item())
        handles = driver._request("GET", f"/session/{driver.session}/window/handles")
        labels = {}
        for handle in handles:
            driver._request("POST", f"/session/{driver.session}/window", {"handle": handle})
            driver.wait_for_script("return !!window.__FW_INTERNALS__")
            labels[handle] = driver.execute_async(
                "const done = arguments[arguments.length - 1];"
                "window.__syncEvents = [];"
                "window.__FW_INTERNALS__.listen('sync-paused', e => window.__syncEvents.push(e.payload))"
                ".then(() => done(window.__FW_INTERNALS__.windowLabel), e => done('error: ' + e));")
        self.assertEqual(sorted(labels.values()), ["main", "quickadd"])

        self.tray.choose("Pause sync")
        self.desktop.wait_for_log(r"\] sync paused$")
        self.tray.choose("Pause sync")
        self.desktop.wait_for_log(r"\] sync resumed$")
        for handle, label in labels.items():
            driver._request("POST", f"/session/{driver.session}/window", {"handle": handle})
            events = driver.wait_for_script("return window.__syncEvents.length >= 2 && window.__syncEvents")
            self.assertEqual(events, [{"paused": True}, {"paused": False}], label)

        driver._request("POST", f"/session/{driver.session}/window",
                        {"handle": next(h for h, l in labels.items() if l == "main")})
        self.assertEqual(driver.invoke("sync_paused"), ("ok", False))
        self.tray.choose("Pause sync")
        self.desktop.wait_for_log(r"\] sync paused$", count=2)
        self.assertEqual(driver.invoke("sync_paused"), ("ok", True))


class TrayPresenceTest(TrayTestCase):
    """Whether a notification area shows the icon decides what closing main does."""

    def close_main(self):
        self.request_close("Pellory")

    def test_without_a_watcher_the_program_starts_and_closing_main_quits(self):
        shell = self.start(watcher=False)
        wait_for(self.main_visible, what="main shown")
        self.assertNotIn(SHOWN_LINE, self.desktop.log_text())
        self.close_main()
        self.assertEqual(shell.wait_exit(), 0)
        self.assertIn("the window was closed and no tray icon shows Pellory: quitting", self.desktop.log_text())

    def test_the_icon_follows_a_panel_that_comes_and_goes(self):
        shell = self.start(watcher=False)
        wait_for(self.main_visible, what="main shown")

        watcher = Watcher(self.desktop)
        item = TrayItem(self.bus, watcher.registered_item())
        self.desktop.wait_for_log(re.escape(SHOWN_LINE))
        self.assertEqual(len(item.layout()), 7)

        self.bus.call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.pellory.test.WatcherControl",
                      "SetHostRegistered", GLib.Variant("(b)", (False,)))
        self.desktop.wait_for_log(re.escape(NOT_SHOWN_LINE))
        self.bus.call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.pellory.test.WatcherControl",
                      "SetHostRegistered", GLib.Variant("(b)", (True,)))
        self.desktop.wait_for_log(re.escape(SHOWN_LINE), count=2)

        watcher.stop()  # the panel goes away: closing main must quit again
        self.desktop.wait_for_log(re.escape(NOT_SHOWN_LINE), count=2)
        self.close_main()
        self.assertEqual(shell.wait_exit(), 0)

    def test_a_watcher_without_a_host_does_not_count(self):
        shell = self.start(host=False)
        wait_for(self.main_visible, what="main shown")
        self.assertNotIn(SHOWN_LINE, self.desktop.log_text())
        self.close_main()
        self.assertEqual(shell.wait_exit(), 0)

    def test_closing_main_hides_it_while_the_icon_shows(self):
        shell = self.start()
        self.desktop.wait_for_log(re.escape(SHOWN_LINE))
        wait_for(self.main_visible, what="main shown")
        self.close_main()
        wait_for(lambda: not self.main_visible(), what="main hidden")
        self.assertTrue(shell.running())


if __name__ == "__main__":
    unittest.main()

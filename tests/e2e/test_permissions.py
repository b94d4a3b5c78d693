"""What each window's pages may call, checked in the real shell through its pages' bridge.

main: its granted commands work and everything else is refused with the framework's exact texts;
quickadd: reading a secret and hiding itself work, the rest of the shell's commands are refused.
Addresses open through a recording default handler (a desktop entry registered for http, https
and mailto in this test's private XDG folders); notifications go to a recording notification
service on the test's private session bus.
"""

import json
import os
import subprocess
import sys
import unittest

import harness
from harness import ShellTestCase, wait_for

NOT_ALLOWED = "Command {} not allowed by ACL"
NOT_FOUND = "Command {} not found"

NOTIFICATION_SERVICE = r'''
import json, sys
from gi.repository import Gio, GLib
XML = """<node><interface name="org.freedesktop.Notifications">
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
<method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
<arg type="s" direction="out"/><arg type="s" direction="out"/></method>
<method name="CloseNotification"><arg type="u" direction="in"/></method>
</interface></node>"""
out = open(sys.argv[1], "a")
count = [0]
def call(conn, sender, path, iface, method, params, invocation):
    if method == "Notify":
        app, _, _, summary, body = params.unpack()[:5]
        out.write(json.dumps([app, summary, body]) + "\n"); out.flush()
        count[0] += 1
        invocation.return_value(GLib.Variant("(u)", (count[0],)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "test", "1", "1.2")))
    else:
        invocation.return_value(None)
node = Gio.DBusNodeInfo.new_for_xml(XML)
def acquired(conn, name):
    conn.register_object("/org/freedesktop/Notifications", node.interfaces[0], call, None, None)
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                 acquired, lambda *a: None, lambda *a: sys.exit(1))
GLib.MainLoop().run()
'''


class PermissionsTestCase(ShellTestCase):
    keyring_password = "test-password"

    def setUp(self):
        super().setUp()
        self.notes = os.path.join(self.desktop.root, "notifications.txt")
        self.desktop.install_url_recorder(("http", "https", "mailto", "tel", "file"))

    def opened_urls(self):
        return self.desktop.opened_urls()

    def start_notification_service(self):
        self.desktop.start_process(["/usr/bin/python3", "-c", NOTIFICATION_SERVICE, self.notes],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.desktop.bus_has_name("org.freedesktop.Notifications"), 10,
                 what="the notification service")

    def start(self):
        self.page = self.desktop.webdriver()
        self.page.wait_for_script("return !!window.__FW_INTERNALS__")
        return self.page

    def assert_refused(self, command, args=None, text=NOT_ALLOWED):
        self.assertEqual(self.page.invoke(command, args), ("error", text.format(command)), command)


class MainWindowTest(PermissionsTestCase):
    def test_granted_commands_work(self):
        self.start_notification_service()
        page = self.start()
        self.assertEqual(page.invoke("secrets_set", {"key": "acl-check", "value": "kept"}), ("ok", None))
        self.assertEqual(page.invoke("secrets_get", {"key": "acl-check"}), ("ok", "kept"))
        self.assertEqual(page.invoke("secrets_delete", {"key": "acl-check"}), ("ok", None))
        self.assertEqual(page.invoke("secrets_get", {"key": "acl-check"}), ("ok", None))
        self.assertEqual(page.invoke("deep_link_ready"), ("ok", []))
        self.assertEqual(page.invoke("sync_paused"), ("ok", False))
        self.assertEqual(page.invoke("plugin:app|version"), ("ok", "0.2.0"))
        self.assertEqual(page.invoke("plugin:window|is_decorated"), ("ok", True))
        self.assertEqual(page.invoke("plugin:window|start_dragging"), ("ok", None))
        self.assertEqual(page.invoke("plugin:window|internal_toggle_maximize"), ("ok", None))
        self.assertEqual(page.invoke("plugin:notification|is_permission_granted"), ("ok", True))
        self.assertEqual(page.invoke("plugin:notification|request_permission"), ("ok", "granted"))
        self.assertEqual(page.invoke("plugin:notification|notify", {"options": {"title": "Lunch", "body": "at 12:30"}}),
                         ("ok", None))
        self.assertEqual(page.invoke("plugin:notification|notify", {"options": {"title": "Only a title"}}),
                         ("ok", None))
        notes = wait_for(lambda: self._notes(2), 10, what="two notifications")
        self.assertEqual(notes, [["Pellory", "Lunch", "at 12:30"], ["Pellory", "Only a title", ""]])
        self.assertEqual(page.invoke("plugin:notification|notify", {"options": {"body": "no title"}}),
                         ("error", "invalid args `options` for command `plugin:notification|notify`: "
                                   "a notification needs a title text"))

    def _notes(self, count):
        try:
            with open(self.notes) as f:
                lines = [json.loads(line) for line in f.read().splitlines()]
        except FileNotFoundError:
            return None
        return lines if len(lines) >= count else None

    def test_opening_addresses_goes_by_the_parsed_address(self):
        page = self.start()
        for url in ("https://example.com/agenda?day=1", "mailto:someone@example.com", "HTTPS://Example.COM/Case"):
            self.assertEqual(page.invoke("plugin:opener|open_url", {"url": url}), ("ok", None), url)
        wait_for(lambda: len(self.opened_urls()) >= 3, 10, what="three opened addresses")
        for url in ("file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "https://example.com/\nfile:///x",
                    "ftp://example.com/"):
            self.assertEqual(page.invoke("plugin:opener|open_url", {"url": url}),
                             ("error", "Not allowed to open url " + url), url)
        self.assertEqual(page.invoke("plugin:opener|open_url", {"url": "https://example.com/", "with": "xterm"}),
                         ("error", "invalid args `with` for command `plugin:opener|open_url`: "
                                   "opening with a chosen program is not allowed"))
        self.assertEqual(page.invoke("plugin:opener|open_url", {}),
                         ("error", "invalid args `url` for command `plugin:opener|open_url`: "
                                   "command plugin:opener|open_url missing required key url"))
        # The handler runs detached; give a refused launch the time a real one took.
        self.assertEqual(page.invoke("plugin:opener|open_url", {"url": "https://example.com/last"}), ("ok", None))
        wait_for(lambda: len(self.opened_urls()) >= 4, 10, what="the last address")
        self.assertEqual(sorted(self.opened_urls()), sorted(["https://example.com/agenda?day=1",
                                                             "mailto:someone@example.com", "https://example.com/Case",
                                                             "https://example.com/last"]))

    def test_everything_else_is_refused_with_the_exact_texts(self):
        page = self.start()
        for command in ("plugin:window|hide", "plugin:window|close", "plugin:window|set_size", "plugin:window|show",
                        "plugin:deep-link|get_current", "plugin:global-shortcut|register", "plugin:log|log",
                        "plugin:window-state|filename", "plugin:opener|open_path", "plugin:webview|create_webview",
                        # withheld from every page
                        "plugin:updater|install", "plugin:updater|download_and_install", "plugin:image|from_path",
                        "plugin:tray|new", "plugin:tray|set_temp_dir_path", "plugin:tray|get_by_id",
                        "plugin:menu|new", "plugin:menu|create_default"):
            self.assert_refused(command)
        # Granted, but nothing here answers it.
        self.assert_refused("plugin:path|join", {"paths": ["a", "b"]}, NOT_FOUND)
        # In no manifest at all.
        self.assert_refused("Secrets_get", {"key": "session"}, NOT_FOUND)
        self.assert_refused("plugin:nothing|here", None, NOT_FOUND)
        self.assertTrue(self.desktop.window_ids(name="^Pellory$"), "main is still shown after the refused hide")

    def test_pages_cannot_emit_the_shells_own_events(self):
        page = self.start()
        result = page.execute_async("""
            const done = arguments[arguments.length - 1];
            const bridge = window.__FW_INTERNALS__;
            const seen = [];
            Promise.all(["deep-link", "sync-paused", "page-note"].map(e => bridge.listen(e, ev => seen.push(ev.event))))
              .then(async () => {
                const answers = [];
                for (const [cmd, args] of [
                    ["plugin:event|emit", {event: "deep-link", payload: {id: 1, url: "pellory://x", route: "/x"}}],
                    ["plugin:event|emit_to", {target: "main", event: "sync-paused", payload: {paused: true}}],
                    ["plugin:event|emit", {event: "page-note", payload: 1}]]) {
                  answers.push(await bridge.invoke(cmd, args).then(v => ["ok", v], e => ["error", e]));
                }
                await new Promise(r => setTimeout(r, 500));
                done({answers, seen});
              }, e => done(["listen failed", e]));""")
        self.assertEqual(result["answers"], [
            ["error", "event deep-link may only be emitted by the application"],
            ["error", "event sync-paused may only be emitted by the application"],
            ["ok", None]])
        self.assertEqual(result["seen"], ["page-note"])


class QuickAddWindowTest(PermissionsTestCase):
    def test_quick_add_reads_secrets_and_hides_only_itself(self):
        page = self.start()
        self.assertEqual(page.invoke("secrets_set", {"key": "session", "value": "token-1"}), ("ok", None))
        self.desktop.window_id("Pellory", visible_only=True)
        self.desktop.xdotool("key", "ctrl+space")
        quick = self.desktop.window_id("Quick Add", visible_only=True)
        page.switch_to("quickadd")

        self.assertEqual(page.invoke("secrets_get", {"key": "session"}), ("ok", "token-1"))
        self.assertEqual(page.invoke("plugin:app|version"), ("ok", "0.2.0"))
        for command, args in (("secrets_set", {"key": "session", "value": "forged"}),
                              ("secrets_delete", {"key": "session"}),
                              ("deep_link_ready", None), ("sync_paused", None),
                              ("plugin:opener|open_url", {"url": "https://example.com/"}),
                              ("plugin:window|start_dragging", None),
                              ("plugin:notification|notify", {"options": {"title": "x"}}),
                              ("plugin:autostart|enable", None), ("plugin:updater|check", None)):
            self.assert_refused(command, args)
        self.assertEqual(self.opened_urls(), [])

        # Whatever label it names, the page hides its own window.
        self.assertEqual(page.invoke("plugin:window|hide", {"label": "main"}), ("ok", None))
        wait_for(lambda: not self.desktop.is_viewable(quick), 10, what="quick add hidden")
        self.assertTrue(self.desktop.window_ids(name="^Pellory$"), "main still shows")

        page.switch_to("main")
        self.assertEqual(page.invoke("secrets_get", {"key": "session"}), ("ok", "token-1"))


if __name__ == "__main__":
    unittest.main()

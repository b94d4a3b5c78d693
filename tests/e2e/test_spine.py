"""The shell's spine in the real binary: one instance, the hand-off of a second
launch, the two windows, the host object, the command bridge and the log file.
"""

import json
import os
import re
import signal
import subprocess
import unittest

import harness
from harness import ShellTestCase, holds, wait_for

LIB = r"\[pellory_desktop_lib\]"


def test_build():
    """True when the binary was built with the test hooks (WebDriver automation)."""
    cache = os.path.join(os.environ.get("PELLORY_BINARY_DIR", ""), "CMakeCache.txt")
    try:
        with open(cache, encoding="utf-8") as f:
            return re.search(r"^PELLORY_TEST_BUILD:BOOL=(ON|TRUE|1)$", f.read(), re.M) is not None
    except OSError:
        return False


def pellory_processes(desktop):
    """Pids of pellory processes that run in this test's desktop."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read()
            same = os.path.samefile(f"/proc/{entry}/exe", harness.BINARY)
        except OSError:
            continue
        if same and desktop.root.encode() in environ:
            pids.append(int(entry))
    return pids


class SingleInstance(ShellTestCase):
    def test_second_launch_hands_over_and_exits_zero(self):
        first = self.desktop.launch()
        second = self.desktop.second_launch([])
        self.assertEqual(second.returncode, 0, second.stderr)
        self.desktop.wait_for_log(LIB + r"\[INFO\] second launch \(1 args\) forwarded to the running instance$")
        self.assertTrue(first.running())
        self.assertEqual(pellory_processes(self.desktop), [first.pid])
        # The second process made no window of its own.
        self.assertEqual(len(self.desktop.window_ids(name="^Pellory$", visible_only=False)), 1)
        self.assertEqual(len(self.desktop.window_ids(name="^Quick Add$", visible_only=False)), 1)

    def test_second_launch_with_a_link_counts_every_argument(self):
        self.desktop.launch()
        second = self.desktop.second_launch(["pellory://auth/callback?code=abc&state=xyz"])
        self.assertEqual(second.returncode, 0, second.stderr)
        self.desktop.wait_for_log(LIB + r"\[INFO\] second launch \(2 args\) forwarded to the running instance$")
        # The record never carries the link itself.
        self.assertNotIn("code=abc", "\n".join(m for _, _, m in self.desktop.log_records()
                                               if m.startswith("second launch")))

    def test_a_second_launch_outwaits_a_running_instance_that_answers_late(self):
        # A stopped first instance answers nothing, as one still starting on a loaded machine
        # answers nothing until its main loop runs: the handover times out once (the bus's 25 s)
        # and is asked again, and the link arrives when the first instance answers.
        first = self.desktop.launch()
        out_path = os.path.join(self.desktop.root, "late-second.out")
        os.kill(first.pid, signal.SIGSTOP)
        try:
            with open(out_path, "wb") as out:
                second = self.desktop.start_process([harness.BINARY, "pellory://open"], stdout=out,
                                                    stderr=subprocess.STDOUT)

            def second_output():
                with open(out_path, encoding="utf-8", errors="replace") as f:
                    return f.read()

            wait_for(lambda: "did not answer the handover in time (attempt 1 of 4); asking again" in second_output(),
                     timeout=90, what="the second launch's first handover timing out")
            self.assertIsNone(second.poll(), second_output())
        finally:
            os.kill(first.pid, signal.SIGCONT)
        self.assertEqual(second.wait(timeout=90), 0, second_output())
        self.desktop.wait_for_log(LIB + r"\[INFO\] second launch \(2 args\) forwarded to the running instance$")
        self.assertEqual(pellory_processes(self.desktop), [first.pid])

    def test_main_brought_forward_by_a_second_launch(self):
        self.desktop.launch()
        main = self.desktop.window_id("Pellory")
        wait_for(lambda: self.desktop.is_viewable(main), what="main shown at start")
        self.desktop.xdotool("windowunmap", str(main))
        wait_for(lambda: not self.desktop.is_viewable(main), what="main hidden")
        self.assertEqual(self.desktop.second_launch([]).returncode, 0)
        wait_for(lambda: self.desktop.is_viewable(main), what="main shown again")


class Windows(ShellTestCase):
    def test_both_windows_exist_and_quick_add_stays_hidden(self):
        self.desktop.launch()
        main = self.desktop.window_id("Pellory")
        quick = self.desktop.window_id("Quick Add")
        wait_for(lambda: self.desktop.is_viewable(main), what="main shown by setup")
        self.desktop.wait_for_log(r"\[INFO\] quickadd: loaded app://localhost/quick-add")
        holds(lambda: not self.desktop.is_viewable(quick), 0.5, what="quick add hidden after its page loaded")
        self.assertEqual(self.desktop.xprop(quick, "WM_NAME"), '"Quick Add"')
        # Main: its size, and the minimum the user can drag to.
        _, _, width, height = self.desktop.geometry(main)
        self.assertEqual((width, height), (1280, 820))
        hints = self.desktop.run(["xprop", "-id", str(main), "WM_NORMAL_HINTS"]).stdout
        self.assertIn("program specified minimum size: 960 by 600", hints)

    def test_started_at_login_with_a_tray_shows_no_window(self):
        watcher = self.desktop.start_process(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "sni_watcher.py")],
                                             stdout=subprocess.PIPE, text=True)
        self.assertEqual(watcher.stdout.readline().strip(), "ready")
        self.desktop.launch(["--autostart"])
        main = self.desktop.window_id("Pellory")
        quick = self.desktop.window_id("Quick Add")
        self.desktop.wait_for_log(r"\[INFO\] main: loaded app://localhost/")
        # The launch decision is the last step of setup; a window it showed would show from here on.
        self.desktop.wait_for_log(r"\[INFO\] started at login; staying in the tray until opened$")
        holds(lambda: not self.desktop.is_viewable(main) and not self.desktop.is_viewable(quick), 1.0,
              what="both windows hidden after a start at login")


class LogFile(ShellTestCase):
    def test_path_layout_and_targets(self):
        self.desktop.launch()
        self.assertEqual(self.desktop.second_launch([]).returncode, 0)
        self.desktop.wait_for_log(LIB + r"\[INFO\] second launch")
        self.assertTrue(os.path.isfile(self.desktop.log_path), self.desktop.log_path)
        lines = self.desktop.log_text().splitlines()
        self.assertTrue(lines)
        layout = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z\[(pellory_desktop_lib(::[a-z_]+)?)\]"
                            r"\[(INFO|WARN|ERROR|CRITICAL)\] \S")
        for line in lines:
            self.assertRegex(line, layout)
        targets = {t for t, _, _ in self.desktop.log_records()}
        self.assertIn("pellory_desktop_lib", targets)
        self.assertTrue(targets <= {"pellory_desktop_lib", "pellory_desktop_lib::shell", "pellory_desktop_lib::tray",
                                    "pellory_desktop_lib::updater", "pellory_desktop_lib::deep_link"}, targets)
        # Standard output carries the same records.
        self.assertIn("second launch (1 args) forwarded to the running instance", self.desktop.shells[0].stdout())


@unittest.skipUnless(test_build(), "needs a test build (PELLORY_TEST_BUILD=ON) for WebDriver automation")
class Pages(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.page = self.desktop.webdriver()
        self.page.wait_for_script("return document.readyState === 'complete'")

    def test_served_from_the_app_scheme(self):
        self.assertTrue(self.page.url().startswith("app://localhost/"), self.page.url())
        self.assertTrue(self.page.execute("return window.isSecureContext"))
        self.assertEqual(self.page.execute("return document.contentType"), "text/html")

    def test_host_object_is_frozen_and_hidden(self):
        script = """
            const before = JSON.stringify(window.__PELLORY_HOST__);
            try { window.__PELLORY_HOST__ = {kind: "web"}; } catch (e) {}
            try { delete window.__PELLORY_HOST__; } catch (e) {}
            let redefined = true;
            try { Object.defineProperty(window, "__PELLORY_HOST__", {value: 1}); } catch (e) { redefined = false; }
            try { window.__PELLORY_HOST__.kind = "web"; } catch (e) {}
            const d = Object.getOwnPropertyDescriptor(window, "__PELLORY_HOST__");
            return {
              before: before,
              after: JSON.stringify(window.__PELLORY_HOST__),
              redefined: redefined,
              frozen: Object.isFrozen(window.__PELLORY_HOST__),
              listed: Object.keys(window).includes("__PELLORY_HOST__"),
              descriptor: [d.enumerable, d.configurable, d.writable],
            };"""
        result = self.page.execute(script)
        self.assertEqual(result["before"], '{"kind":"desktop","version":"0.1.0"}')
        self.assertEqual(result["after"], result["before"])
        self.assertFalse(result["redefined"])
        self.assertTrue(result["frozen"])
        self.assertFalse(result["listed"])
        self.assertEqual(result["descriptor"], [False, False, False])

    def test_framework_marker_is_the_only_bridge_global(self):
        result = self.page.execute("""
            const m = window.__FW_INTERNALS__;
            return [typeof m.invoke, typeof m.listen, Object.isFrozen(m), m.windowLabel,
                    Object.keys(window).includes("__FW_INTERNALS__")];""")
        self.assertEqual(result, ["function", "function", True, "main", False])

    def test_commands_and_refusals(self):
        self.assertEqual(self.page.invoke("sync_paused"), ("ok", False))
        self.assertEqual(self.page.invoke("deep_link_ready"), ("ok", []))
        self.assertEqual(self.page.invoke("plugin:app|version"), ("ok", "0.2.0"))
        self.assertEqual(self.page.invoke("Sync_Paused"), ("error", "Command Sync_Paused not found"))
        self.assertEqual(self.page.invoke("plugin:nothing|here"), ("error", "Command plugin:nothing|here not found"))
        self.assertEqual(self.page.invoke("plugin:event|listen", {"handler": 1}),
                         ("error", "invalid args `event` for command `plugin:event|listen`: "
                                   "command plugin:event|listen missing required key event"))

    def test_the_calling_window_is_the_view_that_sent_the_call(self):
        self.assertEqual(self.page.invoke("plugin:window|title"), ("ok", "Pellory"))
        self.page.switch_to("quickadd")
        self.assertTrue(self.page.url().startswith("app://localhost/quick-add"), self.page.url())
        self.assertEqual(self.page.invoke("plugin:window|title"), ("ok", "Quick Add"))
        # What the page says about itself changes nothing.
        self.assertEqual(self.page.invoke("plugin:window|title", {"label": "main"}),
                         ("error", "invalid args `label` for command `plugin:window|title`: "
                                   "a page may only operate its own window"))

    def test_events_reach_page_listeners(self):
        result = self.page.execute_async("""
            const done = arguments[arguments.length - 1];
            const seen = [];
            const bridge = window.__FW_INTERNALS__;
            bridge.listen("spine-check", e => seen.push(e.payload)).then(async unlisten => {
              await bridge.invoke("plugin:event|emit", {event: "spine-check", payload: {n: 1}});
              await new Promise(r => setTimeout(r, 300));
              await unlisten();
              await bridge.invoke("plugin:event|emit", {event: "spine-check", payload: {n: 2}});
              await new Promise(r => setTimeout(r, 300));
              done(seen);
            }, e => done(["listen failed", e]));""")
        self.assertEqual(result, [{"n": 1}])

    def test_calls_without_the_bridge_key_are_refused(self):
        result = self.page.execute_async("""
            const done = arguments[arguments.length - 1];
            window.webkit.messageHandlers.fwbridge.postMessage(
                JSON.stringify({key: "0".repeat(64), cmd: "sync_paused", args: {}}))
              .then(v => done(["answered", v]), e => done(["refused", String(e.message || e)]));""")
        self.assertEqual(result, ["refused", "refused"])
        self.desktop.wait_for_log(r"\[WARN\] window main: refused a bridge call: wrong bridge key")

    def test_navigation_off_the_app_is_refused(self):
        self.page.execute("window.__before = true; location.href = 'https://example.invalid/elsewhere'; return null;")
        self.desktop.wait_for_log(r"\[WARN\] window main: refused a navigation away from the app")
        self.assertTrue(self.page.url().startswith("app://localhost/"), self.page.url())
        self.assertTrue(self.page.execute("return window.__before === true"))  # the same document
        self.assertEqual(self.page.invoke("sync_paused"), ("ok", False))

    def test_unknown_paths_serve_the_root_page(self):
        result = self.page.execute_async("""
            const done = arguments[arguments.length - 1];
            Promise.all(["/quick-add", "/index.html", "/no/such/route"].map(p =>
              fetch(p).then(r => r.text().then(t => [r.status, r.headers.get("content-type"), t.includes("<html")]))))
              .then(done, e => done(String(e)));""")
        for status, content_type, is_html in result:
            self.assertEqual(status, 200)
            self.assertEqual(content_type, "text/html")
            self.assertTrue(is_html)


if __name__ == "__main__":
    unittest.main()

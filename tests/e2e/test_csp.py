"""The content-security policy in real pages of the shell, in both windows.

Two loopback HTTP servers record what reaches them: one on the build's API origin (the only
outside origin connect-src allows) and one on a free port, which no page may reach.
"""

import http.server
import json
import os
import re
import threading
import time
import unittest
import urllib.parse

from harness import ShellTestCase, build_setting, wait_for


def build_api_origin():
    """PELLORY_API_BASE_URL of the build under test, as an origin."""
    value = None
    cache = os.path.join(os.environ.get("PELLORY_BINARY_DIR", ""), "CMakeCache.txt")
    try:
        with open(cache) as f:
            for line in f:
                if line.startswith("PELLORY_API_BASE_URL:"):
                    value = line.split("=", 1)[1].strip()
    except OSError:
        pass
    value = value or os.environ.get("PELLORY_API_BASE_URL", "http://127.0.0.1:8787")
    parts = urllib.parse.urlsplit(value)
    return f"{parts.scheme}://{parts.netloc}"


API_ORIGIN = build_api_origin()
# The live-update broker the build was made for (the local build's is the stand-in's), if any.
BROKER_ORIGIN = build_setting("PELLORY_LIVE_BROKER_ORIGIN")


class RecordingServer:
    """Answers every GET with a small JSON body that any origin may read; keeps the paths asked for."""

    def __init__(self, port, bind_timeout=90.0):
        self.paths = []
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                recorder.paths.append(self.path)
                body = json.dumps({"path": self.path}).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        deadline = time.monotonic() + bind_timeout
        while True:  # another test run may still hold the port for a moment
            try:
                self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class ContentSecurityPolicyTest(ShellTestCase):
    def setUp(self):
        super().setUp()
        parts = urllib.parse.urlsplit(API_ORIGIN)
        if parts.hostname not in ("127.0.0.1", "localhost"):
            self.skipTest(f"the build's API origin {API_ORIGIN} is not on loopback")
        self.api = RecordingServer(parts.port or 80)
        self.addCleanup(self.api.close)
        self.outside = RecordingServer(0)
        self.addCleanup(self.outside.close)
        self.page = self.desktop.webdriver()
        self.page.wait_for_script("return !!window.__FW_INTERNALS__")

    def probe(self):
        """Runs the checks inside the current page and returns what happened."""
        return self.page.execute_async("""
            const [api, outside] = arguments;
            const done = arguments[arguments.length - 1];
            const result = {violations: []};
            document.addEventListener("securitypolicyviolation", e => result.violations.push(e.violatedDirective));
            const s = document.createElement("script");
            s.textContent = "window.__inlineRan = true;";
            document.head.appendChild(s);
            const handler = document.createElement("div");
            handler.setAttribute("onclick", "window.__handlerRan = true;");
            document.body.appendChild(handler);
            handler.click();
            handler.remove();
            try { window.eval("1 + 1"); result.eval = "ran"; } catch (e) { result.eval = e.name; }
            try { new Function("return 1")(); result.fn = "ran"; } catch (e) { result.fn = e.name; }
            const fetched = url => fetch(url).then(r => r.json().then(b => ["ok", r.status, b.path]),
                                                   e => ["refused", e.name]);
            const image = src => new Promise(resolve => {
              const img = new Image();
              img.onload = () => resolve("loaded");
              img.onerror = () => resolve("blocked");
              img.src = src;
            });
            const socket = url => new Promise(resolve => {
              try {
                const ws = new WebSocket(url);
                ws.onopen = () => { ws.close(); resolve("open"); };
                ws.onerror = () => resolve("blocked");
              } catch (e) { resolve("blocked: " + e.name); }
            });
            const dataPng = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";
            Promise.all([fetched(api + "/csp-probe"), fetched(outside + "/csp-probe"),
                         image(outside + "/image.png"), image(dataPng), socket(outside.replace("http", "ws") + "/ws"),
                         fetch(location.pathname).then(r => r.headers.get("content-security-policy"))])
              .then(([apiFetch, outsideFetch, outsideImage, dataImage, ws, header]) => {
                setTimeout(() => {
                  Object.assign(result, {apiFetch, outsideFetch, outsideImage, dataImage, ws, header,
                                         inline: window.__inlineRan === true, handler: window.__handlerRan === true});
                  done(result);
                }, 200);
              }, e => done({failed: String(e)}));""", API_ORIGIN, f"http://127.0.0.1:{self.outside.port}")

    def check_page(self, result):
        self.assertFalse(result["inline"], "an inline script ran")
        self.assertFalse(result["handler"], "an inline event handler ran")
        self.assertEqual(result["eval"], "EvalError")
        self.assertEqual(result["fn"], "EvalError")
        self.assertIn("script-src", result["violations"])
        self.assertEqual(result["apiFetch"], ["ok", 200, "/csp-probe"])
        self.assertEqual(result["outsideFetch"], ["refused", "TypeError"])
        self.assertEqual(result["outsideImage"], "blocked")  # img-src takes https and data only
        self.assertEqual(result["dataImage"], "loaded")
        self.assertTrue(result["ws"].startswith("blocked"), result["ws"])
        self.assertEqual(self.outside.paths, [], "a request reached an origin outside the policy")
        self.assertIn("/csp-probe", self.api.paths)
        directives = dict((d.split(" ", 1) + [""])[:2] for d in result["header"].split("; "))
        self.assertEqual(sorted(directives), ["base-uri", "connect-src", "default-src", "font-src", "form-action",
                                              "img-src", "object-src", "script-src", "style-src"])
        self.assertEqual(directives["script-src"], "'self'")
        self.assertEqual(directives["connect-src"], " ".join(["'self'", API_ORIGIN] + ([BROKER_ORIGIN] if BROKER_ORIGIN else [])))
        return result["header"]

    def test_both_windows_run_under_the_release_policy(self):
        main_header = self.check_page(self.probe())
        self.api.paths.clear()
        self.page.switch_to("quickadd")
        quick_header = self.check_page(self.probe())
        self.assertEqual(quick_header, main_header)

    def test_the_app_still_runs_under_the_policy(self):
        # The app's own module scripts run under 'self': the router has drawn a page.
        self.page.wait_for_script("return document.querySelector('#root') && "
                                  "document.querySelector('#root').childElementCount > 0")
        styles = self.page.execute("return document.styleSheets.length")
        self.assertGreater(styles, 0)


if __name__ == "__main__":
    unittest.main()

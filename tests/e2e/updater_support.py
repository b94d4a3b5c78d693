"""Shared pieces of the updater's end-to-end tests: a test CA, a loopback HTTPS feed server whose
answers can be redirected, slowed, stalled or oversized, a minisign key drawn for the test, the
accessibility bus for reading message boxes, and a test notification server."""

import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
import unittest

import harness
from harness import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
UP = r"\[pellory_desktop_lib::updater\]"
ELLIPSIS = "\u2026"
FEED_PATH = "/linux-x86_64/latest.json"
# No automatic check during a test that drives the menu itself.
NO_AUTOMATIC_CHECK = "3600,300,21600,1800"
CHECK_AT_ONCE = "0,300,21600,1800"


def make_ca_and_cert(folder):
    def run(*argv):
        subprocess.run(argv, check=True, capture_output=True, timeout=30)
    ca_key, ca_crt = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.crt")
    key, csr, crt = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.crt"))
    ext = os.path.join(folder, "ext.cnf")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_crt,
        "-days", "1", "-subj", "/CN=update test CA")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial", "-out", crt,
        "-days", "1", "-extfile", ext)
    return ca_crt, crt, key


class FeedTestCase(unittest.TestCase):
    """A test desktop with a loopback update feed signed by keys made once per class."""

    desktop_options = {}

    @classmethod
    def setUpClass(cls):
        if not harness.BINARY:
            raise unittest.SkipTest("PELLORY_BINARY is not set")
        cls.keys = Keys()

    @classmethod
    def tearDownClass(cls):
        cls.keys.close()

    def setUp(self):
        self.server = FeedServer(self.keys.cert, self.keys.key)
        self.addCleanup(self.server.close)
        self.desktop = harness.Desktop(**self.desktop_options)
        self.addCleanup(self.desktop.close)


class Keys:
    """A test CA with a loopback server certificate and a minisign key pair, in a temporary folder."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="pellory-update-keys-")
        self.ca, self.cert, self.key = make_ca_and_cert(self.folder)
        subprocess.run(["minisign", "-G", "-W", "-p", os.path.join(self.folder, "k.pub"), "-s",
                        os.path.join(self.folder, "k.key")], check=True, capture_output=True, timeout=30)
        with open(os.path.join(self.folder, "k.pub")) as f:
            self.pubkey = f.read()

    def sign(self, data, trusted):
        path = os.path.join(self.folder, "package")
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["minisign", "-S", "-s", os.path.join(self.folder, "k.key"), "-m", path, "-t", trusted],
                       check=True, capture_output=True, timeout=30)
        with open(path + ".minisig") as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class Answer:
    """One prepared answer of the feed server.

    ``delay``: seconds before the status line; ``length``: send Content-Length (else the end of the
    connection ends the body); ``declared``: a Content-Length other than the body's; ``stall_after``:
    send this many body bytes, then nothing more until the server closes; ``pace``: (bytes, seconds)
    to send the body slowly."""

    def __init__(self, body=b"", status=200, headers=None, delay=0.0, length=True, declared=None,
                 stall_after=None, pace=None):
        self.body, self.status, self.headers = body, status, dict(headers or {})
        self.delay, self.length, self.declared = delay, length, declared
        self.stall_after, self.pace = stall_after, pace


class FeedServer:
    """Serves prepared answers (path -> bytes or Answer) over HTTPS on loopback, or plain HTTP with
    ``tls=False``; records every request path."""

    def __init__(self, cert=None, key=None, tls=True):
        self.routes, self.stall, self.requests = {}, set(), []
        self.closing = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                if self.path in server.stall:
                    server.closing.wait(60)
                    return
                answer = server.routes.get(self.path)
                if answer is None:
                    self.send_error(404)
                    return
                if not isinstance(answer, Answer):
                    answer = Answer(answer)
                if answer.delay and server.closing.wait(answer.delay):
                    return
                try:
                    self.send_response(answer.status)
                    for name, value in answer.headers.items():
                        self.send_header(name, value)
                    if answer.length:
                        size = answer.declared if answer.declared is not None else len(answer.body)
                        self.send_header("Content-Length", str(size))
                    self.end_headers()
                    body = answer.body
                    if answer.stall_after is not None:
                        self.wfile.write(body[:answer.stall_after])
                        self.wfile.flush()
                        server.closing.wait(60)
                        return
                    if answer.pace:
                        step, pause = answer.pace
                        for start in range(0, len(body), step):
                            self.wfile.write(body[start:start + step])
                            self.wfile.flush()
                            if server.closing.wait(pause):
                                return
                        return
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.scheme = "https" if tls else "http"
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"{self.scheme}://127.0.0.1:{self.port}{path}"

    def feed(self, version, package, signature, package_answer=None):
        """A feed for the unpackaged build offering ``version`` at /package."""
        self.routes["/package"] = package_answer if package_answer is not None else package
        self.routes[FEED_PATH] = json.dumps({"version": version, "platforms": {
            "linux-x86_64": {"url": self.url("/package"), "signature": signature}}}).encode()

    def close(self):
        self.closing.set()
        self.httpd.shutdown()
        self.httpd.server_close()


def launch(desktop, server, keys, binary=None, schedule=CHECK_AT_ONCE, extra=None, args=(), wait_ready=True):
    """Starts pellory (or another copy of it) against the feed server."""
    env = {"PELLORY_TEST_UPDATE_ENDPOINT": server.url("/{{target}}-{{arch}}/latest.json"),
           "PELLORY_TEST_CA_FILE": keys.ca, "PELLORY_TEST_UPDATE_PUBKEY": keys.pubkey,
           "PELLORY_TEST_UPDATE_SCHEDULE": schedule,
           "PELLORY_TEST_POLICY_FILE": os.path.join(desktop.root, "policy.json")}
    env.update(extra or {})
    old = harness.BINARY
    harness.BINARY = binary or old
    try:
        return desktop.launch(args, env=env, wait_ready=wait_ready)
    finally:
        harness.BINARY = old


def installed_copy(desktop, bundle_type=None):
    """A copy of the program in a folder of its own, as an installed app; optionally re-marked."""
    folder = os.path.join(desktop.root, "install")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "pellory")
    shutil.copy2(harness.BINARY, path)
    if bundle_type:
        subprocess.run([os.path.join(harness.SOURCE_DIR, "scripts", "set-bundle-type"), path, bundle_type],
                       check=True, capture_output=True, timeout=60)
    return path


def stop_programs_at(path):
    """Ends every process running the program at ``path`` (the relaunched copies a test caused)."""
    out = subprocess.run(["pgrep", "-x", "-f", f"{path}( .*)?"], capture_output=True, text=True, timeout=10)
    for pid in out.stdout.split():
        try:
            os.kill(int(pid), signal.SIGTERM)
        except ProcessLookupError:
            pass


class Accessibility:
    """The accessibility bus on the test desktop, so message boxes can be read and answered.

    Programs launched afterwards must not get NO_AT_BRIDGE; this removes it from the desktop's
    environment."""

    def __init__(self, desktop):
        self.desktop = desktop
        desktop.env.pop("NO_AT_BRIDGE", None)
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True)
        wait_for(lambda: desktop.bus_has_name("org.a11y.Bus"), 10, what="the accessibility bus")

    def probe(self, *argv, check=True):
        return self.desktop.run(["/usr/bin/python3", os.path.join(HERE, "updater_a11y_probe.py"), *argv],
                                timeout=harness.TIMEOUT, check=check)

    def dialogs(self):
        return json.loads(self.probe("list").stdout)

    def wait_for_dialogs(self, title, count=1, timeout=harness.TIMEOUT):
        """Waits until ``count`` message boxes titled ``title`` show; returns them. The window title
        is checked on the X window; the box's first text is its title too."""
        def found():
            shown = [d for d in self.dialogs() if d["texts"][:1] == [title]]
            return shown if len(shown) >= count else None
        shown = wait_for(found, timeout, interval=0.2, what=f"{count} dialog(s) {title!r}")
        self.desktop.window_id(title)
        return shown

    def wait_until_gone(self, title, timeout=60):
        try:
            wait_for(lambda: not any(d["texts"][:1] == [title] for d in self.dialogs()), timeout, interval=0.2,
                     what=f"dialog {title!r} to close")
        except AssertionError as error:
            raise AssertionError(f"{error}; still showing: {self.dialogs()}") from None

    def press(self, *pairs):
        """press(("Title", "Button"), ...): presses each in its own box, one right after the other."""
        argv = [part for pair in pairs for part in pair]
        result = self.probe("press", *argv, check=False)
        if result.returncode != 0:
            raise AssertionError(f"could not press {pairs}: {result.stderr.strip()} (showing: {self.dialogs()})")

    def close(self):
        if self.launcher.poll() is None:
            try:
                os.killpg(self.launcher.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.launcher.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.launcher.pid, signal.SIGKILL)
                self.launcher.wait(timeout=10)


class Notifications:
    """The test notification server on the desktop's bus; ``notes`` collects what it was shown."""

    def __init__(self, desktop, fail=False):
        argv = ["/usr/bin/python3", os.path.join(HERE, "updater_notifications.py")] + (["--fail"] if fail else [])
        self.process = desktop.start_process(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.notes = []
        self._lock = threading.Lock()
        first = self.process.stdout.readline().strip()
        if first != "ready":
            raise AssertionError(f"the notification server did not start: {first!r}")
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            if line.startswith("notify "):
                with self._lock:
                    self.notes.append(json.loads(line[len("notify "):]))

    def shown(self):
        with self._lock:
            return list(self.notes)

    def wait_for_calls(self, count, timeout=harness.TIMEOUT):
        """Waits until the server has recorded ``count`` Notify calls; returns them."""
        return wait_for(lambda: len(self.shown()) >= count and self.shown(), timeout,
                        what=f"{count} Notify call(s) recorded by the test notification server")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self._reader.join(timeout=10)
        self.process.stdout.close()

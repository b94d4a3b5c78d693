"""The real shell with its web app, driven over WebDriver, for the web boot and sign-in tests.

A private desktop (Xvfb, a session bus, an unlocked keyring and XDG folders in a temporary
home), the stand-in service on the build's API origin, a recording URL opener (a desktop
entry that is the default handler of http and https and appends each address to a file),
and WebKitWebDriver, which starts the shell with automation enabled.
"""

import functools
import json
import os
import signal
import socket
import subprocess
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

import harness
from harness import BINARY, IDENTIFIER as SECRET_SERVICE, SOURCE_DIR as SOURCE

API_ORIGIN = os.environ.get("PELLORY_API_BASE_URL", "http://127.0.0.1:8787").rstrip("/")
TIMEOUT = harness.TIMEOUT
# A cold start of the stand-in (Node compiling the service's TypeScript) on two cores that other
# suites are also loading has taken over a minute; it starts in about 2 s on an idle pair.
STAND_IN_START = 180.0

# Pages between loads answer with errors for a moment; those count as "not yet".
wait_for = functools.partial(harness.wait_for, timeout=TIMEOUT, interval=0.1, ignore=(Exception,))


def http(method, url, body=None, headers=None, timeout=10):
    data = None if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
    request = urllib.request.Request(url, data=data, method=method, headers=headers or {})
    with urllib.request.urlopen(request, timeout=timeout) as response:
        text = response.read().decode()
        return json.loads(text) if text else None


def requests_seen(since=0):
    """The requests the stand-in recorded after sequence number `since`."""
    return http("GET", f"{API_ORIGIN}/__test/requests?since={since}")["requests"]


def week_requests(since=0):
    """How many `events.week` calls the stand-in answered after `since`, batched ones included."""
    return sum(r.get("procedures", []).count("events.week") for r in requests_seen(since))


def week_loads_settled():
    """True once no week has been asked for during 3 s: the page's loads (a week and its
    neighbours) have ended."""
    before = week_requests()
    try:
        harness.holds(lambda: week_requests() == before, 3, "no new week request")
        return True
    except AssertionError:
        return False


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class StandIn:
    """The stand-in on the build's API origin, with test control; ``output`` names the file that
    keeps what it prints (a temporary one, removed when it stops, by default)."""

    def __init__(self, env, args=(), output=None):
        port = urllib.parse.urlsplit(API_ORIGIN).port or 80
        tsx = os.path.join(SOURCE, "node_modules", ".bin", "tsx")
        self.url = API_ORIGIN
        # Another run's stand-in on this port would answer in this one's place. (Bound as the
        # service binds it, so connections of an earlier test that are closing do not count.)
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind(("127.0.0.1", port))
            except OSError as error:
                raise AssertionError(f"the API origin's port {port} is taken (another test run?): {error}") from None
        # Its output is kept, so a start that fails or never answers says why.
        self._temporary_output = output is None
        if output is None:
            handle, output = tempfile.mkstemp(prefix="pellory-stand-in-", suffix=".out")
            os.close(handle)
        self.output = output
        with open(output, "ab") as out:
            self.process = subprocess.Popen([tsx, "service/src/main.ts", "--port", str(port), "--test-control", *args], cwd=SOURCE,
                                            env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            harness.wait_for(lambda: self._exited() or http("GET", self.url + "/health", timeout=2), STAND_IN_START,
                             interval=0.1, ignore=(OSError,), what="the stand-in service")
        except AssertionError as error:
            output = self._output_tail()
            self.stop()
            raise AssertionError(f"{error}; its output:\n{output}") from None
        except BaseException:
            self.stop()
            raise

    def _output_tail(self, limit=4000):
        with open(self.output, "rb") as out:
            return out.read().decode(errors="replace")[-limit:] or "(none)"

    def _exited(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the stand-in service exited with {self.process.returncode}")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)
        if self._temporary_output and os.path.exists(self.output):
            os.remove(self.output)


class Desktop(harness.Desktop):
    """A desktop for the web app in the shell: an unlocked keyring and a recording web-address opener."""

    def __init__(self, window_manager=False):
        super().__init__(keyring_password="test-password", screen="1280x1024x24", window_manager=window_manager)
        self.env["XDG_DATA_DIRS"] = "/usr/share"
        self.install_url_recorder(("http", "https"))

    def launch(self, *args, timeout=TIMEOUT):
        """A second launch, which hands its arguments to the running instance and exits."""
        return self.second_launch(args, timeout=timeout)


def Shell(desktop, args=()):
    """The shell started by WebKitWebDriver; the session drives the main window's page."""
    return desktop.webdriver(args)


def trpc(procedure, token, payload):
    """A query to the stand-in's API with a session token; its result's data."""
    query = urllib.parse.quote(json.dumps(payload))
    return http("GET", f"{API_ORIGIN}/api/trpc/{procedure}?input={query}", headers={"authorization": f"Bearer {token}"})["result"]["data"]


class SignedInShellTest(unittest.TestCase):
    """Each test: a desktop, the stand-in seeded around the real today (the shell's page runs on the
    real clock), Alex's session in the keyring, and the shell started by WebDriver."""

    EMAIL = "alex@pellory.test"
    WINDOW_MANAGER = False  # a real one for tests of what only it does (full screen, activation)

    def setUp(self):
        self.desktop = Desktop(window_manager=self.WINDOW_MANAGER)
        self.addCleanup(self.desktop.close)
        self.addCleanup(harness.print_log_on_failure, self, self.desktop)
        self.service = StandIn(self.desktop.env)
        self.addCleanup(lambda: self.service.stop())
        http("POST", API_ORIGIN + "/__test/reset", {}, {"content-type": "application/json"})
        session = http("POST", API_ORIGIN + "/__test/session", {"email": self.EMAIL}, {"content-type": "application/json"})
        self.token = session["token"]
        store = ["secret-tool", "store", "--label=Pellory session", "service", SECRET_SERVICE, "account", "session"]
        subprocess.run(store, input=self.token.encode(), env=self.desktop.env, timeout=10, check=True)
        self.seed = http("GET", API_ORIGIN + "/__test/seed")
        self.alex = self.seed["users"]["alex"]["id"]
        self.shell = Shell(self.desktop)
        self.addCleanup(self.shell.stop)

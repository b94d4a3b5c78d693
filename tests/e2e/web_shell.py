"""The real shell with its web app, driven over WebDriver, for the web boot and sign-in tests.

A private desktop (Xvfb, a session bus, an unlocked keyring and XDG folders in a temporary
home), the stand-in service on the build's API origin, a recording URL opener (a desktop
entry that is the default handler of http and https and appends each address to a file),
and WebKitWebDriver, which starts the shell with automation enabled.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
from private_bus import start_private_bus

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("PELLORY_SOURCE_DIR", os.path.abspath(os.path.join(HERE, "..", "..")))
BINARY = os.environ.get("PELLORY_BINARY", "")
API_ORIGIN = os.environ.get("PELLORY_API_BASE_URL", "http://127.0.0.1:8787").rstrip("/")
TIMEOUT = 25.0
SECRET_SERVICE = "com.tolvex.pellory"


def wait_for(predicate, timeout=TIMEOUT, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = predicate()
        except Exception as error:  # a page between loads answers with errors for a moment
            last = error
        else:
            if last:
                return last
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what} (last: {last!r})")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(method, url, body=None, headers=None, timeout=10):
    data = None if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
    request = urllib.request.Request(url, data=data, method=method, headers=headers or {})
    with urllib.request.urlopen(request, timeout=timeout) as response:
        text = response.read().decode()
        return json.loads(text) if text else None


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class StandIn:
    def __init__(self, env):
        port = urllib.parse.urlsplit(API_ORIGIN).port or 80
        tsx = os.path.join(SOURCE, "node_modules", ".bin", "tsx")
        self.url = API_ORIGIN
        self.process = subprocess.Popen([tsx, "service/src/main.ts", "--port", str(port), "--test-control"], cwd=SOURCE,
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_for(lambda: http("GET", self.url + "/health", timeout=2), what="the stand-in service")
        except BaseException:
            self.stop()
            raise

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)


class Desktop:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="pellory-web-e2e-")
        self.processes = []
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")}
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            env[name] = path
        env["GDK_BACKEND"] = "x11"
        env["NO_AT_BRIDGE"] = "1"
        env["XDG_DATA_DIRS"] = "/usr/share"
        self.env = env
        self.opened_file = os.path.join(self.root, "opened-urls.txt")
        try:
            self._install_opener()
            self._start_x()
            self._start_bus()
            self._start_keyring()
        except BaseException:
            self.close()
            raise

    def _install_opener(self):
        script = os.path.join(self.root, "record-url")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.opened_file}'\n")
        os.chmod(script, 0o755)
        apps = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "url-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=URL recorder\n"
                    f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n")
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=url-recorder.desktop\n"
                    "x-scheme-handler/https=url-recorder.desktop\n")

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        os.close(write_fd)
        self.processes.append(xvfb)
        with os.fdopen(read_fd) as r:
            number = r.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _start_bus(self):
        self.processes.append(start_private_bus(self.root, self.env))

    def _start_keyring(self):
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        keyring.stdin.write(b"test-password")
        keyring.stdin.close()
        self.processes.append(keyring)
        # On a busy machine the daemon may take a while to own its name and open the collection;
        # probing before that can block in secret-tool, so wait for the name first.
        owner = ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                 "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.secrets"]
        wait_for(lambda: "true" in subprocess.run(owner, env=self.env, timeout=10, capture_output=True, text=True).stdout,
                 timeout=30, what="the keyring on the bus")
        probe = ["secret-tool", "store", "--label=probe", "service", "pellory-e2e-probe", "account", "probe"]
        wait_for(lambda: subprocess.run(probe, input=b"x", env=self.env, timeout=15, capture_output=True).returncode == 0,
                 timeout=60, what="an unlocked keyring")

    def secret(self, key):
        """The stored text of a credential-store key, or None."""
        done = subprocess.run(["secret-tool", "lookup", "service", SECRET_SERVICE, "account", key], env=self.env,
                              capture_output=True, timeout=10)
        return done.stdout.decode() if done.returncode == 0 and done.stdout else None

    def opened_urls(self):
        try:
            with open(self.opened_file) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def log_text(self):
        text = ""
        for base, _, files in os.walk(self.root):
            for name in files:
                if name.endswith(".log") or name.startswith("pellory.log") or name == "Pellory.log":
                    with open(os.path.join(base, name), errors="replace") as f:
                        text += f.read()
        return text

    def launch(self, *args, timeout=15):
        """A second launch, which hands its arguments to the running instance and exits."""
        return subprocess.run([BINARY, *args], env=self.env, timeout=timeout, capture_output=True)

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
        shutil.rmtree(self.root, ignore_errors=True)


class Shell:
    """The shell started by WebKitWebDriver; the session drives the main window's page."""

    def __init__(self, desktop, args=()):
        self.desktop = desktop
        self.port = free_port()
        env = dict(desktop.env)
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.base = f"http://127.0.0.1:{self.port}"
        try:
            wait_for(lambda: http("GET", self.base + "/status", timeout=2), what="the WebDriver")
            caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": BINARY, "args": list(args)}}}}
            self.session = http("POST", self.base + "/session", caps, timeout=30)["value"]["sessionId"]
        except BaseException:
            self.stop()
            raise

    def _call(self, method, path, body=None, timeout=20):
        return http(method, f"{self.base}/session/{self.session}{path}", body, {"content-type": "application/json"},
                    timeout=timeout)["value"]

    def script(self, source, *args):
        return self._call("POST", "/execute/sync", {"script": source, "args": list(args)})

    def async_script(self, source, *args):
        return self._call("POST", "/execute/async", {"script": source, "args": list(args)}, timeout=30)

    def url(self):
        return self._call("GET", "/url")

    def refresh(self):
        self._call("POST", "/refresh", {})

    def text(self):
        return self.script("return document.body ? document.body.innerText : ''")

    def click_button(self, label):
        return self.script("""
            const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
            if (!b) return false; b.click(); return true;""", label)

    def stop(self):
        try:
            if getattr(self, "session", None):
                http("DELETE", f"{self.base}/session/{self.session}", timeout=10)
        except Exception:
            pass
        self.session = None
        if self.driver.poll() is None:
            os.killpg(self.driver.pid, signal.SIGTERM)
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.driver.pid, signal.SIGKILL)
                self.driver.wait(5)
        # The shell is the driver's child and shares its process group; wait until it has gone.
        wait_for(lambda: not self._shell_running(), timeout=15, what="the shell to exit")

    def _shell_running(self):
        try:
            os.killpg(self.driver.pid, 0)
        except ProcessLookupError:
            return False
        try:
            os.killpg(self.driver.pid, signal.SIGTERM)
        except ProcessLookupError:
            return False
        return True

"""Shared harness for the shell's end-to-end tests.

Every test case gets a private desktop: a temporary HOME with every XDG folder
inside it, an Xvfb display of its own, a private D-Bus session bus and, on
request, an unlocked gnome-keyring. The real ``pellory`` binary (from the
environment variable PELLORY_BINARY) runs inside it; the harness waits for log
lines with timeouts, makes second launches, looks at windows through xdotool
and xprop, drives pages through WebKitWebDriver, and stops every process it
started when the test ends, passed or failed.

Typical use::

    from harness import ShellTestCase

    class TestSomething(ShellTestCase):
        def test_starts(self):
            shell = self.desktop.launch()
            self.desktop.wait_for_log(r"\\[pellory_desktop_lib\\]\\[INFO\\] ")
            second = self.desktop.second_launch(["pellory://open"])
            self.assertEqual(second.returncode, 0)

Run with /usr/bin/python3 (PyGObject and python3-xlib live there).
"""

import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
from private_bus import start_private_bus

BINARY = os.environ.get("PELLORY_BINARY", "")
SOURCE_DIR = os.environ.get("PELLORY_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
IDENTIFIER = "com.tolvex.pellory"
# The deadline of one condition. A wait ends as soon as its condition holds, so this only bounds
# a fault; it is long because a starved machine (a parallel build, other test runs) can take tens
# of seconds to start a process or map a window.
TIMEOUT = 60.0


def build_setting(name):
    """A setting of the build under test as its CMake cache holds it ("" when it has none)."""
    cache = os.path.join(os.environ.get("PELLORY_BINARY_DIR", ""), "CMakeCache.txt")
    try:
        with open(cache) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""


def wait_for(predicate, timeout=TIMEOUT, interval=0.05, what="condition", ignore=()):
    """Calls ``predicate`` until it returns something true and returns that; fails after ``timeout``.

    Exceptions of the ``ignore`` classes count as "not yet" (a page between loads answers with errors).
    """
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = predicate()
        except ignore as error:
            value = None
            last = error
        if value:
            return value
        if time.monotonic() >= deadline:
            detail = f" (last error: {last!r})" if last is not None else ""
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def holds(predicate, seconds, what, interval=0.1):
    """Checks that ``predicate`` stays true for ``seconds`` and fails the moment it does not.

    A quiet period for something that must not happen: nothing signals an absence, so the check
    watches for a while. A slow machine makes it watch less, never fail wrongly; where an event
    marks the moment the thing would have happened, wait for that event first."""
    deadline = time.monotonic() + seconds
    while True:
        if not predicate():
            raise AssertionError(f"{what} no longer held")
        if time.monotonic() >= deadline:
            return
        time.sleep(interval)


def free_port():
    """A TCP port on the loopback interface that nobody listens on right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _stop(process, grace=5.0):
    """Terminates a process (and its process group when it leads one), then kills it."""
    if process.poll() is not None:
        return
    try:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    except ProcessLookupError:
        pass


class ShellProcess:
    """A running pellory started by Desktop.launch(); its standard output and error go to files."""

    def __init__(self, popen, stdout_path, stderr_path):
        self.popen = popen
        self.stdout_path = stdout_path
        self.stderr_path = stderr_path

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for_stdout(self, pattern, timeout=TIMEOUT):
        """Waits until standard output matches the regular expression; returns the match."""
        regex = re.compile(pattern)
        return wait_for(lambda: regex.search(self.stdout()) or self._check_alive(), timeout, what=f"stdout {pattern!r}")

    def wait_exit(self, timeout=TIMEOUT):
        """Waits for the process to end and returns its exit code."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"pellory (pid {self.pid}) did not exit within {timeout:.0f} s")

    def stop(self):
        _stop(self.popen)

    def _check_alive(self):
        if self.popen.poll() is not None:
            raise AssertionError(f"pellory exited with {self.popen.returncode}\nstderr:\n{self.stderr()[-4000:]}")
        return None


# Not the module generator: a fuzz test that seeds it would give parallel tests the same numbers.
_display_numbers = random.SystemRandom()


class Desktop:
    """A private desktop for one test case: temporary HOME and XDG folders, Xvfb, a session bus.

    ``env`` is the environment every process of the test gets. Call ``close()``
    (ShellTestCase does) to stop every process started through this object and
    remove the temporary folder.
    """

    def __init__(self, keyring_password=None, screen="1920x1080x24", window_manager=False):
        self.root = tempfile.mkdtemp(prefix="pellory-e2e-")
        self.processes = []
        self.shells = []
        self._drivers = []
        keep = {k: v for k, v in os.environ.items()
                if not k.startswith("XDG_") and k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY",
                                                          "WEBKIT_INSPECTOR_SERVER", "XAUTHORITY")}
        self.env = keep
        self.dirs = {}
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path
            self.dirs[name] = path
        self.env["GDK_BACKEND"] = "x11"
        self.env["NO_AT_BRIDGE"] = "1"
        self.env["LC_ALL"] = "C.UTF-8"
        # Tests reach loopback only: an update check that a test did not ask for finds nobody
        # listening here instead of asking the real release host.
        self.env["PELLORY_TEST_UPDATE_ENDPOINT"] = "https://127.0.0.1:9/{{target}}-{{arch}}/latest.json"
        try:
            self._start_x(screen)
            self._start_bus()
            if window_manager:
                self.start_window_manager()
            if keyring_password is not None:
                self.start_keyring(keyring_password)
        except BaseException:
            self.close()
            raise

    # ---- the desktop ----

    def _start_x(self, screen):
        # Only the abstract socket, which the kernel gives to one server alone: a starting server
        # unlinks the socket file of a number it tries and binds its own, even when it then loses
        # that number, and clients that prefer the file (python-xlib) would then reach another
        # test's server while xcb's abstract socket reaches ours. A number of our own choosing, far
        # from the ones desktops use, whose socket file nobody has: a stale file would draw
        # python-xlib too. Two tests that pick one number at once: the later server exits.
        said = ""
        for attempt in range(10):
            number = str(_display_numbers.randrange(100, 30000))
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            read_fd, write_fd = os.pipe()
            errors = tempfile.TemporaryFile()
            xvfb = subprocess.Popen(["Xvfb", ":" + number, "-displayfd", str(write_fd), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-nolisten", "unix",
                                     # A server that resets whenever its last client leaves drops a
                                     # client that connects meanwhile (a window manager starting up).
                                     "-noreset"],
                                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=errors,
                                    env=self.env)
            os.close(write_fd)
            with os.fdopen(read_fd) as r:
                ready = r.readline().strip()
            if ready == number:
                errors.close()
                self.processes.append(xvfb)
                self.env["DISPLAY"] = ":" + number
                return
            if xvfb.poll() is None:
                xvfb.terminate()
            xvfb.wait()
            errors.seek(0)
            said = errors.read().decode(errors="replace").strip()
            errors.close()
        raise RuntimeError(f"Xvfb did not start: {said[-500:]}")

    def _start_bus(self):
        self.processes.append(start_private_bus(self.root, self.env))

    def start_window_manager(self):
        """A real window manager: it focuses windows as they appear, hands focus on as they go and
        answers close requests as a desktop does."""
        os.makedirs(os.path.join(self.dirs["XDG_CONFIG_HOME"], "openbox"), exist_ok=True)
        errors = os.path.join(self.root, "openbox.err")
        with open(errors, "wb") as err:
            wm = self.start_process(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=err)

        def managing():
            if wm.poll() is not None:
                with open(errors, errors="replace") as f:
                    raise AssertionError(f"openbox exited with {wm.returncode}: {f.read()[-2000:]}")
            return "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout

        # A precondition, not a measured behaviour: a loaded machine may take a while.
        wait_for(managing, 60, interval=0.2, what="the window manager")

    def start_keyring(self, password="test-password"):
        """Starts gnome-keyring-daemon on this bus with an unlocked default collection."""
        daemon = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=self.env)
        daemon.stdin.write(password.encode())
        daemon.stdin.close()
        self.processes.append(daemon)
        # On a busy machine the daemon takes a while to own its name and open the collection;
        # probing before that can block in secret-tool, so wait for the name first.
        wait_for(lambda: self.bus_has_name("org.freedesktop.secrets"), 30, what="the keyring on the bus")
        probe = ["secret-tool", "store", "--label=probe", "service", "pellory-e2e-probe", "account", "probe"]
        wait_for(lambda: self.run(probe, check=False, input="x").returncode == 0, 60, what="an unlocked keyring")

    def secret(self, key, service=IDENTIFIER):
        """The stored text of a credential-store key, or None."""
        done = self.run(["secret-tool", "lookup", "service", service, "account", key], check=False)
        return done.stdout if done.returncode == 0 and done.stdout else None

    def install_url_recorder(self, schemes=("http", "https")):
        """Makes a recording program the default handler of these URL schemes in this desktop;
        ``opened_urls()`` lists what it was asked to open."""
        self._opened_file = os.path.join(self.root, "opened-urls.txt")
        script = os.path.join(self.root, "record-url")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self._opened_file}'\n")
        os.chmod(script, 0o755)
        apps = os.path.join(self.dirs["XDG_DATA_HOME"], "applications")
        os.makedirs(apps, exist_ok=True)
        mime = "".join(f"x-scheme-handler/{s};" for s in schemes)
        with open(os.path.join(apps, "url-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=URL recorder\n"
                    f"Exec={script} %u\nMimeType={mime}\nNoDisplay=true\n")
        with open(os.path.join(self.dirs["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "".join(f"x-scheme-handler/{s}=url-recorder.desktop\n" for s in schemes))

    def opened_urls(self):
        try:
            with open(self._opened_file) as f:
                return [line.strip() for line in f if line.strip()]
        except (AttributeError, FileNotFoundError):
            return []

    def clipboard_text(self, timeout=5):
        """The text on this desktop's clipboard (the CLIPBOARD selection), or None when nobody owns it."""
        from Xlib import X, display as xdisplay
        x = xdisplay.Display(self.env["DISPLAY"])
        try:
            window = x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            clipboard, utf8, into = (x.intern_atom(n) for n in ("CLIPBOARD", "UTF8_STRING", "PELLORY_CLIPBOARD"))
            if x.get_selection_owner(clipboard) == X.NONE:
                return None
            window.convert_selection(clipboard, utf8, into, X.CurrentTime)
            x.flush()
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                while x.pending_events():
                    event = x.next_event()
                    if event.type == X.SelectionNotify:
                        if event.property == X.NONE:
                            return None
                        value = window.get_full_property(into, X.AnyPropertyType)
                        data = value.value if value else b""
                        return data.decode("utf-8") if isinstance(data, bytes) else str(data)
                time.sleep(0.02)
            raise AssertionError(f"the clipboard's owner did not answer within {timeout} s")
        finally:
            x.close()

    def bus_has_name(self, name):
        result = self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name], check=False)
        return result.returncode == 0 and "true" in result.stdout

    def start_process(self, argv, **kwargs):
        """Starts a helper process in this desktop; it is stopped by close()."""
        kwargs.setdefault("env", self.env)
        process = subprocess.Popen(argv, **kwargs)
        self.processes.append(process)
        return process

    def run(self, argv, timeout=TIMEOUT, check=True, input=None):
        """Runs a short command in this desktop's environment and returns the CompletedProcess."""
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout, input=input)
        if check and result.returncode != 0:
            raise AssertionError(f"{argv[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    # ---- the application's files ----

    @property
    def log_dir(self):
        return os.path.join(self.dirs["XDG_STATE_HOME"], IDENTIFIER, "logs")

    @property
    def log_path(self):
        return os.path.join(self.log_dir, "pellory.log")

    @property
    def data_dir(self):
        return os.path.join(self.dirs["XDG_DATA_HOME"], IDENTIFIER)

    @property
    def config_dir(self):
        return os.path.join(self.dirs["XDG_CONFIG_HOME"], IDENTIFIER)

    def log_text(self):
        """The current log file's text ("" before it exists)."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def log_records(self):
        """The log file as (target, level, message) tuples."""
        records = []
        for line in self.log_text().splitlines():
            m = re.match(r"^\S+?Z\[([^\]]+)\]\[([A-Z]+)\] (.*)$", line)
            if m:
                records.append((m.group(1), m.group(2), m.group(3)))
        return records

    def wait_for_log(self, pattern, timeout=TIMEOUT, count=1):
        """Waits until the log file has ``count`` lines matching the regular expression; returns the matches."""
        regex = re.compile(pattern)

        def found():
            for shell in self.shells:
                if not shell.running() and shell.popen.returncode not in (0, None) and shell is self.shells[0]:
                    raise AssertionError(f"pellory exited with {shell.popen.returncode} before logging "
                                         f"{pattern!r}\nstderr:\n{shell.stderr()[-4000:]}")
            matches = [m for m in (regex.search(line) for line in self.log_text().splitlines()) if m]
            return matches if len(matches) >= count else None

        return wait_for(found, timeout, what=f"log line {pattern!r} (x{count})")

    # ---- the shell ----

    def launch(self, args=(), env=None, wait_ready=True):
        """Starts pellory with ``args``; by default waits until its main window exists (hidden or not)."""
        if not BINARY:
            raise unittest.SkipTest("PELLORY_BINARY is not set")
        index = len(self.shells)
        out = os.path.join(self.root, f"pellory-{index}.out")
        err = os.path.join(self.root, f"pellory-{index}.err")
        full_env = dict(self.env, **(env or {}))
        with open(out, "wb") as o, open(err, "wb") as e:
            popen = subprocess.Popen([BINARY, *args], stdout=o, stderr=e, env=full_env, start_new_session=True)
        shell = ShellProcess(popen, out, err)
        self.shells.append(shell)
        if wait_ready:
            wait_for(lambda: self.window_ids(name="^Pellory$", visible_only=False) or shell._check_alive(),
                     what="the main window")
        return shell

    def second_launch(self, args=(), timeout=TIMEOUT):
        """Runs a second pellory to completion and returns its CompletedProcess (returncode, stdout, stderr)."""
        return subprocess.run([BINARY, *args], env=self.env, capture_output=True, text=True, timeout=timeout)

    # ---- windows ----

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *args], check=check).stdout

    def window_ids(self, name=None, class_name="pellory", visible_only=True):
        """X window ids of pellory's top-level windows, filtered by title regex and visibility."""
        argv = ["xdotool", "search"]
        if visible_only:
            argv.append("--onlyvisible")
        if name is not None:
            argv += ["--name", name]
        else:
            argv += ["--class", class_name]
        result = self.run(argv, check=False)
        ids = [int(line) for line in result.stdout.split()]
        if name is not None and class_name:
            ids = [i for i in ids if class_name in self.xprop(i, "WM_CLASS").lower()]
        # GTK's client-leader window carries the application's name too; it leads itself.
        return [i for i in ids if self.xprop(i, "WM_CLIENT_LEADER") != f"window id # {hex(i)}"]

    def window_id(self, title, visible_only=False, timeout=TIMEOUT):
        """The one window with exactly this title; waits for it."""
        pattern = "^" + re.escape(title) + "$"
        try:
            return wait_for(lambda: (self.window_ids(name=pattern, visible_only=visible_only) or [None])[0],
                            timeout, what=f"window {title!r}")
        except AssertionError as error:
            stderr = self.shells[-1].stderr()[-2000:] if self.shells else ""
            raise AssertionError(f"{error}\n--- log:\n{self.log_text()[-3000:]}\n--- stderr:\n{stderr}") from None

    def xprop(self, window_id, prop):
        """One property of a window as xprop prints it (after the '=' or ':'), or ''."""
        result = self.run(["xprop", "-id", str(window_id), prop], check=False)
        text = result.stdout.strip()
        if "not found" in text or "no such" in text:
            return ""
        for sep in (" = ", ": ", ":\t"):
            if sep in text:
                return text.split(sep, 1)[1].strip()
        return text

    def is_viewable(self, window_id):
        result = self.run(["xwininfo", "-id", str(window_id)], check=False)
        return "Map State: IsViewable" in result.stdout

    def geometry(self, window_id):
        """(x, y, width, height) of a window, as xdotool reports it."""
        out = self.xdotool("getwindowgeometry", "--shell", str(window_id))
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    # ---- pages (WebKitWebDriver) ----

    def webdriver(self, args=(), timeout=TIMEOUT):
        """Starts pellory under WebKitWebDriver (test builds only) and returns a WebDriverSession."""
        if not BINARY:
            raise unittest.SkipTest("PELLORY_BINARY is not set")
        driver = WebDriverSession(self, list(args), timeout)
        self._drivers.append(driver)
        return driver

    # ---- cleanup ----

    def close(self):
        for driver in self._drivers:
            driver.close()
        for shell in self.shells:
            shell.stop()
        for process in reversed(self.processes):
            _stop(process)
            for stream in (process.stdin, process.stdout, process.stderr):
                try:
                    if stream:
                        stream.close()
                except OSError:
                    pass  # a helper that ended without reading its input
        shutil.rmtree(self.root, ignore_errors=True)


class Watcher:
    """The test notification area (a StatusNotifier watcher, and a host unless ``host`` is false):
    started on the desktop's bus, ready when constructed."""

    def __init__(self, desktop, host=True):
        argv = ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_watcher.py")]
        if not host:
            argv.append("--no-host")
        self.process = desktop.start_process(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        first = self.next_line()
        if first != "ready":
            raise AssertionError(f"the watcher did not start: {first!r}")

    def next_line(self):
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("the watcher ended")
        self.lines.append(line.strip())
        return line.strip()

    def registered_item(self):
        """Waits for the next registration; returns the item's bus name."""
        while True:
            match = re.fullmatch(r"registered (\S+) /StatusNotifierItem", self.next_line())
            if match:
                return match.group(1)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class WebDriverError(AssertionError):
    pass


class WebDriverSession:
    """A W3C WebDriver session on the real shell: WebKitWebDriver starts pellory and drives its main page."""

    def __init__(self, desktop, args, timeout):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        # Its own process group: the shell it starts is its child, and stop() ends both.
        self.driver = desktop.start_process(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                            start_new_session=True)
        try:
            wait_for(self._driver_up, what="WebKitWebDriver answering")
            capabilities = {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": BINARY, "args": args}}}}
            value = self._request("POST", "/session", capabilities, timeout=max(timeout, 30))
            self.session = value["sessionId"]
        except BaseException:
            self.stop()
            raise

    def _driver_up(self):
        try:
            with urllib.request.urlopen(self.base + "/status", timeout=1) as r:
                return r.status == 200
        except (urllib.error.URLError, ConnectionError, OSError):
            return False

    def _request(self, method, path, body=None, timeout=TIMEOUT):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as r:
                payload = json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            payload = json.loads(e.read() or b"{}")
            raise WebDriverError(f"{method} {path}: {payload.get('value', payload)}")
        return payload.get("value")

    def execute(self, script, *args):
        """Runs ``script`` (a function body; use ``return``) in the page and returns its JSON result."""
        return self._request("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=TIMEOUT):
        """Runs ``script``; it must call ``arguments[arguments.length - 1](result)`` once."""
        return self._request("POST", f"/session/{self.session}/execute/async", {"script": script, "args": list(args)},
                             timeout=timeout)

    def invoke(self, command, args=None):
        """Calls a shell command through the page's bridge: ("ok", value) or ("error", error)."""
        return tuple(self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__FW_INTERNALS__.invoke(arguments[0], arguments[1])"
            ".then(v => done(['ok', v]), e => done(['error', e]));", command, args or {}))

    def url(self):
        return self._request("GET", f"/session/{self.session}/url")

    def switch_to(self, label):
        """Drives the page of the window with this label from now on (both windows' pages can be driven)."""
        def find():
            for handle in self._request("GET", f"/session/{self.session}/window/handles"):
                self._request("POST", f"/session/{self.session}/window", {"handle": handle})
                if self.execute("return window.__FW_INTERNALS__ && window.__FW_INTERNALS__.windowLabel") == label:
                    return True
            return False
        wait_for(find, what=f"the page of window {label!r}")

    def wait_for_script(self, script, timeout=TIMEOUT):
        """Waits until ``script`` returns something true in the page; returns it."""
        return wait_for(lambda: self.execute(script), timeout, interval=0.1, what=f"page condition {script!r}")

    def refresh(self):
        self._request("POST", f"/session/{self.session}/refresh", {})

    def text(self):
        return self.execute("return document.body ? document.body.innerText : ''")

    def click_element(self, css=None, xpath=None):
        """A real click (pointer events with a user gesture) on the first element found; False when there is none."""
        using, value = ("xpath", xpath) if xpath else ("css selector", css)
        try:
            found = self._request("POST", f"/session/{self.session}/element", {"using": using, "value": value})
        except WebDriverError:
            return False
        self._request("POST", f"/session/{self.session}/element/{next(iter(found.values()))}/click", {})
        return True

    def click_button(self, label):
        """Clicks the button whose text is ``label``; False when there is none."""
        return self.execute("""
            const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
            if (!b) return false; b.click(); return true;""", label)

    def stop(self):
        """Ends the session and the driver, and waits until the shell it started has gone, so the
        next start in the same desktop is a first instance again."""
        if self.session:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=10)
            except (AssertionError, OSError):
                pass
            self.session = None
        group = self.driver.pid
        _stop(self.driver)
        wait_for(lambda: not self._group_alive(group), 15, what="the shell to exit")

    close = stop

    @staticmethod
    def _group_alive(group):
        try:
            os.killpg(group, signal.SIGTERM)
        except ProcessLookupError:
            return False
        return True


def print_log_on_failure(test, desktop):
    """Cleanup for a test with a desktop: after a failure, the end of the shell's log goes to stderr.

    A failure on a loaded CI machine is often only explained by what the shell logged."""
    result = getattr(test._outcome, "result", None)
    if not any(case is test for case, _ in getattr(result, "failures", []) + getattr(result, "errors", [])):
        return
    lines = desktop.log_text().splitlines()
    sys.stderr.write(f"---- the last {min(len(lines), 60)} lines of the shell's log ----\n")
    sys.stderr.write("\n".join(lines[-60:]) + "\n")


class ShellTestCase(unittest.TestCase):
    """A TestCase whose every test gets a fresh Desktop as ``self.desktop`` (closed afterwards).

    Set ``keyring_password`` on the class to start an unlocked keyring for each test.
    """

    keyring_password = None

    def setUp(self):
        if not BINARY:
            self.skipTest("PELLORY_BINARY is not set")
        self.desktop = Desktop(keyring_password=self.keyring_password)
        self.addCleanup(self.desktop.close)
        self.addCleanup(print_log_on_failure, self, self.desktop)

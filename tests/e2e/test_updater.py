"""Update checks against a loopback HTTPS feed whose certificate comes from a CA made for the
test; packages are signed by the minisign tool with a key drawn for the test."""

import http.server
import os
import shutil
import ssl
import subprocess
import tempfile
import threading
import time
import unittest

from harness import BINARY, Desktop, wait_for

UP = r"\[pellory_desktop_lib::updater\]"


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


class FeedServer:
    """Serves `routes` (path -> bytes) over HTTPS on loopback; `stall` paths never answer."""

    def __init__(self, cert, key):
        self.routes, self.stall, self.requests = {}, set(), []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                if self.path in server.stall:
                    time.sleep(30)
                    return
                body = server.routes.get(self.path)
                if body is None:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"https://127.0.0.1:{self.port}{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class UpdaterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BINARY:
            raise unittest.SkipTest("PELLORY_BINARY is not set")
        cls.keys = tempfile.mkdtemp(prefix="pellory-update-keys-")
        cls.ca, cls.cert, cls.key = make_ca_and_cert(cls.keys)
        subprocess.run(["minisign", "-G", "-W", "-p", os.path.join(cls.keys, "k.pub"), "-s",
                        os.path.join(cls.keys, "k.key")], check=True, capture_output=True, timeout=30)
        with open(os.path.join(cls.keys, "k.pub")) as f:
            cls.pubkey = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.keys, ignore_errors=True)

    def setUp(self):
        self.server = FeedServer(self.cert, self.key)
        self.addCleanup(self.server.close)
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def sign(self, data, trusted):
        path = os.path.join(self.keys, "package")
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["minisign", "-S", "-s", os.path.join(self.keys, "k.key"), "-m", path, "-t", trusted],
                       check=True, capture_output=True, timeout=30)
        with open(path + ".minisig") as f:
            return f.read()

    def feed(self, version, package, signature):
        self.server.routes["/package"] = package
        self.server.routes["/linux-x86_64/latest.json"] = (
            '{"version": "%s", "platforms": {"linux-x86_64": {"url": "%s", "signature": %s}}}'
            % (version, self.server.url("/package"), __import__("json").dumps(signature))).encode()

    def launch(self, binary=None, extra=None):
        env = {"PELLORY_TEST_UPDATE_ENDPOINT": self.server.url("/{{target}}-{{arch}}/latest.json"),
               "PELLORY_TEST_CA_FILE": self.ca, "PELLORY_TEST_UPDATE_PUBKEY": self.pubkey,
               "PELLORY_TEST_UPDATE_SCHEDULE": "0,300,21600,1800",
               "PELLORY_TEST_POLICY_FILE": os.path.join(self.desktop.root, "policy.json")}
        env.update(extra or {})
        if binary:
            import harness
            old = harness.BINARY
            harness.BINARY = binary
            try:
                return self.desktop.launch(env=env)
            finally:
                harness.BINARY = old
        return self.desktop.launch(env=env)

    def test_up_to_date(self):
        self.feed("0.2.0", b"x", "")
        self.launch()
        self.desktop.wait_for_log(UP + r"\[INFO\] updates: feed entry linux-x86_64$")
        self.desktop.wait_for_log(UP + r"\[INFO\] Pellory 0.2.0 is up to date$")
        self.assertEqual(self.server.requests, ["/linux-x86_64/latest.json"])

    def test_lower_version_is_up_to_date(self):
        self.feed("0.1.9", b"x", "")
        self.launch()
        self.desktop.wait_for_log(UP + r"\[INFO\] Pellory 0.2.0 is up to date$")

    def test_policy_file_turns_updates_off(self):
        self.feed("0.3.0", b"x", "")
        with open(os.path.join(self.desktop.root, "policy.json"), "w") as f:
            f.write('{"DisableUpdates": 1}')
        self.launch()
        self.desktop.wait_for_log(UP + r"\[INFO\] updates: turned off by the organization \(.*policy.json: DisableUpdates\)$")
        time.sleep(3)
        self.assertEqual(self.server.requests, [])
        self.assertNotIn("update check failed", self.desktop.log_text())

    def test_tampered_package_is_refused(self):
        package = b"new package " * 100
        signature = self.sign(package, "timestamp:1 file:package version:0.3.0")
        self.feed("0.3.0", package + b"!", signature)
        self.launch()
        self.desktop.wait_for_log(UP + r"\[INFO\] downloading Pellory 0.3.0 from https://127.0.0.1:\d+/package$")
        self.desktop.wait_for_log(UP + r"\[WARN\] update check failed: the signature does not match the package$")
        self.assertNotIn("downloaded and verified", self.desktop.log_text())

    def test_signature_for_another_version_is_refused(self):
        package = b"new package"
        self.feed("0.3.0", package, self.sign(package, "timestamp:1 file:package version:0.4.0"))
        self.launch()
        self.desktop.wait_for_log(UP + r"\[WARN\] update check failed: the signature was made for version 0.4.0, not 0.3.0$")

    def test_stalled_server_fails_the_check(self):
        self.server.stall.add("/linux-x86_64/latest.json")
        self.launch(extra={"PELLORY_TEST_FETCH_LIMITS": "2,3,2,1048576"})
        self.desktop.wait_for_log(UP + r"\[WARN\] update check failed: https://127.0.0.1:\d+/linux-x86_64/latest.json: .*")

    def test_newer_version_installed_and_relaunched(self):
        install = os.path.join(self.desktop.root, "install")
        os.makedirs(install)
        installed = os.path.join(install, "pellory")
        shutil.copy2(BINARY, installed)
        with open(BINARY, "rb") as f:
            package = f.read() + b"\0package 0.3.0"
        self.feed("0.3.0", package, self.sign(package, "timestamp:1 file:pellory version:0.3.0"))
        first = self.launch(binary=installed)
        self.desktop.wait_for_log(UP + r"\[INFO\] Pellory 0.3.0 downloaded and verified$")
        # No notification area here, so the restart prompt is shown at once.
        prompt = self.desktop.window_id("Pellory 0.3.0 is ready", timeout=20)
        self.desktop.xdotool("windowfocus", "--sync", str(prompt), check=False)
        self.desktop.xdotool("key", "Return")
        self.desktop.wait_for_log(UP + r"\[INFO\] installed Pellory 0.3.0; restarting$")
        first.wait_exit(20)
        self.assertEqual(first.popen.returncode, 0)
        with open(installed, "rb") as f:
            self.assertEqual(f.read(), package)
        self.assertEqual([n for n in os.listdir(install) if n != "pellory"], [])
        # The new program starts; it still calls itself 0.2.0, so the marker is taken as an
        # unfinished update, read and removed.
        self.desktop.wait_for_log(UP + r"\[INFO\] ignoring the marker of an update that did not finish$", timeout=30)
        wait_for(lambda: not os.path.exists(os.path.join(self.desktop.data_dir, "relaunch-after-update")))
        out = subprocess.run(["pgrep", "-f", installed], capture_output=True, text=True)
        for pid in out.stdout.split():
            os.kill(int(pid), 15)


if __name__ == "__main__":
    unittest.main()

"""Update checks against a loopback HTTPS feed whose certificate comes from a CA made for the
test; packages are signed by the minisign tool with a key drawn for the test."""

import json
import os
import shutil
import subprocess
import unittest

from harness import BINARY, Desktop, holds, wait_for
from updater_support import FEED_PATH, UP, Answer, FeedServer, FeedTestCase, launch


class UpdaterTest(FeedTestCase):
    def sign(self, data, trusted):
        return self.keys.sign(data, trusted)

    def feed(self, version, package, signature):
        self.server.feed(version, package, signature)

    def launch(self, binary=None, extra=None, schedule="0,300,21600,1800"):
        return launch(self.desktop, self.server, self.keys, binary=binary, schedule=schedule, extra=extra)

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
        holds(lambda: self.server.requests == [], 3, what="no feed request while the organization turns updates off")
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
        prompt = self.desktop.window_id("Pellory 0.3.0 is ready")
        # Focus goes only to a window on the screen, and the key only to the focused one.
        wait_for(lambda: self.desktop.is_viewable(prompt), what="the restart prompt on the screen")
        self.desktop.xdotool("windowfocus", "--sync", str(prompt))
        wait_for(lambda: self.desktop.xdotool("getwindowfocus").strip() == str(prompt), what="the restart prompt focused")
        self.desktop.xdotool("key", "Return")
        self.desktop.wait_for_log(UP + r"\[INFO\] installed Pellory 0.3.0; restarting$")
        first.wait_exit()
        self.assertEqual(first.popen.returncode, 0)
        with open(installed, "rb") as f:
            self.assertEqual(f.read(), package)
        self.assertEqual([n for n in os.listdir(install) if n != "pellory"], [])
        # The new program starts; it still calls itself 0.2.0, so the marker is taken as an
        # unfinished update, read and removed.
        self.desktop.wait_for_log(UP + r"\[INFO\] ignoring the marker of an update that did not finish$")
        wait_for(lambda: not os.path.exists(os.path.join(self.desktop.data_dir, "relaunch-after-update")))
        out = subprocess.run(["pgrep", "-f", installed], capture_output=True, text=True)
        for pid in out.stdout.split():
            os.kill(int(pid), 15)

    def test_fetch_limits(self):
        """Each case: how the feed server answers, the limits of the test build, and the failure
        the check must end in. The schedule retries a failed check after a second, so a second
        failure record shows that the stage went back to Idle."""
        plain = FeedServer(tls=False)
        self.addCleanup(plain.close)
        package = b"new package " * 1000
        signature = self.sign(package, "timestamp:1 file:package version:0.3.0")
        mib = 1024 * 1024

        def offer(package_answer=None):
            self.server.feed("0.3.0", package, signature, package_answer=package_answer)

        def feed_with_size(size):
            doc = {"version": "0.2.0", "notes": "", "url": "https://127.0.0.1/x", "signature": ""}
            doc["notes"] = "n" * (size - len(json.dumps(doc).encode()))
            body = json.dumps(doc).encode()
            assert len(body) == size
            return body

        feed_url = r"https://127\.0\.0\.1:\d+/linux-x86_64/latest\.json"
        package_url = r"https://127\.0\.0\.1:\d+/package"
        fail = UP + r"\[WARN\] update check failed: "
        cases = [
            ("feed redirected to http", lambda: self.server.routes.update({FEED_PATH: Answer(
                status=302, headers={"Location": plain.url(FEED_PATH)})}), None,
             fail + feed_url + r": refused a redirect to http://127\.0\.0\.1:\d+/linux-x86_64/latest\.json: "
                               r"only https addresses are allowed$"),
            ("package redirected to http", lambda: offer(Answer(status=301, headers={"Location": plain.url("/package")})),
             None, fail + package_url + r": refused a redirect to http://127\.0\.0\.1:\d+/package: "
                                        r"only https addresses are allowed$"),
            ("feed redirected in a loop", lambda: self.server.routes.update({FEED_PATH: Answer(
                status=302, headers={"Location": self.server.url(FEED_PATH)})}), None,
             fail + feed_url + r": more than 5 redirects$"),
            ("feed one byte over 1 MiB, length declared", lambda: self.server.routes.update(
                {FEED_PATH: feed_with_size(mib + 1)}), None, fail + r"the download is larger than 1048576 bytes$"),
            ("feed one byte over 1 MiB, length not declared", lambda: self.server.routes.update(
                {FEED_PATH: Answer(feed_with_size(mib + 1), length=False)}), None,
             fail + r"the download is larger than 1048576 bytes$"),
            ("feed that claims 2 MiB", lambda: self.server.routes.update(
                {FEED_PATH: Answer(b"{", declared=2 * mib, stall_after=1)}), None,
             fail + r"the download is larger than 1048576 bytes$"),
            ("package over its cap, length declared", lambda: offer(), "15,60,30,1048576,4096",
             fail + r"the download is larger than 4096 bytes$"),
            ("package over its cap, length not declared", lambda: offer(Answer(package, length=False)),
             "15,60,30,1048576,4096", fail + r"the download is larger than 4096 bytes$"),
            ("feed body stalls", lambda: self.server.routes.update(
                {FEED_PATH: Answer(b'{"version": "0.3.0", ' + b" " * 100, stall_after=20)}), "2,30,2,1048576",
             fail + feed_url + r": Operation too slow.*$"),
            ("package body stalls", lambda: offer(Answer(package, stall_after=100)), "2,30,2,1048576",
             fail + package_url + r": Operation too slow.*$"),
            ("package that never ends", lambda: offer(Answer(package * 10, pace=(8, 0.2))), "2,3,2,1048576",
             fail + package_url + r": Operation timed out.*$"),
        ]
        for name, prepare, limits, expected in cases:
            with self.subTest(name):
                self.server.routes.clear()
                self.server.requests.clear()
                prepare()
                extra = {"PELLORY_TEST_FETCH_LIMITS": limits} if limits else {}
                desktop = Desktop()
                try:
                    launch(desktop, self.server, self.keys, schedule="0,1,21600,1", extra=extra)
                    desktop.wait_for_log(expected, count=2)
                    self.assertNotIn("downloaded and verified", desktop.log_text())
                finally:
                    desktop.close()
        self.assertEqual(plain.requests, [], "nothing may be fetched over plain http")

    def test_feed_of_exactly_1_mib_and_an_https_redirect_are_accepted(self):
        doc = {"version": "0.2.0", "notes": "", "url": "https://127.0.0.1/x", "signature": ""}
        doc["notes"] = "n" * (1024 * 1024 - len(json.dumps(doc).encode()))
        self.server.routes["/moved.json"] = json.dumps(doc).encode()
        self.server.routes[FEED_PATH] = Answer(status=307, headers={"Location": self.server.url("/moved.json")})
        self.launch()
        self.desktop.wait_for_log(UP + r"\[INFO\] Pellory 0.2.0 is up to date$")
        self.assertEqual(self.server.requests, [FEED_PATH, "/moved.json"])


if __name__ == "__main__":
    unittest.main()

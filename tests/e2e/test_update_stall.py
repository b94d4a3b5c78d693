"""Page commands keep answering while an update download stalls: the download runs on the blocking
pool, never on the task pool the page's work may need. The shell runs with a task pool of one
thread, so a download on it would hold every task up."""

import os
import unittest

from harness import wait_for
from updater_support import CHECK_AT_ONCE, UP, Answer, FeedTestCase


class PageCommandsDuringAStalledDownload(FeedTestCase):
    desktop_options = {"keyring_password": "test-password"}

    def test_commands_answer_while_the_package_body_stalls(self):
        package = b"package bytes " * 512
        signature = self.keys.sign(package, "timestamp:1 file:package version:0.3.0")
        self.server.feed("0.3.0", package, signature, package_answer=Answer(package, stall_after=100))
        self.desktop.env.update({
            "PELLORY_TEST_UPDATE_ENDPOINT": self.server.url("/{{target}}-{{arch}}/latest.json"),
            "PELLORY_TEST_CA_FILE": self.keys.ca, "PELLORY_TEST_UPDATE_PUBKEY": self.keys.pubkey,
            "PELLORY_TEST_UPDATE_SCHEDULE": CHECK_AT_ONCE,
            "PELLORY_TEST_POLICY_FILE": os.path.join(self.desktop.root, "policy.json"),
            "PELLORY_TEST_TASK_THREADS": "1",
        })
        page = self.desktop.webdriver()
        page.switch_to("main")
        self.desktop.wait_for_log(UP + r"\[INFO\] downloading Pellory 0.3.0 from https://127.0.0.1:\d+/package$", 60)
        wait_for(lambda: "/package" in self.server.requests, what="the package request")
        for round in range(3):
            with self.subTest(round=round):
                self.assertEqual(page.invoke("secrets_set", {"key": f"stall-{round}", "value": "v"}), ("ok", None))
                self.assertEqual(page.invoke("secrets_get", {"key": f"stall-{round}"}), ("ok", "v"))
                self.assertEqual(page.invoke("sync_paused"), ("ok", False))
                self.assertEqual(page.invoke("deep_link_ready")[0], "ok")
        # Still stalled: the answers above did not wait for the download to end.
        self.assertNotIn("downloaded and verified", self.desktop.log_text())
        self.assertNotIn("update check failed", self.desktop.log_text())


if __name__ == "__main__":
    unittest.main()

"""The shell's command table against its published permission set, in the real shell: a command
that the code carries but the set does not list is refused from both windows before it runs.

The test build carries one such command, `unpublished_probe`, which answers when it runs.
"""

import unittest

from harness import ShellTestCase

PROBE = "unpublished_probe"


class UnpublishedCommand(ShellTestCase):
    keyring_password = "test-password"

    def test_a_command_missing_from_the_published_set_is_refused_from_both_windows(self):
        page = self.desktop.webdriver()
        for label in ("main", "quickadd"):
            with self.subTest(window=label):
                page.switch_to(label)
                self.assertEqual(page.invoke(PROBE), ("error", f"Command {PROBE} not found"))
                self.assertEqual(page.invoke(PROBE, {"anything": [1, "\u00e9"]}), ("error", f"Command {PROBE} not found"))
                # Published commands of the same window still answer.
                self.assertEqual(page.invoke("secrets_get", {"key": "nothing-stored"}), ("ok", None))


if __name__ == "__main__":
    unittest.main()

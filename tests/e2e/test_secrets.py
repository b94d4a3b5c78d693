"""The credential-store commands of the real shell, called from the page in window main."""

import unittest

from harness import Desktop, ShellTestCase

SERVICE = "com.tolvex.pellory"
KEY_MESSAGE = "secret keys are 1-64 characters of A-Z a-z 0-9 . _ - starting with a letter or digit"
UNITS_MESSAGE = "Windows Credential Manager holds secret values of at most 1280 UTF-16 code units"


class SecretsWithKeyring(ShellTestCase):
    keyring_password = "test-password"

    def setUp(self):
        super().setUp()
        self.driver = self.desktop.webdriver()
        self.driver.switch_to("main")

    def lookup(self, key):
        result = self.desktop.run(["secret-tool", "lookup", "service", SERVICE, "account", key], check=False)
        return result.stdout if result.returncode == 0 else None

    def items(self, key):
        result = self.desktop.run(["secret-tool", "search", "--all", "service", SERVICE, "account", key], check=False)
        return result.stdout.count("[/")

    def test_get_set_delete_reach_the_keyring(self):
        inv = self.driver.invoke
        self.assertEqual(inv("secrets_get", {"key": "e2e-key"}), ("ok", None))
        self.assertEqual(inv("secrets_set", {"key": "e2e-key", "value": "abc"}), ("ok", None))
        self.assertEqual(self.lookup("e2e-key"), "abc")
        self.assertEqual(inv("secrets_get", {"key": "e2e-key"}), ("ok", "abc"))
        self.assertEqual(inv("secrets_set", {"key": "e2e-key", "value": "second \u2026 \U0001F600"}), ("ok", None))
        self.assertEqual(self.items("e2e-key"), 1)
        self.assertEqual(self.lookup("e2e-key"), "second \u2026 \U0001F600")
        self.assertEqual(inv("secrets_delete", {"key": "e2e-key"}), ("ok", None))
        self.assertEqual(inv("secrets_get", {"key": "e2e-key"}), ("ok", None))
        self.assertEqual(self.items("e2e-key"), 0)
        self.assertEqual(inv("secrets_delete", {"key": "never-stored"}), ("ok", None))

    def test_rules_answer_secrets_errors(self):
        inv = self.driver.invoke
        self.assertEqual(inv("secrets_get", {"key": ".dot"}), ("error", {"kind": "invalid-key", "message": KEY_MESSAGE}))
        self.assertEqual(inv("secrets_set", {"key": "bad key", "value": "x" * 1281}),
                         ("error", {"kind": "invalid-value", "message": UNITS_MESSAGE}))
        self.assertEqual(inv("secrets_set", {"key": "k", "value": "\U0001F600" * 640}), ("ok", None))
        self.assertEqual(inv("secrets_set", {"key": "k", "value": "\U0001F600" * 641}),
                         ("error", {"kind": "invalid-value", "message": UNITS_MESSAGE}))

    def test_missing_mistyped_and_unpaired_arguments_get_the_framework_text(self):
        inv = self.driver.invoke
        self.assertEqual(inv("secrets_set", {"key": "k"}),
                         ("error", "invalid args `value` for command `secrets_set`: "
                                   "command secrets_set missing required key value"))
        kind, error = inv("secrets_get", {"key": 5})
        self.assertEqual(kind, "error")
        self.assertTrue(error.startswith("invalid args `key` for command `secrets_get`: "), error)
        # A lone surrogate cannot travel as text; the page gets the argument error, nothing is stored.
        kind, error = self.driver.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__FW_INTERNALS__.invoke('secrets_set', {key: 'lone', value: 'a\\ud800b'})"
            ".then(v => done(['ok', v]), e => done(['error', e]));")
        self.assertEqual(kind, "error")
        self.assertIsInstance(error, str)
        self.assertTrue(error.startswith("invalid args `value` for command `secrets_set`: "), error)
        self.assertIsNone(self.lookup("lone"))
        # The shell is still there and answers.
        self.assertEqual(inv("secrets_get", {"key": "lone"}), ("ok", None))

    def test_same_key_commands_run_in_arrival_order(self):
        # Fired without waiting: a long set followed by a delete must end deleted, every time.
        results = self.driver.execute_async(
            "const done = arguments[arguments.length - 1]; const api = window.__FW_INTERNALS__;"
            "const calls = [];"
            "for (let i = 0; i < 10; i++) {"
            "  calls.push(api.invoke('secrets_set', {key: 'order', value: 'v'.repeat(1200) + i}));"
            "  calls.push(api.invoke('secrets_delete', {key: 'order'}));"
            "}"
            "calls.push(api.invoke('secrets_get', {key: 'order'}));"
            "Promise.all(calls).then(v => done(v), e => done(['error', e]));")
        self.assertEqual(results, [None] * 21)
        self.assertEqual(self.items("order"), 0)

    def test_arguments_and_values_never_reach_the_log(self):
        self.assertEqual(self.driver.invoke("secrets_set", {"key": "logcheck-key", "value": "logcheck-value"}),
                         ("ok", None))
        self.assertEqual(self.driver.invoke("secrets_get", {"key": "logcheck-key"}), ("ok", "logcheck-value"))
        text = self.desktop.log_text()
        self.assertNotIn("logcheck-key", text)
        self.assertNotIn("logcheck-value", text)


class SecretsWithoutSecretService(unittest.TestCase):
    def setUp(self):
        from harness import BINARY
        if not BINARY:
            self.skipTest("PELLORY_BINARY is not set")
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.assertFalse(self.desktop.bus_has_name("org.freedesktop.secrets"))
        self.driver = self.desktop.webdriver()
        self.driver.switch_to("main")

    def test_every_command_answers_unavailable(self):
        unavailable = ("error", {"kind": "unavailable", "message": "No credential store is available on this system."})
        self.assertEqual(self.driver.invoke("secrets_get", {"key": "session"}), unavailable)
        self.assertEqual(self.driver.invoke("secrets_set", {"key": "session", "value": "fallback-probe-7f3a"}),
                         unavailable)
        self.assertEqual(self.driver.invoke("secrets_delete", {"key": "session"}), unavailable)
        # Nothing was written anywhere in the user's folders instead.
        found = self.desktop.run(["grep", "-rl", "--", "fallback-probe-7f3a", self.desktop.root], check=False)
        self.assertEqual(found.stdout.strip(), "")


if __name__ == "__main__":
    unittest.main()

"""Second launches as outside input: bytes that are not UTF-8, control characters, very long
links and credentials must neither stop the running instance nor reach its log in the clear."""

import concurrent.futures
import random
import re
import subprocess
import unittest

from harness import BINARY, ShellTestCase, wait_for
from test_deep_links import RECORD_EVENTS

FORWARDED = re.escape("second launch (2 args) forwarded to the running instance")

# Put wherever the log must not show it: query values, fragments, user names and passwords.
SECRET = "S3CR3T"

FUZZ_SEED = 20250611
FUZZ_LAUNCHES = 36
# Launches that start side by side: the running instance takes their hand-offs one by one.
FUZZ_AT_ONCE = 4
# One argument may hold at most 128 KiB on Linux; stay below it.
LONGEST_ARGUMENT = 120_000


def second_launch_bytes(desktop, link, timeout=30):
    """A second launch whose one argument is ``link`` exactly as bytes (no text encoding on the way)."""
    return subprocess.run([BINARY.encode(), link], env=desktop.env, capture_output=True, timeout=timeout)


def log_bytes(desktop):
    try:
        with open(desktop.log_path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


class SecondLaunchInput(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.driver = self.desktop.webdriver()
        self.driver.switch_to("main")
        self.assertIs(self.driver.execute_async(RECORD_EVENTS), True)
        self.driver.invoke("deep_link_ready")

    def received(self):
        return self.driver.execute("return window.__e2eLinks || []")

    def assert_still_serving(self, forwarded):
        """The instance that was running is still the one answering: its page takes a new link."""
        self.desktop.wait_for_log(FORWARDED, count=forwarded)
        before = len(self.received())
        probe = "pellory://settings/still-here"
        self.assertEqual(self.desktop.second_launch([probe]).returncode, 0)
        records = wait_for(lambda: self.received()[before:], what="the probe link in the running page")
        self.assertEqual(records[-1]["url"], probe)

    def test_a_link_that_is_not_utf8_is_taken_as_written_back_and_logged_redacted(self):
        second = second_launch_bytes(self.desktop, b"pellory://se\xfftings/x?code=\xffk" + SECRET.encode())
        self.assertEqual(second.returncode, 0, second.stderr)
        records = wait_for(self.received, what="the link with a bad byte in the page")
        self.assertEqual(records[0]["url"], "pellory://se%EF%BF%BDtings/x?code=%EF%BF%BDk" + SECRET)
        self.assertEqual(records[0]["route"], "/se%EF%BF%BDtings/x")
        self.assertEqual(records[0]["action"], {"kind": "other"})
        self.desktop.wait_for_log(re.escape("deep link received: pellory://se%EF%BF%BDtings/x?code=***"))
        self.assert_still_serving(forwarded=1)
        log = log_bytes(self.desktop)
        self.assertNotIn(SECRET.encode(), log)
        log.decode("utf-8")  # every line is text

    def test_seeded_fuzz_of_second_launches(self):
        rng = random.Random(FUZZ_SEED)
        launches = [fuzzed_link(rng, i) for i in range(FUZZ_LAUNCHES)]
        with concurrent.futures.ThreadPoolExecutor(FUZZ_AT_ONCE) as pool:
            done = list(pool.map(lambda link: second_launch_bytes(self.desktop, link, timeout=60), launches))
        for i, (link, second) in enumerate(zip(launches, done)):
            self.assertEqual(second.returncode, 0, f"launch {i} ({link[:80]!r}…): {second.stderr[-2000:]!r}")
        self.assert_still_serving(forwarded=FUZZ_LAUNCHES)
        log = log_bytes(self.desktop)
        self.assertNotIn(SECRET.encode(), log)
        text = log.decode("utf-8")
        # The links were handled, not skipped: every well-formed one was accepted or refused in the log.
        handled = len(re.findall(r"deep link (received|ignored)", text))
        self.assertGreaterEqual(handled, sum(1 for i in range(FUZZ_LAUNCHES) if i % 5 != 0))
        for line in text.splitlines():
            self.assertFalse(any(ord(c) < 0x20 for c in line), f"control character in the log: {line[:200]!r}")


# ---- the fuzzed links ----

# Bytes that may stand inside a query value without ending it ("&" and "#" would).
VALUE_NOISE = [bytes([b]) for b in range(1, 256) if b not in b"&#\t\n\r"]
ANY_BYTE = [bytes([b]) for b in range(1, 256)]
CONTROL = [bytes([b]) for b in list(range(1, 0x20)) + [0x7F]]
ROUTES = [b"auth/callback", b"oauth/done", b"settings/x", b"a/b//c", b"se\xfftings/\x01x"]
NAMES = [b"code", b"nonce", b"error", b"state", b"x"]


def noise(rng, alphabet, most):
    return b"".join(rng.choice(alphabet) for _ in range(rng.randint(0, most)))


def secret_value(rng):
    return noise(rng, VALUE_NOISE, 6) + SECRET.encode() + noise(rng, VALUE_NOISE, 6)


def fuzzed_link(rng, index):
    kind = index % 5
    scheme = rng.choice([b"pellory", b"PELLORY", b"PeLLory", b" pellory", b"\x01pellory"])
    if kind == 0:  # random bytes after the scheme
        return scheme + b":" + noise(rng, ANY_BYTE, 200).replace(SECRET.encode(), b"")
    link = scheme + b"://"
    if kind == 1:  # credentials in front of the host
        link += b"user" + noise(rng, CONTROL, 2) + b":" + SECRET.encode() + noise(rng, CONTROL, 2) + b"@"
    # No route after credentials would leave them without a host, which no parser takes.
    link += rng.choice(ROUTES + ([] if kind == 1 else [b""]))
    pairs = rng.randint(1, 4)
    for p in range(pairs):
        link += (b"?" if p == 0 else b"&") + rng.choice(NAMES) + b"=" + secret_value(rng)
    if kind == 2:  # very long
        link += b"&pad=" + b"v" * rng.randint(5_000, LONGEST_ARGUMENT - len(link) - 64)
    if kind == 3:  # control characters everywhere but in the separators
        link = link.replace(b"/", b"/" + rng.choice(CONTROL), 2)
    link += b"#" + noise(rng, ANY_BYTE, 8).replace(SECRET.encode(), b"") + SECRET.encode()
    return link


if __name__ == "__main__":
    unittest.main()

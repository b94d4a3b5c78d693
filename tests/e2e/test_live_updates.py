"""Live updates in the real shell: the stand-in runs its live-update broker (MQTT over secure
WebSocket, with a certificate it makes at start and writes to a file), and the test build is told
to trust that one certificate for 127.0.0.1.

Trusted, the signed-in main window connects and subscribes, no poller runs, and a change another
client makes over HTTP reaches the page through the broker's message. Not trusted (no switch, a
file that is no certificate, a missing file, another certificate), the window's connection is
refused at the handshake and the page falls back to refreshing every 30 seconds.

The stand-in records every request and what its broker saw, so both are read there.
"""

import datetime
import os
import re
import subprocess
import unittest
import urllib.parse
import uuid

import harness
from harness import build_setting, holds
from web_shell import (API_ORIGIN, BINARY, SECRET_SERVICE, Desktop, Shell, StandIn, http, requests_seen, wait_for,
                       week_loads_settled, week_requests)

EMAIL = "alex@pellory.test"
# The release interval of the poller; the quiet period below is longer than one of them.
INTERVAL = 30
BROKER_ORIGIN = build_setting("PELLORY_LIVE_BROKER_ORIGIN")
CERTIFICATE_VARIABLE = "PELLORY_TEST_BROKER_CERT_FILE"
# Any line of the shell's log, by level and text.
LOG = r"^\S+Z\[[^\]]+\]\[{level}\] {text}"


def make_certificate(folder, name):
    """A self-signed certificate for 127.0.0.1 that the broker does not serve (its key stays here)."""
    pem = os.path.join(folder, name + ".pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout", os.path.join(folder, name + ".key"),
                    "-out", pem], check=True, capture_output=True, timeout=60)
    os.remove(os.path.join(folder, name + ".key"))
    return pem


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class LiveUpdatesInShellTest(harness.ShellTestCase):
    def setUp(self):
        if not BROKER_ORIGIN:
            self.fail("this build carries no live-update broker settings (PELLORY_REALTIME_ENDPOINT was set empty)")
        broker = urllib.parse.urlsplit(BROKER_ORIGIN)
        self.assertEqual((broker.scheme, broker.hostname), ("wss", "127.0.0.1"), BROKER_ORIGIN)
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.addCleanup(harness.print_log_on_failure, self, self.desktop)
        self.files = os.path.join(self.desktop.root, "certificates")
        os.makedirs(self.files)
        self.broker_certificate = os.path.join(self.files, "broker.pem")
        self.service = StandIn(self.desktop.env, ["--broker-port", str(broker.port),
                                                  "--broker-certificate", self.broker_certificate])
        self.addCleanup(self.service.stop)
        # The service answers before its broker listens; the file is written once it does.
        wait_for(lambda: self.service._exited() or os.path.exists(self.broker_certificate),
                 what="the broker's certificate file")
        seed = http("GET", API_ORIGIN + "/__test/seed")
        self.alex, self.today, self.personal = seed["users"]["alex"]["id"], seed["today"], seed["calendars"]["personal"]
        session = http("POST", API_ORIGIN + "/__test/session", {"email": EMAIL}, {"content-type": "application/json"})
        store = ["secret-tool", "store", "--label=Pellory session", "service", SECRET_SERVICE, "account", "session"]
        subprocess.run(store, input=session["token"].encode(), env=self.desktop.env, timeout=10, check=True)
        # Another client of the same user: the changes the window did not make.
        self.elsewhere = http("POST", API_ORIGIN + "/__test/session", {"email": EMAIL},
                              {"content-type": "application/json"})["token"]
        self.shell = None

    # ---- what the stand-in saw ----

    def last_seq(self):
        requests = requests_seen()
        return requests[-1]["seq"] if requests else 0

    def token_requests(self, since=0):
        return sum(1 for r in requests_seen(since) if r["path"] == "/realtime/token")

    def live(self):
        return http("GET", API_ORIGIN + "/__test/live")

    # ---- the shell and its page ----

    def start_shell(self, certificate):
        if self.shell:
            self.shell.stop()
        if certificate is None:
            self.desktop.env.pop(CERTIFICATE_VARIABLE, None)
        else:
            self.desktop.env[CERTIFICATE_VARIABLE] = certificate
        started = self.last_seq()
        self.shell = Shell(self.desktop)
        self.addCleanup(self.shell.stop)
        wait_for(lambda: week_requests(started) > 0, what="the first week loaded")
        return started

    def page_shows(self, title):
        return self.shell.execute("return document.body ? document.body.innerText.includes(arguments[0]) : false",
                                  title)

    def create_elsewhere(self, title):
        """An all-day event today, made over HTTP by the other client; the last request's number after it."""
        tomorrow = (datetime.date.fromisoformat(self.today) + datetime.timedelta(days=1)).isoformat()
        draft = {"title": title, "start": {"date": self.today}, "end": {"date": tomorrow}}
        created = http("POST", API_ORIGIN + "/api/trpc/write.create",
                       {"principalId": self.alex, "clientRequestId": str(uuid.uuid4()), "calendarId": self.personal,
                        "draft": draft},
                       {"content-type": "application/json", "authorization": f"Bearer {self.elsewhere}"})
        self.assertEqual(created["result"]["data"]["kind"], "applied", created)
        return self.last_seq()

    # ---- the tests ----

    def test_a_change_made_elsewhere_arrives_by_a_live_message_while_no_poller_runs(self):
        self.start_shell(self.broker_certificate)
        self.desktop.wait_for_log(LOG.format(level="INFO", text=re.escape(
            f"trusting the certificate in {self.broker_certificate} (SHA-256 ") + r"[0-9a-f]{64}\) for 127\.0\.0\.1$"))

        def subscribed():
            connections = self.live()["connections"]
            return connections if any(c["subscriptions"] for c in connections) else None

        connections = wait_for(subscribed, what="the main window subscribed at the broker")
        # One client, the main window's, on its own user's topic (the quick-add window never connects).
        self.assertEqual(len(connections), 1, connections)
        self.assertEqual(connections[0]["userId"], self.alex)
        self.assertEqual(connections[0]["subscriptions"], [f"pellory/dev/user/{self.alex}"])
        self.assertEqual([a["reasonCode"] for a in self.live()["attempts"]], [0], "the first attempt connected")

        wait_for(week_loads_settled, what="the first loads (the week and its neighbours) to end")
        # While the connection holds, nothing refreshes by time.
        quiet = week_requests()
        holds(lambda: week_requests() == quiet, INTERVAL + 5, "no week request while connected")

        title = f"Changed elsewhere {uuid.uuid4().hex[:8]}"
        after = self.create_elsewhere(title)
        # Well within one interval; and no poller runs, so only the message can have caused the refetch.
        wait_for(lambda: self.page_shows(title), timeout=INTERVAL * 2 / 3, what="the change in the page")
        refetched = [r for r in requests_seen(after) if "events.week" in r.get("procedures", [])]
        self.assertTrue(refetched, "the page asked for the changed week after the change")
        self.assertEqual(len(self.live()["connections"]), 1, "still connected")

    def test_without_the_trust_switch_the_page_falls_back_to_polling(self):
        started = self.start_shell(None)
        # Every attempt gets a token and is refused at the handshake; three failures start the poller.
        wait_for(lambda: self.token_requests(started) >= 3 and self.live()["tlsFailures"] > 0,
                 what="three connection attempts, refused at the handshake")
        live = self.live()
        self.assertEqual(live["connections"], [])
        self.assertEqual(live["attempts"], [], "no attempt got past the handshake")
        self.assertNotRegex(self.desktop.log_text(), r"trusting|not trusting")

        wait_for(week_loads_settled, what="the first loads (the week and its neighbours) to end")
        title = f"Polled in {uuid.uuid4().hex[:8]}"
        after = self.create_elsewhere(title)
        # No message can bring it: the poller's next tick does, within one interval and the backoff.
        wait_for(lambda: self.page_shows(title), timeout=INTERVAL * 2 + 10, what="the poller to bring the change")
        shown = self.last_seq()
        self.assertGreater(week_requests(after), 0)
        wait_for(lambda: week_requests(shown) > 0, timeout=INTERVAL * 2, what="the next 30-second refresh")
        self.assertEqual(self.live()["connections"], [])

    def test_a_file_that_is_not_the_brokers_certificate_trusts_nothing_and_the_page_polls(self):
        other = make_certificate(self.files, "other")
        garbage = os.path.join(self.files, "garbage.pem")
        with open(garbage, "wb") as f:
            f.write(b"\x00\xff\xfe-----BEGIN CERTIFICATE-----\n\xc3\x28\x80garbage\x00\n-----END CERTIFICATE-----\n")
        missing = os.path.join(self.files, "missing.pem")
        not_utf8 = os.fsdecode(os.path.join(os.fsencode(self.files), b"caf\xe9-\xff.pem"))
        cases = [
            ("garbage bytes", garbage, "ERROR", re.escape(f"not trusting any certificate for 127.0.0.1: {garbage} ")
             + r"is not a PEM text \(it holds NUL bytes\)$"),
            ("a missing file", missing, "ERROR", re.escape(
                f"not trusting any certificate for 127.0.0.1: there is no file {missing}") + "$"),
            ("a path that is not UTF-8", not_utf8, "ERROR", re.escape(
                "not trusting any certificate for 127.0.0.1: there is no file ")),
            ("another certificate", other, "INFO", re.escape(f"trusting the certificate in {other} (SHA-256 ")),
        ]
        for what, path, level, message in cases:
            with self.subTest(what):
                refused_before = self.live()["tlsFailures"]
                lines_before = len(self.desktop.log_text().splitlines())
                started = self.start_shell(path)
                pattern = re.compile(LOG.format(level=level, text=message))
                wait_for(lambda: any(pattern.search(line) for line in self.desktop.log_text().splitlines()[lines_before:]),
                         what=f"the log line {pattern.pattern!r}")
                wait_for(lambda: self.token_requests(started) >= 3 and self.live()["tlsFailures"] > refused_before,
                         what="three connection attempts, refused at the handshake")
                live = self.live()
                self.assertEqual(live["connections"], [])
                self.assertEqual(live["attempts"], [])
                self.assertTrue(self.shell.execute("return !!document.querySelector('[data-pane=\"current\"]')"),
                                "the page still shows the week")


if __name__ == "__main__":
    unittest.main()

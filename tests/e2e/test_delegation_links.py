"""Delegation links in the real shell, signed in as Alex against the stand-in: an invitation's
desktop link from the mailbox, a link to a proposal in the inbox and the activity log's export.
Links arrive by second launches, clicks go through WebDriver as real pointer events and keys go
through the X server to the window that has the keyboard focus; every outcome is read back from
the stand-in, the URL opener or the shell's log.
"""

import datetime
import os
import re
import unittest
import urllib.parse
import urllib.request

from test_deep_link_input import log_bytes, second_launch_bytes
from web_shell import API_ORIGIN, BINARY, SignedInShellTest, http, trpc, wait_for

JORDAN = "jordan@pellory.test"
VENDOR_CALL = "Vendor call – Fabrikam"
# Put wherever the log must not show it.
SECRET = "S3CR3T"
JSON = {"content-type": "application/json"}
INBOX_OPEN = "return !!document.querySelector('[role=dialog][aria-label=\"Inbox\"]')"


def mutate(procedure, token, payload):
    """A mutation at the stand-in's API with a session token; its result's data."""
    return http("POST", f"{API_ORIGIN}/api/trpc/{procedure}", payload,
                {**JSON, "authorization": f"Bearer {token}"})["result"]["data"]


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class DelegationLinksInShellTest(SignedInShellTest):
    def setUp(self):
        super().setUp()
        wait_for(lambda: self.shell.execute("return !!document.querySelector('[data-testid=app-header]')"),
                 what="the main window's app")
        self.main = self.desktop.window_id("Pellory", visible_only=True)

    def path(self):
        return self.shell.execute("return location.pathname + location.search")

    def has_keyboard(self, window):
        focused = self.desktop.xdotool("getwindowfocus", check=False).strip()
        return focused.isdigit() and int(focused) == window

    def move_keyboard_to_quick_add(self):
        """Takes the keyboard away from main, as another window in front of it would."""
        self.desktop.xdotool("key", "ctrl+space")
        wait_for(lambda: any(self.has_keyboard(w) for w in self.desktop.window_ids(name="^Quick Add$")),
                 what="the X keyboard focus on the quick-add window")

    def launch(self, link):
        second = self.desktop.launch(link) if isinstance(link, str) else second_launch_bytes(self.desktop, link, timeout=60)
        self.assertEqual(second.returncode, 0, second.stderr)

    def key(self, keys):
        self.desktop.xdotool("key", keys)

    def highlighted_card(self, proposal_id):
        return self.shell.execute("""
            const card = document.querySelector(`article[data-proposal-id='${arguments[0]}']`);
            if (!card || !card.hasAttribute('data-highlighted')) return false;
            const r = card.getBoundingClientRect();
            return r.height > 0 && r.top >= 0 && r.top < window.innerHeight;""", proposal_id)

    def proposal(self, proposal_id):
        return trpc("proposals.get", self.token, {"proposalId": proposal_id})["proposal"]

    # ---- invitations ----

    def test_the_mailed_desktop_link_opens_the_invitation_in_front_and_accepting_it_is_stored(self):
        jordan = http("POST", API_ORIGIN + "/__test/session", {"email": JORDAN}, JSON)
        invited = mutate("delegations.invite", jordan["token"],
                         {"email": self.EMAIL, "preset": "scheduler", "mode": "propose"})
        mail = http("GET", f"{API_ORIGIN}/__test/mail?to={urllib.parse.quote(self.EMAIL)}")["mail"]
        link = mail[-1]["desktopUrl"]
        token = urllib.parse.parse_qs(urllib.parse.urlsplit(link).fragment)["token"][0]
        self.assertEqual(link, f"pellory://invite#token={token}")

        self.move_keyboard_to_quick_add()
        self.launch(link)
        wait_for(lambda: self.has_keyboard(self.main), what="main in front with the X keyboard focus")
        wait_for(lambda: self.path() == "/invite", what="main on the invitation page")
        wait_for(lambda: self.shell.click_element(xpath="//button[normalize-space(.)='Accept invitation']"),
                 what="the Accept invitation button")
        wait_for(lambda: f"p={jordan['userId']}" in self.path(), what="main on Jordan's week")
        listed = trpc("delegations.list", self.token, None)["asDelegate"]
        accepted = next(v["delegation"] for v in listed if v["delegation"]["id"] == invited["id"])
        self.assertEqual((accepted["status"], accepted["delegateUserId"]), ("active", self.alex))

        # Only the page's address reached the log, never the token in the fragment.
        received = [m for (_, _, m) in self.desktop.log_records() if m.startswith("deep link received")]
        self.assertEqual(received, ["deep link received: pellory://invite"])
        self.assertNotIn(token, self.desktop.log_text())

        # Keys pressed into main reach the page's shortcuts: Alt+digits switch, Ctrl+I opens the inbox.
        owners = [p["userId"] for p in trpc("auth.me", self.token, None)["principals"] if p["kind"] == "delegate"]
        self.assertIn(jordan["userId"], owners)
        self.key("alt+1")
        wait_for(lambda: "p=" not in self.path(), what="Alt+1 to show Alex's own calendars")
        self.key("alt+2")
        wait_for(lambda: f"p={owners[0]}" in self.path(), what="Alt+2 to show the first owner's calendars")
        self.assertFalse(self.shell.execute(INBOX_OPEN))
        self.key("ctrl+i")
        wait_for(lambda: self.shell.execute(INBOX_OPEN), what="Ctrl+I to open the inbox")

    # ---- the inbox and the activity log ----

    def in_alexs_days(self, title):
        now = datetime.datetime.now(datetime.timezone.utc)
        week = trpc("events.week", self.token, {"principalId": self.alex,
                                               "from": (now - datetime.timedelta(days=1)).strftime("%Y-%m-%dT%H:%M:%S.000Z"),
                                               "to": (now + datetime.timedelta(days=7)).strftime("%Y-%m-%dT%H:%M:%S.000Z")})
        return next((v for v in week if v.get("title") == title), None)

    def pending_vendor_call(self):
        page = trpc("proposals.list", self.token, {"principalId": self.alex, "states": ["pending"]})
        return next(v["proposal"]["id"] for v in page["items"] if v["proposal"]["payload"].get("title") == VENDOR_CALL)

    def test_a_proposal_link_opens_its_card_highlighted_and_approving_it_stores_the_event(self):
        proposal_id = self.pending_vendor_call()
        self.move_keyboard_to_quick_add()
        self.launch(f"pellory://inbox/{proposal_id}")
        wait_for(lambda: self.has_keyboard(self.main), what="main in front with the X keyboard focus")
        wait_for(lambda: self.path() == f"/inbox/{proposal_id}", what="main on the proposal's inbox page")
        wait_for(lambda: self.highlighted_card(proposal_id), what="the proposal's card highlighted in view")
        wait_for(lambda: self.shell.click_element(
            xpath=f"//article[@data-proposal-id='{proposal_id}']//button[normalize-space(.)='Approve']"),
            what="the card's Approve button")
        decided = wait_for(lambda: (lambda p: p if p["state"] != "pending" else None)(self.proposal(proposal_id)),
                           what="the stand-in to decide the proposal")
        self.assertEqual((decided["state"], decided["decidedByUserId"]), ("applied", self.alex))
        stored = wait_for(lambda: self.in_alexs_days(VENDOR_CALL), what="the approved event in Alex's calendar")
        self.assertEqual(stored["calendarId"], self.seed["calendars"]["work"])

    def test_export_csv_hands_the_stand_ins_address_to_the_opener_and_main_stays_on_the_log(self):
        self.launch("pellory://audit")
        wait_for(lambda: self.path() == "/audit", what="main on the activity log")
        wait_for(lambda: self.shell.click_element(xpath="//button[normalize-space(.)='Export CSV']"),
                 what="the Export CSV button")
        opened = wait_for(self.desktop.opened_urls, what="an address at the URL opener")
        self.assertEqual(len(opened), 1, opened)
        self.assertTrue(opened[0].startswith(API_ORIGIN + "/audit/export/"), opened[0])
        # What the browser would fetch there: the log as CSV.
        with urllib.request.urlopen(opened[0], timeout=10) as download:
            self.assertTrue(download.headers["content-type"].startswith("text/csv"), download.headers["content-type"])
            self.assertTrue(download.read().decode().startswith("seq,at,action,"))
        wait_for(lambda: "Activity log exported" in self.shell.text(), what="the exported toast")
        self.assertEqual(self.shell.execute("return location.pathname"), "/audit")
        # The address is a bearer link: it stays out of the log.
        self.assertNotIn(urllib.parse.urlsplit(opened[0]).path.rsplit("/", 1)[-1], self.desktop.log_text())

    # ---- bad bytes ----

    def test_links_with_bad_bytes_in_the_token_or_id_leave_the_instance_up_and_log_no_secret(self):
        # Invitation and inbox links take turns, so each one lands on a freshly opened page.
        cases = [
            ("a token that is not UTF-8", b"pellory://invite#token=\xff\xfe" + SECRET.encode() + b"\xc3"),
            ("an id that is not UTF-8", b"pellory://inbox/\xff\xc0\xaf-id?token=" + SECRET.encode() + b"#" + SECRET.encode()),
            ("control bytes in the token", b"pellory://invite#token=a\x01\x1b[2J" + SECRET.encode() + b"\x7f\n"),
            ("control bytes in the id", b"pellory://inbox/\x01\x08x\x1b\x7f?k=" + SECRET.encode() + b"#\x02" + SECRET.encode()),
        ]
        forwarded = re.compile(r"second launch \(2 args\) forwarded to the running instance")
        taken = re.compile(r"deep link (received|ignored)")

        def count(pattern):
            return len([m for (_, _, m) in self.desktop.log_records() if pattern.search(m)])

        helping = len(trpc("delegations.list", self.token, None)["asDelegate"])
        for number, (name, link) in enumerate(cases, start=1):
            with self.subTest(name):
                self.launch(link)
                wait_for(lambda: count(forwarded) >= number and count(taken) >= number,
                         what=f"the running instance to take link {number}")
                if link.startswith(b"pellory://invite"):
                    # The page takes the token as it came and the service refuses it.
                    wait_for(lambda: self.path() == "/invite" and self.shell.click_element(
                        xpath="//button[normalize-space(.)='Accept invitation']"), what="the Accept invitation button")
                    wait_for(lambda: "This invitation is no longer valid. Ask for a new one." in self.shell.text(),
                             what="the invalid-invitation message")
                else:
                    wait_for(lambda: "That proposal isn't available anymore." in self.shell.text(),
                             what="the unavailable-proposal message")
        self.assertEqual(len(trpc("delegations.list", self.token, None)["asDelegate"]), helping)
        # The same instance still answers: a good link after them opens its card.
        proposal_id = self.pending_vendor_call()
        self.launch(f"pellory://inbox/{proposal_id}")
        wait_for(lambda: self.highlighted_card(proposal_id), what="a good link's card after the bad ones")
        log = log_bytes(self.desktop)
        self.assertNotIn(SECRET.encode(), log)
        for line in log.decode("utf-8").splitlines():
            self.assertFalse(any(ord(c) < 0x20 for c in line), f"control character in the log: {line[:200]!r}")


if __name__ == "__main__":
    unittest.main()

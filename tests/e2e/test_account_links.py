"""Provider connections in the real shell, against the stand-in.

The test plays the system browser: it takes the address the shell handed to the recording URL
opener, answers the stand-in's consent page over HTTP (following no redirect blindly) and
launches the pellory://oauth/done link it answered with as a second instance. Outcomes are read
back from the page, the log and the stand-in; forged links and links with bad bytes change nothing.
"""

import html.parser
import json
import os
import re
import secrets
import subprocess
import unittest
import urllib.error
import urllib.parse
import urllib.request

from harness import holds
from test_deep_link_input import log_bytes
from web_shell import API_ORIGIN, BINARY, NoRedirect, SignedInShellTest, requests_seen, trpc, wait_for

APP_HEADER = "return !!document.querySelector('[data-testid=app-header]')"

# Every text that appears in the page from the call on, so a toast that leaves again is not missed.
RECORD_SHOWN = """
    window.__shownTexts = [];
    new MutationObserver((changes) => { for (const c of changes) for (const n of c.addedNodes)
      window.__shownTexts.push(n.textContent || ''); }).observe(document.body, { childList: true, subtree: true });
    return true;"""


class FormInputs(html.parser.HTMLParser):
    """The named inputs of a page's form, as a browser would send them."""

    def __init__(self):
        super().__init__()
        self.fields = {}
        self.action = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "form":
            self.action = a.get("action")
        elif tag == "input" and a.get("name"):
            self.fields[a["name"]] = a.get("value") or ""


def answer_consent(address, decision="allow"):
    """Loads the stand-in's consent page and submits it; answers the address it redirects to."""
    with urllib.request.urlopen(address, timeout=10) as page:
        assert page.status == 200, page.status
        form = FormInputs()
        form.feed(page.read().decode())
    assert form.action, "the consent page has no form"
    body = urllib.parse.urlencode({**form.fields, "decision": decision}).encode()
    request = urllib.request.Request(urllib.parse.urljoin(address, form.action), data=body, method="POST",
                                     headers={"content-type": "application/x-www-form-urlencoded"})
    try:
        urllib.request.build_opener(NoRedirect).open(request, timeout=10)
    except urllib.error.HTTPError as answer:
        assert answer.code in (302, 303), answer.code
        return answer.headers["location"]
    raise AssertionError("the consent form did not redirect")


class AccountShellTest(SignedInShellTest):
    # A new user's first minutes get a fresh address; the others are Alex's seeded account.
    NEW_USER = False

    def setUp(self):
        if self.NEW_USER:
            self.EMAIL = f"robin.{secrets.token_hex(4)}@pellory.test"
        super().setUp()
        if self.NEW_USER:
            wait_for(lambda: self.shell.execute("return location.pathname") == "/onboarding", what="the onboarding page")
        else:
            wait_for(lambda: self.shell.execute(APP_HEADER), what="the main window's app")

    # ---- the page ----

    def path(self):
        return self.shell.execute("return location.pathname + location.search")

    def go(self, link, path):
        """Opens an address of the app the way the desktop does: a pellory link as a second launch."""
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.path() == path, what=f"the page at {path}")

    def record_shown(self):
        self.assertIs(self.shell.execute(RECORD_SHOWN), True)

    def shown(self, text):
        return any(text in t for t in self.shell.execute("return window.__shownTexts"))

    def click(self, xpath, what):
        wait_for(lambda: self.shell.click_element(xpath=xpath), what=what)

    def next_opened(self, before, what):
        return wait_for(lambda: self.desktop.opened_urls()[before:], what=what)[0]

    # ---- the stand-in ----

    def last_request(self):
        return max((r["seq"] for r in requests_seen(0)), default=0)

    def list_read_after(self, seq):
        """Waits until the page has read the connections list from the stand-in after request ``seq``."""
        wait_for(lambda: any("connections.list" in r["procedures"] and r["status"] == 200 for r in requests_seen(seq)),
                 what="the page to read the connections list again")

    def no_outcome_shown(self, seq):
        """After the page has checked the list, no outcome appears: neither toast nor step."""
        self.list_read_after(seq)
        outcome = re.compile(r"\b(Google|Microsoft|Zoho|The account) (connected|wasn't connected)|Pick calendars and colours")
        try:
            holds(lambda: not any(outcome.search(t) for t in self.shell.execute("return window.__shownTexts")), 1.5,
                  what="no connection outcome shown")
        except AssertionError as error:
            raise AssertionError(f"{error}: {self.shell.execute('return window.__shownTexts')!r}") from None

    def connections(self, token=None):
        return trpc("connections.list", token or self.token, None)


def done_link_query(link):
    return dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(link).query))


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class ConnectFromOnboardingTest(AccountShellTest):
    NEW_USER = True

    def start_google(self):
        self.go("pellory://onboarding?step=connect", "/onboarding?step=connect")
        wait_for(lambda: "Connect your calendars" in self.shell.text(), what="the connect step")
        before = len(self.desktop.opened_urls())
        self.click("//*[@data-testid='connect-google']//a[normalize-space(.)='Connect Google']", "the Connect Google button")
        address = self.next_opened(before, "the consent page handed to the URL opener")
        self.assertTrue(address.startswith(API_ORIGIN + "/oauth/google/consent?state="), address)
        return address

    def main_has_keyboard(self):
        focused = self.desktop.xdotool("getwindowfocus", check=False).strip()
        return focused.isdigit() and int(focused) in self.desktop.window_ids(name="^Pellory$")

    def quick_add_in_front(self):
        """Another window of the app takes the keyboard, so the link has to bring main forward."""
        self.desktop.xdotool("key", "ctrl+space")
        try:
            wait_for(lambda: not self.main_has_keyboard() and self.desktop.window_ids(name="^Quick Add$"),
                     what="the quick-add window in front of main")
        except AssertionError as missed:
            focused = self.desktop.xdotool("getwindowfocus", check=False).strip()
            raise AssertionError(f"{missed}: quick add shown {bool(self.desktop.window_ids(name='^Quick Add$'))}, "
                                 f"main has the keyboard {self.main_has_keyboard()}, the keyboard's window {focused} "
                                 f"({self.desktop.xprop(int(focused), 'WM_NAME') if focused.isdigit() else '-'})") from None

    def test_connect_google_returns_through_the_link_to_the_calendars_step(self):
        address = self.start_google()
        state = done_link_query(address)["state"]
        link = answer_consent(address)
        self.assertTrue(link.startswith("pellory://oauth/done?"), link)
        self.assertEqual(done_link_query(link), {"nonce": state, "provider": "google"})
        [connection] = self.connections()
        self.assertEqual((connection["provider"], connection["status"]), ("google", "active"))

        self.quick_add_in_front()
        self.record_shown()
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(self.main_has_keyboard, what="main brought forward with the keyboard")
        wait_for(lambda: self.path() == f"/onboarding?step=calendars&connection={connection['id']}",
                 what="the calendars step of the new connection")
        wait_for(lambda: "Pick calendars and colours" in self.shell.text(), what="the calendars step's heading")
        wait_for(lambda: self.shell.execute("return !!document.querySelector(arguments[0])",
                                            f"[data-testid='calendar-group-{connection['id']}']"),
                 what="the new connection's calendars")
        self.assertTrue(self.shown("Google connected"))

        # The link reached the log with its values hidden, and nowhere in the clear.
        self.desktop.wait_for_log(re.escape("deep link received: pellory://oauth/done?nonce=***&provider=***"))
        self.assertNotIn(state.encode(), log_bytes(self.desktop))

    def test_a_forged_success_link_changes_nothing(self):
        address = self.start_google()
        forged = "pellory://oauth/done?" + urllib.parse.urlencode({"nonce": secrets.token_urlsafe(24), "provider": "google"})
        self.record_shown()
        seq = self.last_request()
        self.assertEqual(self.desktop.launch(forged).returncode, 0)
        # Shown only as the connections section with its list: no toast, no onboarding step.
        wait_for(lambda: self.path() == "/settings/connections", what="the connections section")
        wait_for(lambda: self.shell.execute("return !!document.getElementById('settings-heading')"), what="the settings page")
        self.no_outcome_shown(seq)
        self.assertEqual(self.connections(), [])
        # The connect that was really started still finishes as it would have: on its calendars step.
        link = answer_consent(address)
        [connection] = self.connections()
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.path() == f"/onboarding?step=calendars&connection={connection['id']}",
                 what="the calendars step of the real connection after the forged link")
        self.assertTrue(self.shown("Google connected"))


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class ConnectionLinksTest(AccountShellTest):
    def zoho(self):
        return next(c for c in self.connections() if c["provider"] == "zoho")

    def test_reconnect_zoho_leaves_the_seeded_connection_active(self):
        before = self.zoho()
        self.assertEqual(before["status"], "needs_reauth")
        self.go("pellory://settings/connections", "/settings/connections")
        opened = len(self.desktop.opened_urls())
        self.click(f"//*[@data-testid='connection-{before['id']}']//a[normalize-space(.)='Reconnect Zoho']",
                   "the Reconnect Zoho button")
        address = self.next_opened(opened, "the consent page of the reconnect handed to the URL opener")
        self.assertTrue(address.startswith(API_ORIGIN + "/oauth/zoho/consent?state="), address)
        link = answer_consent(address)
        self.assertEqual(done_link_query(link), {"nonce": done_link_query(address)["state"], "provider": "zoho"})
        self.record_shown()
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.shown("Zoho connected"), what="the Zoho connected toast")
        after = self.zoho()
        self.assertEqual((after["id"], after["status"], after["lastError"]), (before["id"], "active", None))
        wait_for(lambda: self.shell.execute("""
            const row = document.querySelector(`[data-testid='connection-${arguments[0]}']`);
            return !!row && !row.textContent.includes('Reconnect Zoho');""", before["id"]), what="the row without Reconnect")

    def test_a_signed_out_browser_link_shows_the_notice_whose_sign_in_opens_the_desktop_sign_in(self):
        # The link the stand-in sends a browser that is not signed in to it.
        request = urllib.request.Request(API_ORIGIN + "/oauth/google/start?client=desktop")
        with self.assertRaises(urllib.error.HTTPError) as answer:
            urllib.request.build_opener(NoRedirect).open(request, timeout=10)
        link = answer.exception.headers["location"]
        self.assertEqual(done_link_query(link), {"error": "signin_required", "provider": "google"})
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.path() == "/settings/connections", what="the connections section")
        wait_for(lambda: "Sign in again to connect Google" in self.shell.text(), what="the sign-in-again notice")
        self.assertIn("Google wasn't connected: the sign-in window wasn't signed in to Pellory any more.", self.shell.text())
        opened = len(self.desktop.opened_urls())
        self.click("//*[@role='alert']//button[normalize-space(.)='Sign in']", "the notice's Sign in button")
        address = self.next_opened(opened, "the desktop sign-in handed to the URL opener")
        self.assertTrue(address.startswith(API_ORIGIN + "/api/auth/desktop/login?state="), address)
        record = json.loads(self.desktop.secret("sign-in"))
        self.assertEqual(record["state"], done_link_query(address)["state"])
        self.assertEqual(record["next"], "/settings/connections")

    def test_done_links_with_bad_bytes_leave_the_instance_up_and_change_nothing(self):
        self.go("pellory://settings/connections", "/settings/connections")
        wait_for(lambda: "Reconnect Zoho" in self.shell.text(), what="the connections section")
        before = self.connections()
        nonce = secrets.token_urlsafe(24).encode()
        refused = [  # the shell takes none of these
            b"pellory://oauth/done?nonce=" + nonce[:8] + b"\xff\xfe" + nonce[8:] + b"&provider=google",
            b"pellory://oauth/done?nonce=" + nonce + b"%00&provider=google",
            b"pellory://oauth/done?nonce=" + nonce + b"\x01\x1b[2J&provider=google",
            b"pellory://oauth/done?nonce=" + b"n" * 513 + b"&provider=google",
            b"pellory://oauth/done?error=" + b"\xc0\xaf" + b"&provider=zoho",
            b"pellory://oauth/done?error=%ff%fe%01&provider=zoho",
            b"pellory://oauth/done?nonce=" + nonce + b"&provider=google&pad=" + b"p" * 5000,
        ]
        reaching = [  # well-formed for the shell, nonsense to the page
            b"pellory://oauth/done?nonce=" + nonce + b"&provider=go\xffogle\x7f",
            b"pellory://oauth/done?nonce=" + nonce + b"&provider=%E2%80%AE%00" + b"z" * 400,
            b"pellory://oauth/done?error=server_error&provider=%ff%fe%01\xff",
        ]
        self.record_shown()
        for i, link in enumerate(refused):
            done = subprocess.run([BINARY.encode(), link], env=self.desktop.env, capture_output=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr[-2000:])
            self.desktop.wait_for_log(r"\[WARN\] deep link ignored", count=i + 1)
        self.assertNotIn(b"deep link received: pellory://oauth", log_bytes(self.desktop))
        for i, link in enumerate(reaching):
            seq = self.last_request()
            done = subprocess.run([BINARY.encode(), link], env=self.desktop.env, capture_output=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr[-2000:])
            self.desktop.wait_for_log(r"deep link received: pellory://oauth/done\?", count=i + 1)
            if b"nonce=" in link:
                self.no_outcome_shown(seq)
        # The error one is told as a failure of an unnamed account, its bytes shown as nothing but text.
        wait_for(lambda: self.shown("The account wasn't connected"), what="the unnamed account's failure toast")
        self.assertEqual(self.connections(), before)
        # Still the running instance, still on the section, still taking links.
        self.go("pellory://settings/calendars", "/settings/calendars")
        log = log_bytes(self.desktop)
        self.assertNotIn(nonce, log)
        for line in log.decode("utf-8").splitlines():
            self.assertFalse(any(ord(c) < 0x20 for c in line), f"control character in the log: {line[:200]!r}")


if __name__ == "__main__":
    unittest.main()

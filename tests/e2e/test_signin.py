"""Desktop sign-in end to end: the system browser, the pellory callback link, the keyring.

The test plays the browser: it reads the address the shell handed to the URL opener, submits
the stand-in's sign-in form and takes the pellory://auth/callback link from its redirect, then
launches that link as a second instance, as the desktop would.
"""

import json
import os
import urllib.error
import urllib.parse
import urllib.request
import unittest

from web_shell import API_ORIGIN, BINARY, Desktop, NoRedirect, Shell, StandIn, http, wait_for

EMAIL = "alex@pellory.test"


def follow_sign_in_page(address):
    """Submits the service's desktop sign-in form; answers the pellory link it redirects to."""
    with urllib.request.urlopen(address, timeout=10) as page:
        assert page.status == 200
    query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(address).query))
    form = urllib.parse.urlencode({**query, "email": EMAIL}).encode()
    opener = urllib.request.build_opener(NoRedirect)
    request = urllib.request.Request(address.split("?")[0], data=form, method="POST",
                                     headers={"content-type": "application/x-www-form-urlencoded"})
    try:
        opener.open(request, timeout=10)
    except urllib.error.HTTPError as answer:
        assert answer.code == 303, answer.code
        return answer.headers["location"]
    raise AssertionError("the sign-in form did not redirect")


def me_status(token):
    request = urllib.request.Request(API_ORIGIN + "/api/trpc/auth.me", headers={"authorization": f"Bearer {token}"})
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status
    except urllib.error.HTTPError as answer:
        return answer.code


SIGN_IN_BUTTON = "Sign in with your browser"


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class DesktopSignInTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.service = StandIn(self.desktop.env)
        self.addCleanup(lambda: self.service.stop())

    def start_shell(self):
        shell = Shell(self.desktop)
        self.addCleanup(shell.stop)
        return shell

    def start_sign_in(self, shell, opened_before):
        wait_for(lambda: shell.click_button(SIGN_IN_BUTTON), what="the sign-in button")
        urls = wait_for(lambda: len(self.desktop.opened_urls()) > opened_before and self.desktop.opened_urls(),
                        what="the browser to be asked to open the sign-in page")
        return urls[-1]

    def signed_in(self, shell):
        return shell.execute("return !!document.querySelector('[data-testid=app-header]')")

    def test_sign_in_forged_callback_and_restart(self):
        shell = self.start_shell()
        wait_for(lambda: SIGN_IN_BUTTON in shell.text(), what="the signed-out page")
        self.assertIn("Sign in to Pellory", shell.text())

        # A callback whose state is not the one this app sent is refused and uses up the record.
        first = self.start_sign_in(shell, 0)
        self.assertTrue(first.startswith(API_ORIGIN + "/api/auth/desktop/login?state="), first)
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(first).query))
        self.assertEqual(query["code_challenge_method"], "S256")
        record = json.loads(self.desktop.secret("sign-in"))
        self.assertEqual(record["state"], query["state"])
        forged_link = follow_sign_in_page(first).replace(query["state"], "0b5c3c39-6a0e-4c4e-9a57-3a1d2a1f0000")
        # The refusal is a toast that leaves after a few seconds; on a loaded machine a poll of
        # the page can miss it, so the page keeps every text that appears from here on.
        shell.execute("""
            window.__shownTexts = [];
            new MutationObserver((changes) => { for (const c of changes) for (const n of c.addedNodes)
              window.__shownTexts.push(n.textContent || ''); }).observe(document.body, { childList: true, subtree: true });""")
        self.assertEqual(self.desktop.launch(forged_link).returncode, 0)
        refusal = "That sign-in was not started from this app. Try again."
        try:
            wait_for(lambda: any(refusal in t for t in shell.execute("return window.__shownTexts")), what="the refusal")
        except AssertionError as error:
            raise AssertionError(f"{error}; the page shows {shell.text()!r}\n"
                                 f"--- log:\n{self.desktop.log_text()[-3000:]}") from None
        self.assertIsNone(self.desktop.secret("session"))
        self.assertIsNone(self.desktop.secret("sign-in"))
        self.assertFalse(self.signed_in(shell))

        # The real road: page → browser → pellory link → second instance → signed in.
        token = self.sign_in(shell, 1)
        storage = shell.execute("return JSON.stringify(Object.assign({}, localStorage)) + JSON.stringify(Object.assign({}, sessionStorage))")
        self.assertNotIn(token, storage)
        self.assertNotIn(token, self.desktop.log_text())

        # The cache comes back after a restart, with the service not answering at all.
        wait_for(lambda: shell.execute_async("""
            const done = arguments[arguments.length - 1];
            const open = indexedDB.open('pellory-cache');
            open.onsuccess = () => { const tx = open.result.transaction('queries').objectStore('queries').get('query-cache');
              tx.onsuccess = () => done(typeof tx.result === 'string' && tx.result.includes(arguments[0])); tx.onerror = () => done(false); };
            open.onerror = () => done(false);""", EMAIL), what="the saved cache")
        shell.stop()
        self.service.stop()
        shell = self.start_shell()
        wait_for(lambda: self.signed_in(shell), what="the restored session")
        self.assertEqual(self.desktop.secret("session"), token)

    def sign_in(self, shell, opened_before):
        address = self.start_sign_in(shell, opened_before)
        link = follow_sign_in_page(address)
        self.assertTrue(link.startswith("pellory://auth/callback?code="), link)
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.signed_in(shell), what="the signed-in app shell")
        token = self.desktop.secret("session")
        self.assertTrue(token)
        self.assertIsNone(self.desktop.secret("sign-in"))
        self.assertEqual(me_status(token), 200)
        return token


if __name__ == "__main__":
    unittest.main()

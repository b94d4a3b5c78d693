"""Account settings in the real shell, against the stand-in: signing out empties the keyring, the
service's session and the cache on this device; the data export's address goes to the system
browser (the recording URL opener) and fetches the zip; the deletion dialog's sign-in again goes
through the desktop sign-in and back to the dialog; About, the push card and the listed quick-add
keys show what the shell is, and the keys really toggle quick add in the X server.
"""

import io
import json
import os
import unittest
import urllib.parse
import urllib.request
import zipfile

from test_account_links import AccountShellTest
from test_deep_link_input import log_bytes
from test_signin import follow_sign_in_page, me_status
from web_shell import API_ORIGIN, BINARY, SOURCE, http, wait_for

with open(os.path.join(SOURCE, "config", "app.json")) as f:
    SHELL_VERSION = json.load(f)["identity"]["version"]

# The web app's public address as the build was given it (the web app's own default otherwise).
WEB_APP_URL = (os.environ.get("VITE_WEB_APP_URL") or "https://app.pellory.app").strip().rstrip("/")

CACHE_TEXT = """
    const done = arguments[arguments.length - 1];
    const open = indexedDB.open('pellory-cache');
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('queries')) { done(''); return; }
      const get = db.transaction('queries').objectStore('queries').get('query-cache');
      get.onsuccess = () => done(typeof get.result === 'string' ? get.result : JSON.stringify(get.result ?? ''));
      get.onerror = () => done(null);
    };
    open.onerror = () => done(null);"""


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class AccountSettingsTest(AccountShellTest):
    def button(self, label, within="//main"):
        return f"{within}//button[normalize-space(.)='{label}']"

    def test_sign_out_ends_the_session_in_the_keyring_at_the_service_and_on_this_device(self):
        work = self.seed["calendars"]["work"]
        self.go("pellory://settings/account", "/settings/account")
        wait_for(lambda: work in (self.shell.execute_async(CACHE_TEXT) or ""), what="the calendars saved on this device")
        self.assertEqual(self.desktop.secret("session"), self.token)
        self.click(self.button("Sign out"), "the session card's Sign out button")
        wait_for(lambda: self.shell.execute("return location.pathname") == "/signin", what="the sign-in page")
        wait_for(lambda: self.desktop.secret("session") is None, what="the session token gone from the keyring")
        self.assertEqual(me_status(self.token), 401)
        wait_for(lambda: (lambda saved: saved is not None and work not in saved)(self.shell.execute_async(CACHE_TEXT)),
                 what="the saved calendars gone")
        self.assertNotIn(self.seed["calendars"]["personal"], self.shell.execute_async(CACHE_TEXT))

    def test_download_hands_the_export_address_to_the_opener_and_it_fetches_the_zip(self):
        self.go("pellory://settings/account", "/settings/account")
        self.click(self.button("Export my data"), "the Export my data button")
        # The stand-in prepares it in a few seconds; the card polls until it is ready.
        opened = len(self.desktop.opened_urls())
        self.click(self.button("Download"), "the Download button of the ready export")
        address = self.next_opened(opened, "the export's address handed to the URL opener")
        self.assertTrue(address.startswith(API_ORIGIN + "/account/exports/"), address)
        with urllib.request.urlopen(address, timeout=30) as answer:
            self.assertEqual(answer.status, 200)
            body = answer.read()
        with zipfile.ZipFile(io.BytesIO(body)) as archive:
            self.assertIsNone(archive.testzip())
            names = archive.namelist()
            self.assertTrue(any(n.endswith(".ics") for n in names), names)
            everything = b"".join(archive.read(n) for n in names)
        self.assertNotIn(self.token.encode(), everything)
        # A bearer link: it never reaches the log.
        query = urllib.parse.urlsplit(address).query
        self.assertTrue(query)
        self.assertNotIn(urllib.parse.unquote(query.split("=", 1)[1]).encode(), log_bytes(self.desktop))
        self.assertNotIn(address.encode(), log_bytes(self.desktop))

    def test_sign_in_again_from_the_deletion_dialog_returns_to_it_open(self):
        # A day later the session is too old to delete the account with.
        http("POST", API_ORIGIN + "/__test/clock", {"advanceMs": 25 * 3_600_000}, {"content-type": "application/json"})
        self.go("pellory://settings/account", "/settings/account")
        self.click(self.button("Delete my account…"), "the Delete my account button")
        self.click(self.button("Sign in again", within="//*[@role='dialog']"), "the dialog's Sign in again button")
        wait_for(lambda: self.shell.execute("return location.pathname") == "/signin", what="the sign-in page")
        wait_for(lambda: self.desktop.secret("session") is None, what="the old session gone from the keyring")
        opened = len(self.desktop.opened_urls())
        wait_for(lambda: self.shell.click_button("Sign in with your browser"), what="the sign-in button")
        address = self.next_opened(opened, "the desktop sign-in handed to the URL opener")
        self.assertTrue(address.startswith(API_ORIGIN + "/api/auth/desktop/login?state="), address)
        link = follow_sign_in_page(address)
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: self.path() == "/settings/account?delete=1", what="the account section with the deletion asked for")
        wait_for(lambda: self.shell.execute("""
            const d = document.querySelector('[role=dialog]');
            return !!d && d.textContent.includes('Delete your Pellory account?')
              && [...d.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Delete my account');"""),
            what="the deletion dialog open with its confirmation")
        token = self.desktop.secret("session")
        self.assertTrue(token)
        self.assertNotEqual(token, self.token)
        self.assertEqual(me_status(self.token), 401)
        self.assertEqual(me_status(token), 200)

    def test_about_push_and_the_listed_quick_add_keys(self):
        self.go("pellory://settings/about", "/settings/about")
        wait_for(lambda: f"Version {SHELL_VERSION}" in self.shell.text(), what=f"About showing version {SHELL_VERSION}")

        self.go("pellory://settings/notifications", "/settings/notifications")
        card = wait_for(lambda: self.shell.execute(
            "return document.getElementById('settings-push')?.closest('section, [aria-labelledby]')?.innerText"),
            what="the push card")
        self.assertIn("Push on this device", card)
        self.assertIn("The Pellory app can't receive push notifications yet. Its inbox shows your notifications, "
                      "and e-mail can reach you when the app is closed.", card)
        self.assertIn(f"Push works in a browser, or in the web app installed from {WEB_APP_URL}: turn it on there. "
                      "The Push column below sets what those devices receive.", card)

        self.go("pellory://settings/shortcuts", "/settings/shortcuts")
        keys = wait_for(lambda: self.shell.execute("""
            const row = [...document.querySelectorAll('dt')].find((t) => t.textContent.trim() === 'Quick add');
            return row ? [...row.nextElementSibling.querySelectorAll('kbd')].map((k) => k.textContent.trim()) : null;"""),
            what="the Quick add row of the shortcuts")
        # Glyphs other than "Mod" show as written.
        self.assertEqual(keys, ["⌃", "Space"])
        # The keys as listed, pressed in the X server, show quick add and hide it again.
        combo = "+".join({"⌃": "ctrl", "Space": "space"}[k] for k in keys)
        self.desktop.xdotool("key", combo)
        wait_for(lambda: self.desktop.window_ids(name="^Quick Add$"), what="quick add shown by the listed keys")
        self.desktop.xdotool("key", combo)
        wait_for(lambda: not self.desktop.window_ids(name="^Quick Add$"), what="quick add hidden by the listed keys")


if __name__ == "__main__":
    unittest.main()

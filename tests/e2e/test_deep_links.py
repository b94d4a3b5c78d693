"""Deep links end to end: second launches, the registered scheme handler and malformed links."""

import json
import os
import re
import subprocess
import unittest

import harness
from harness import ShellTestCase, wait_for

CALLBACK = "pellory://auth/callback?code=e2eCode-123&state=e2eState_9"
RECORD_ROUTE = "/auth/callback"

# A page script: records every "deep-link" event the page in main receives, and the payload's
# text as the page's own JSON writer gives it (which keeps the key order the page has).
RECORD_EVENTS = (
    "const done = arguments[arguments.length - 1];"
    "window.__e2eLinks = window.__e2eLinks || [];"
    "window.__e2eLinkTexts = window.__e2eLinkTexts || [];"
    "window.__FW_INTERNALS__.listen('deep-link', e => {"
    "  window.__e2eLinks.push(e.payload); window.__e2eLinkTexts.push(JSON.stringify(e.payload)); })"
    ".then(() => done(true), e => done(String(e)));")

# A page script: the answer of deep_link_ready as the page's JSON writer gives it.
READY_TEXT = (
    "const done = arguments[arguments.length - 1];"
    "window.__FW_INTERNALS__.invoke('deep_link_ready', {})"
    ".then(v => done(JSON.stringify(v)), e => done('error: ' + JSON.stringify(e)));")

# A document of the app that runs no app code, so links queue while it shows.
QUIET_PAGE = "app://localhost/favicon.svg"

# A page script: asks for the queue again as soon as each answer is in, so that a request of this
# page is still on its way when the page is replaced, and stops when it is refused. It holds the
# bridge it found at start, as the web app does (`window` would lead to the next page's bridge).
KEEP_ASKING = (
    "const bridge = window.__FW_INTERNALS__;"
    "const ask = () => bridge.invoke('deep_link_ready', {}).then(ask, () => {});"
    "ask(); return true;")


class DeepLinks(ShellTestCase):
    def setUp(self):
        super().setUp()
        self.driver = self.desktop.webdriver()
        self.driver.switch_to("main")

    def received(self):
        return self.driver.execute("return window.__e2eLinks || []")

    def received_texts(self):
        return self.driver.execute("return window.__e2eLinkTexts || []")

    def test_second_launch_after_the_page_is_ready_arrives_as_an_event(self):
        # The web app subscribes and asks for its queue at start; wait until it has.
        self.desktop.wait_for_log(r"\[pellory_desktop_lib\]")
        self.assertIs(self.driver.execute_async(RECORD_EVENTS), True)
        self.assertEqual(self.driver.invoke("deep_link_ready"), ("ok", []))
        second = self.desktop.second_launch([CALLBACK])
        self.assertEqual(second.returncode, 0)
        records = wait_for(self.received, what="the deep-link event in main")
        self.assertEqual(len(records), 1)
        record = records[0]
        self.assertEqual(record["url"], CALLBACK)
        self.assertEqual(record["route"], RECORD_ROUTE)
        self.assertEqual(record["action"], {"kind": "auth-callback", "code": "e2eCode-123"})
        self.assertGreaterEqual(record["id"], 1)
        # The page has the record's keys in the record's own order: id, url, route, action (kind first).
        self.assertEqual(self.received_texts(), [
            '{"id":%d,"url":"%s","route":"%s","action":{"kind":"auth-callback","code":"e2eCode-123"}}'
            % (record["id"], CALLBACK, RECORD_ROUTE)])
        self.desktop.wait_for_log(re.escape("deep link received: pellory://auth/callback?code=***&state=***"))
        self.desktop.wait_for_log(re.escape("second launch (2 args) forwarded to the running instance"))
        log = self.desktop.log_text()
        self.assertNotIn("e2eCode-123", log)
        self.assertNotIn("e2eState_9", log)

    def test_malformed_links_only_warn(self):
        self.assertIs(self.driver.execute_async(RECORD_EVENTS), True)
        self.driver.invoke("deep_link_ready")
        for link, reason, shown in [
            ("pellory://auth/callback?state=s1", "missing `code`", "pellory://auth/callback?state=***"),
            ("pellory://auth/callback?code=a+b", "malformed `code`", "pellory://auth/callback?code=***"),
            ("pellory://oauth/done?nonce=&error=x", "malformed `nonce`", "pellory://oauth/done?nonce=***&error=***"),
        ]:
            self.assertEqual(self.desktop.second_launch([link]).returncode, 0)
            self.desktop.wait_for_log(re.escape(f"[WARN] deep link ignored ({reason}): {shown}"))
        # An argument that is not a link of the scheme is not handed over at all.
        self.assertEqual(self.desktop.second_launch(["other://x?foo=bar"]).returncode, 0)
        self.desktop.wait_for_log(re.escape("second launch (2 args) forwarded to the running instance"), count=4)
        self.assertEqual(self.received(), [])
        self.assertNotIn("deep link received", self.desktop.log_text())

    def test_queued_records_reach_the_page_in_their_key_order(self):
        # The web app asks for its queue at start; a request still on its way after the page below has
        # loaded would mark that page as subscribed, and the links would go out as events.
        self.desktop.wait_for_log(r"\[pellory_desktop_lib\]")
        self.driver.invoke("deep_link_ready")
        # Loading another page makes the shell queue links until that page asks for them.
        self.driver._request("POST", f"/session/{self.driver.session}/url", {"url": QUIET_PAGE})
        self.driver.wait_for_script("return location.href === %s && !!window.__FW_INTERNALS__" % json.dumps(QUIET_PAGE))
        links = ["pellory://oauth/done?error=access_denied", "pellory://oauth/done?nonce=n-1&error=x",
                 "pellory://settings/x?foo=bar"]
        for link in links:
            # A bound for a loaded machine, where starting a second process takes a while.
            self.assertEqual(self.desktop.second_launch([link], timeout=60).returncode, 0)
        self.desktop.wait_for_log(re.escape("deep link queued until the web app subscribes"), count=len(links))
        text = self.driver.execute_async(READY_TEXT)
        records = json.loads(text)
        self.assertEqual([r["url"] for r in records], links)
        first = records[0]["id"]
        self.assertEqual(text, "[" + ",".join([
            '{"id":%d,"url":"%s","route":"/oauth/done","action":{"kind":"oauth-done","nonce":null}}' % (first, links[0]),
            '{"id":%d,"url":"%s","route":"/oauth/done","action":{"kind":"oauth-done","nonce":"n-1"}}' % (first + 1, links[1]),
            '{"id":%d,"url":"%s","route":"/settings/x","action":{"kind":"other"}}' % (first + 2, links[2]),
        ]) + "]")

    def test_a_request_of_a_replaced_page_does_not_subscribe_the_page_after_it(self):
        self.desktop.wait_for_log(r"\[pellory_desktop_lib\]")
        self.assertIs(self.driver.execute(KEEP_ASKING), True)
        self.driver._request("POST", f"/session/{self.driver.session}/url", {"url": QUIET_PAGE})
        self.driver.wait_for_script("return location.href === %s && !!window.__FW_INTERNALS__" % json.dumps(QUIET_PAGE))
        link = "pellory://settings/after-the-page-changed"
        self.assertEqual(self.desktop.second_launch([link], timeout=60).returncode, 0)
        self.desktop.wait_for_log(re.escape("deep link received: " + link))
        # Sent as an event, the link would be lost: the page shown now does not listen.
        records = json.loads(self.driver.execute_async(READY_TEXT))
        self.assertEqual([r["url"] for r in records], [link])
        self.assertIn("deep link queued until the web app subscribes", self.desktop.log_text())

    def test_xdg_open_reaches_the_running_instance(self):
        # Setup registers the scheme for the current user (this build is not a package).
        entry = os.path.join(self.desktop.dirs["XDG_DATA_HOME"], "applications", "pellory-url-handler.desktop")
        wait_for(lambda: os.path.exists(entry), what="the scheme's desktop entry")
        self.desktop.wait_for_log(re.escape("registered as the default handler of pellory:// links"))
        default = self.desktop.run(["xdg-mime", "query", "default", "x-scheme-handler/pellory"]).stdout.strip()
        self.assertEqual(default, "pellory-url-handler.desktop")
        self.assertIs(self.driver.execute_async(RECORD_EVENTS), True)
        self.driver.invoke("deep_link_ready")
        link = "pellory://auth/callback?code=viaXdgOpen&state=s"
        opened = subprocess.run(["xdg-open", link], env=self.desktop.env, capture_output=True, text=True,
                                timeout=harness.TIMEOUT)
        self.assertEqual(opened.returncode, 0, opened.stderr)
        records = wait_for(self.received, what="the link opened by xdg-open")
        self.assertEqual(records[0]["url"], link)
        self.assertEqual(records[0]["action"], {"kind": "auth-callback", "code": "viaXdgOpen"})


if __name__ == "__main__":
    unittest.main()

"""The stand-in restarted underneath a signed-in Pellory: the session and the events are still there.

The stand-in keeps its records in a data folder; the shell holds the session token in the keyring.
Stopping the stand-in and starting it again on the same folder must leave Pellory signed in, showing
the same week, the event made before the restart included.
"""

import datetime
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import uuid

from web_shell import API_ORIGIN, BINARY, SECRET_SERVICE, Desktop, Shell, StandIn, http, wait_for

EMAIL = "alex@pellory.test"
TITLE = "Made before the restart"

WEEK = """
const view = document.querySelector('[data-testid="calendar-view"]');
if (!view || view.getAttribute('data-view') !== 'week') return null;
// Only the shown week: the panes beside it draw their events when the machine has time.
const pane = view.querySelector('[data-pane="current"]');
if (!pane) return null;
const items = [...pane.querySelectorAll('[data-event-id]')];
const titles = items.map((e) => e.textContent);
const ids = [...new Set(items.map((e) => e.getAttribute('data-event-id')))].sort();
return titles.length ? JSON.stringify({ path: location.pathname, titles, ids }) : null;
"""


class StandInOnFolder(StandIn):
    """The stand-in keeping its records in ``folder`` (with test control), as a person's runs keep them."""

    def __init__(self, env, folder):
        super().__init__(env, ["--data", folder], output=os.path.join(folder, "stand-in.out"))


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class StandInRestartTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.folder = tempfile.mkdtemp(prefix="pellory-stand-in-data-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start_service(self):
        service = StandInOnFolder(self.desktop.env, self.folder)
        self.addCleanup(service.stop)
        return service

    def sign_in_through_keyring(self):
        session = http("POST", API_ORIGIN + "/__test/session", {"email": EMAIL}, {"content-type": "application/json"})
        store = ["secret-tool", "store", "--label=Pellory session", "service", SECRET_SERVICE, "account", "session"]
        subprocess.run(store, input=session["token"].encode(), env=self.desktop.env, timeout=10, check=True)
        return session["token"]

    def create_event_today(self, token):
        seed = http("GET", API_ORIGIN + "/__test/seed")
        draft = {"title": TITLE, "start": {"date": seed["today"]}, "end": {"date": next_day(seed["today"])}}
        body = {"principalId": seed["users"]["alex"]["id"], "clientRequestId": str(uuid.uuid4()),
                "calendarId": seed["calendars"]["personal"], "draft": draft}
        answer = http("POST", API_ORIGIN + "/api/trpc/write.create", body,
                      {"content-type": "application/json", "authorization": f"Bearer {token}"})
        self.assertEqual(answer["result"]["data"]["kind"], "applied")

    def test_stays_signed_in_and_shows_the_same_events(self):
        first = self.start_service()
        token = self.sign_in_through_keyring()
        self.create_event_today(token)

        shell = Shell(self.desktop)
        self.addCleanup(shell.stop)

        def week():
            text = shell.execute(WEEK)
            return json.loads(text) if text else None

        def week_with_event():
            state = week()
            return state if state and any(TITLE in t for t in state["titles"]) else None

        before = wait_for(week_with_event, timeout=60, what="the week view with the event made before the restart")

        first.stop()
        second = self.start_service()
        self.assertNotEqual(second.process.pid, first.process.pid)
        with open(second.output) as out:
            lines = [line for line in out.read().splitlines() if "listening on" in line]
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("(seeded now)", lines[0])
        self.assertNotIn("seeded now", lines[1])

        # A reload boots the app again: it asks the restarted stand-in who is signed in.
        shell.refresh()
        after = wait_for(week_with_event, timeout=60, what="the week view after the stand-in restarted")
        self.assertFalse(after["path"].startswith("/signin"), after["path"])
        self.assertEqual(after["ids"], before["ids"])
        self.assertEqual(self.desktop.secret("session"), token)


def next_day(date):
    return (datetime.date.fromisoformat(date) + datetime.timedelta(days=1)).isoformat()


if __name__ == "__main__":
    unittest.main()

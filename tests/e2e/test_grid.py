"""The week view in the real shell, signed in against the stand-in's seeded data.

The session token is put into the keyring the way a finished desktop sign-in leaves it, so the
shell starts signed in; the sign-in road itself has its own test.
"""

import json
import os
import subprocess
import unittest

from web_shell import API_ORIGIN, BINARY, SECRET_SERVICE, Desktop, Shell, StandIn, http, wait_for

EMAIL = "alex@pellory.test"

WEEK_STATE = """
const pane = document.querySelector('[data-pane="current"]');
if (!pane) return null;
const items = [...pane.querySelectorAll('[data-event-id][data-calendar-id]')];
return JSON.stringify({
  path: location.pathname,
  view: document.querySelector('[data-testid="calendar-view"]')?.getAttribute('data-view') ?? null,
  columns: pane.querySelectorAll('[data-column][data-date]').length,
  calendars: [...new Set(items.map((e) => e.getAttribute('data-calendar-id')))],
  titles: items.map((e) => e.textContent),
});
"""


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class WeekViewInShellTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.service = StandIn(self.desktop.env)
        self.addCleanup(lambda: self.service.stop())

    def store_session(self):
        session = http("POST", API_ORIGIN + "/__test/session", {"email": EMAIL}, {"content-type": "application/json"})
        store = ["secret-tool", "store", "--label=Pellory session", "service", SECRET_SERVICE, "account", "session"]
        subprocess.run(store, input=session["token"].encode(), env=self.desktop.env, timeout=10, check=True)
        return session

    def test_week_view_shows_seeded_events_of_several_calendars(self):
        self.store_session()
        seed = http("GET", API_ORIGIN + "/__test/seed")
        own_calendars = {seed["calendars"][k] for k in ("personal", "family", "holidays", "work", "team", "side")}

        shell = Shell(self.desktop)
        self.addCleanup(shell.stop)

        def week():
            text = shell.execute(WEEK_STATE)
            state = json.loads(text) if text else None
            return state if state and state["view"] == "week" and len(state["calendars"]) >= 3 else None

        state = wait_for(week, what="the week view with events")
        self.assertTrue(state["path"].startswith("/w/"), state["path"])
        self.assertEqual(state["columns"], 7)
        # Only the signed-in user's own calendars, several of them side by side.
        self.assertTrue(set(state["calendars"]) <= own_calendars, state["calendars"])
        self.assertGreaterEqual(len(state["calendars"]), 3)
        self.assertTrue(any(t.strip() for t in state["titles"]))


if __name__ == "__main__":
    unittest.main()

"""Refreshing in the real shell: while the tray's "Pause sync" is on, the signed-in main window
does not refresh the week it shows, and resuming refreshes at once; a main window hidden to the
tray does not refresh either.

The stand-in records every request, so what the page asks for is read there.
"""

import subprocess
import unittest

from harness import holds
from test_tray import TrayTestCase
from web_shell import API_ORIGIN, SECRET_SERVICE, StandIn, http, wait_for, week_loads_settled, week_requests

EMAIL = "alex@pellory.test"
# The release interval; each quiet period below is longer than one of them.
INTERVAL = 30


class RefreshInShellTest(TrayTestCase):
    keyring_password = "test-password"

    def setUp(self):
        super().setUp()
        self.service = StandIn(self.desktop.env)
        self.addCleanup(self.service.stop)
        session = http("POST", API_ORIGIN + "/__test/session", {"email": EMAIL}, {"content-type": "application/json"})
        store = ["secret-tool", "store", "--label=Pellory session", "service", SECRET_SERVICE, "account", "session"]
        subprocess.run(store, input=session["token"].encode(), env=self.desktop.env, timeout=10, check=True)
        self.start()
        wait_for(lambda: week_requests() > 0, what="the first week loaded")
        wait_for(week_loads_settled, what="the first loads (the week and its neighbours) to end")

    def toggle_pause(self, state):
        self.tray.choose("Pause sync")
        wait_for(lambda: self.tray.entry("Pause sync")[1].get("toggle-state") == state, what=f"Pause sync toggle-state {state}")
        self.desktop.wait_for_log(r"\[pellory_desktop_lib::shell\]\[INFO\] sync " + ("paused$" if state else "resumed$"))

    def test_paused_sync_stops_the_refresh_and_resuming_refreshes_at_once(self):
        self.toggle_pause(1)
        paused_at = week_requests()
        holds(lambda: week_requests() == paused_at, INTERVAL + 5, "no week request while sync is paused")

        self.toggle_pause(0)
        # Sooner than one interval: this is the refresh of resuming, not a tick.
        wait_for(lambda: week_requests() > paused_at, timeout=INTERVAL / 3, what="the refresh on resuming")
        resumed = week_requests()
        wait_for(lambda: week_requests() > resumed, timeout=INTERVAL * 2, what="the next 30-second refresh")

    def test_a_main_window_hidden_to_the_tray_does_not_refresh(self):
        self.request_close("Pellory")
        hidden_at = week_requests()
        holds(lambda: week_requests() == hidden_at, INTERVAL + 5, "no week request while main is hidden")
        self.tray.choose("Open Pellory")
        wait_for(self.main_visible, what="main shown again")
        wait_for(lambda: week_requests() > hidden_at, timeout=INTERVAL / 3, what="the refresh on being shown")


if __name__ == "__main__":
    unittest.main()

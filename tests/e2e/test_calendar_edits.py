"""Changing the calendar in the real shell, signed in against the stand-in: moving an event with
the pointer and with Alt+ArrowDown, and saving a delegate's access from the rail. Input goes
through WebDriver actions, which the engine receives as real pointer and key events; every
change is read back from the stand-in.
"""

import datetime
import json
import os
import subprocess
import unittest
import urllib.parse

from web_shell import API_ORIGIN, BINARY, SECRET_SERVICE, Desktop, Shell, StandIn, http, wait_for

EMAIL = "alex@pellory.test"
FOCUS = "Focus time"


def instant_ms(text):
    return int(datetime.datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp() * 1000)


def start(view):
    return instant_ms(view["start"])


def end(view):
    return instant_ms(view["end"])


def trpc(procedure, token, payload):
    query = urllib.parse.quote(json.dumps(payload))
    return http("GET", f"{API_ORIGIN}/api/trpc/{procedure}?input={query}", headers={"authorization": f"Bearer {token}"})["result"]["data"]


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class CalendarEditsInShellTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.service = StandIn(self.desktop.env)
        self.addCleanup(lambda: self.service.stop())
        # The shell's page runs on the real clock, so the seed is laid around the real today.
        http("POST", API_ORIGIN + "/__test/reset", {}, {"content-type": "application/json"})
        session = http("POST", API_ORIGIN + "/__test/session", {"email": EMAIL}, {"content-type": "application/json"})
        self.token = session["token"]
        store = ["secret-tool", "store", "--label=Pellory session", "service", SECRET_SERVICE, "account", "session"]
        subprocess.run(store, input=self.token.encode(), env=self.desktop.env, timeout=10, check=True)
        self.alex = http("GET", API_ORIGIN + "/__test/seed")["users"]["alex"]["id"]
        self.shell = Shell(self.desktop)
        self.addCleanup(self.shell.stop)

    def actions(self, *sources):
        self.shell._request("POST", f"/session/{self.shell.session}/actions", {"actions": list(sources)})

    def stored(self, instance_id):
        return trpc("events.get", self.token, {"principalId": self.alex, "instanceId": instance_id})

    def test_a_pointer_drag_and_alt_arrow_down_move_an_event(self):
        instance_id = wait_for(lambda: self.shell.execute("""
            const el = [...document.querySelectorAll("[data-pane='current'] [data-event-id]")].find((e) => e.textContent.includes(arguments[0]));
            return el ? el.getAttribute('data-event-id') : null;""", FOCUS), what="the week with Focus time")
        before = self.stored(instance_id)
        # The block's centre and the point one hour below it, in the page's coordinates.
        box = self.shell.execute("""
            const el = document.querySelector(`[data-pane='current'] [data-event-id='${arguments[0]}']`);
            el.scrollIntoView({ block: 'center' });
            const r = el.getBoundingClientRect();
            const hour = parseFloat(getComputedStyle(el).getPropertyValue('--hour-height')) || 48;
            return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + 12), hour };""", before["instanceId"])
        steps = [{"type": "pointerMove", "x": box["x"], "y": box["y"] + round(box["hour"] * i / 8), "origin": "viewport", "duration": 20}
                 for i in range(1, 9)]
        self.actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": box["x"], "y": box["y"], "origin": "viewport"},
            {"type": "pointerDown", "button": 0}, *steps, {"type": "pointerUp", "button": 0}]})
        step = 15 * 60_000
        moved = wait_for(lambda: (lambda d: d if d > 0 else None)(start(self.stored(instance_id)) - start(before)),
                         what="the stand-in to store the dragged event later")
        # The drop lands on the snap grid, about an hour down, and keeps the length.
        self.assertEqual(moved % step, 0, moved)
        self.assertLessEqual(abs(moved - 3_600_000), 2 * step, moved)
        self.assertEqual(end(self.stored(instance_id)) - start(self.stored(instance_id)), end(before) - start(before))

        # Focus the moved block and nudge it one snap step (15 minutes) later.
        wait_for(lambda: self.shell.execute("""
            const el = document.querySelector(`[data-pane='current'] [data-event-id='${arguments[0]}']`);
            const target = el && (el.matches('button, [tabindex]') ? el : el.querySelector('button, [tabindex]'));
            if (!target) return false; target.focus(); return el.contains(document.activeElement);""", instance_id),
            what="the moved event to take focus")
        alt, down = "\ue00a", "\ue015"
        self.actions({"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": alt}, {"type": "keyDown", "value": down},
            {"type": "keyUp", "value": down}, {"type": "keyUp", "value": alt}]})
        wait_for(lambda: start(self.stored(instance_id)) == start(before) + moved + step,
                 what="the stand-in to store the event one snap step later")

    def test_a_delegates_access_saved_from_the_rail_reaches_the_stand_in(self):
        def jordan():
            listed = trpc("delegations.list", self.token, None)
            return next(d for d in listed["asOwner"] if (d.get("delegate") or {}).get("email") == "jordan@pellory.test")

        before = jordan()
        work = next(g for g in before["grants"] if g["calendarId"] is not None)
        wait_for(lambda: self.shell.execute("""
            const list = document.querySelector('[aria-label="Your delegates"]');
            const row = list && [...list.querySelectorAll('button')].find((b) => b.textContent.includes('Jordan'));
            if (!row) return false; row.click(); return true;"""), what="the delegates list in the rail")
        wait_for(lambda: self.shell.execute(
            "return !!document.querySelector('[role=dialog][aria-label=\"Jordan\\'s access to your calendars\"]')"),
            what="the permission editor")
        flipped = wait_for(lambda: self.shell.execute("""
            const box = document.querySelector('[role=dialog] input[type=checkbox][aria-label="Work: create events"]');
            if (!box || box.disabled) return null; box.click(); return box.checked ? 'on' : 'off';"""),
            what="the Work calendar's create switch")
        wait_for(lambda: self.shell.click_button("Save changes"), what="the Save changes button")
        wait_for(lambda: "Saved Jordan's access" in self.shell.text(), what="the saved toast")
        after = jordan()
        stored = next(g for g in after["grants"] if g["calendarId"] == work["calendarId"])
        self.assertEqual(stored["canCreate"], flipped == "on")
        self.assertGreater(stored["version"], work["version"])


if __name__ == "__main__":
    unittest.main()

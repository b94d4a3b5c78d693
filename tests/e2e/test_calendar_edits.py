"""Changing the calendar in the real shell, signed in against the stand-in: moving an event with
the pointer and with Alt+ArrowDown, and saving a delegate's access from the rail. Input goes
through WebDriver actions, which the engine receives as real pointer and key events; every
change is read back from the stand-in.
"""

import datetime
import os
import unittest
import urllib.parse

from web_shell import API_ORIGIN, BINARY, SignedInShellTest, http, trpc, wait_for

FOCUS = "Focus time"


def instant_ms(text):
    return int(datetime.datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp() * 1000)


def start(view):
    return instant_ms(view["start"])


def end(view):
    return instant_ms(view["end"])


@unittest.skipUnless(BINARY and os.path.exists(BINARY), "PELLORY_BINARY is not built")
class CalendarEditsInShellTest(SignedInShellTest):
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

    def focus_time(self):
        """Today's Focus time as the stand-in holds it."""
        now = datetime.datetime.now(datetime.timezone.utc)
        week = trpc("events.week", self.token, {"principalId": self.alex,
                                               "from": (now - datetime.timedelta(days=2)).strftime("%Y-%m-%dT%H:%M:%S.000Z"),
                                               "to": (now + datetime.timedelta(days=2)).strftime("%Y-%m-%dT%H:%M:%S.000Z")})
        return next(v for v in week if v.get("title") == FOCUS)

    def open_in_panel(self, instance_id):
        wait_for(lambda: self.shell.execute("""
            const el = document.querySelector(`[data-pane='current'] [data-event-id='${arguments[0]}'] button`);
            if (!el) return false; el.click(); return true;""", instance_id), what="the event's block in the week")
        wait_for(lambda: self.shell.execute(
            "const p = document.querySelector('[data-event-panel]'); return !!p && p.innerText.includes(arguments[0]);", FOCUS),
            what="the event panel with Focus time")

    def click_in_panel(self, selector, text):
        return self.shell.execute("""
            const el = [...document.querySelectorAll('[data-event-panel] ' + arguments[0])].find((e) => e.textContent.includes(arguments[1]));
            if (!el) return false; el.click(); return true;""", selector, text)

    def test_event_links_reach_the_opener_normalised_and_unsafe_ones_never_do(self):
        view = self.focus_time()
        http("POST", f"{API_ORIGIN}/api/trpc/write.update", {
            "principalId": self.alex, "clientRequestId": "0193a000-0000-7000-8000-00000000e2e1", "eventId": view["eventId"],
            "instanceId": None, "scope": "series", "baseEtag": view["etag"], "patch": {
                "location": "https://MAPS.example.com/room?id=4B",
                "description": 'Agenda: https://example.com/agenda?day=1. <a href="javascript:window.__hit=1">bad</a> '
                               "https://user:pw@example.com/secret done",
                "conferenceUrl": "https://meet.google.com/abc-defg-hij"}},
            {"content-type": "application/json", "authorization": f"Bearer {self.token}"})
        self.open_in_panel(view["instanceId"])
        self.assertFalse(self.shell.execute("""return [...document.querySelectorAll('[data-event-panel] a')]
            .some((a) => /^javascript:/i.test(a.getAttribute('href') || '') || (a.getAttribute('href') || '').includes('user:pw'));"""))
        # The unsafe parts are text: clicking them opens nothing.
        for text in ("bad", "user:pw@example.com"):
            self.shell.execute("""
                const walker = document.createTreeWalker(document.querySelector('[data-event-panel]'), NodeFilter.SHOW_TEXT);
                for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.includes(arguments[0])) n.parentElement.click();""", text)
        for selector, text in (("a", "example.com/room"), ("a", "example.com/agenda"), ("a", "Join Google Meet")):
            wait_for(lambda: self.click_in_panel(selector, text), what=f"the link {text!r} in the panel")
        expected = ["https://maps.example.com/room?id=4B", "https://example.com/agenda?day=1", "https://meet.google.com/abc-defg-hij"]
        wait_for(lambda: len(self.desktop.opened_urls()) >= 3, what="three addresses at the opener")
        self.assertEqual(sorted(self.desktop.opened_urls()), sorted(expected))
        self.assertIsNone(self.shell.execute("return window.__hit"))
        # A click hands the address on; the page itself never leaves the app.
        self.assertTrue(self.shell.execute("return !!document.querySelector('[data-event-panel]')"))

    def test_copy_link_puts_a_program_link_on_the_clipboard_that_opens_the_event(self):
        view = self.focus_time()
        self.open_in_panel(view["instanceId"])
        # The page may write to the clipboard only in answer to a real click.
        wait_for(lambda: self.shell.click_element('[data-event-panel] button[aria-label="More actions"]'), what="the More actions button")
        wait_for(lambda: self.shell.click_element(xpath="//*[@role='menuitem'][normalize-space(.)='Copy link']"), what="the Copy link item")
        wait_for(lambda: "Link copied" in self.shell.text(), what="the Link copied toast")
        link = wait_for(lambda: self.desktop.clipboard_text(), what="a text on the clipboard")
        parts = urllib.parse.urlsplit(link)
        self.assertEqual(parts.scheme, "pellory", link)
        self.assertEqual(urllib.parse.parse_qs(parts.query).get("e"), [view["instanceId"]], link)

        # Closed, then opened again from the link by a second launch.
        wait_for(lambda: self.shell.execute("""
            const b = document.querySelector('[data-event-panel] button[aria-label="Close panel"]');
            if (!b) return false; b.click(); return true;"""), what="the Close panel button")
        wait_for(lambda: not self.shell.execute("return !!document.querySelector('[data-event-panel]')"), what="the panel to close")
        self.assertEqual(self.desktop.launch(link).returncode, 0)
        wait_for(lambda: f"e={view['instanceId']}" in self.shell.url(), what="the main window at the copied event")
        wait_for(lambda: self.shell.execute(
            "const p = document.querySelector('[data-event-panel]'); return !!p && p.innerText.includes(arguments[0]);", FOCUS),
            what="the panel open on the copied event")


if __name__ == "__main__":
    unittest.main()

import { describe, expect, it } from "vitest";
import { agendaRows, agendaTimeText } from "./agendaModel";
import { buildTimeAxis, fromAxisMinute, toAxisMinute } from "./axis";
import { eventsByDay } from "./dayEvents";
import { detailFingerprint, eventsFingerprint } from "./fingerprint";
import { gridCapabilities, isRecurringEvent, stripWebPrefixes, toGridItem, type GridEvent } from "./gridEvent";
import { joinPhase } from "./JoinButton";
import { monthRowsFor } from "./MonthGrid";
import { allDayRowHeight, allDayRowsShown, buildPane, hiddenAllDayCounts, PaneCache } from "./timeGridModel";
import { compactRange, compactTime, hourLabel, itemDescription, itemTimeText, secondaryLabel } from "./texts";
import { eventView, otherId, userId } from "./testViews";

const chicago = "America/Chicago";
const calendar = { name: "Work" };

function item(overrides: Record<string, unknown> = {}): GridEvent {
  return toGridItem(eventView(overrides), calendar, "Alex Morgan", userId);
}

describe("toGridItem", () => {
  it("keeps instants for timed events and dates for all-day ones", () => {
    const timed = item();
    expect([timed.start, timed.end, timed.allDay]).toEqual(["2026-03-04T15:00:00.000Z", "2026-03-04T16:00:00.000Z", false]);
    const day = item({ allDay: true, start: "2026-03-04T00:00:00.000Z", end: "2026-03-06T00:00:00.000Z" });
    expect([day.start, day.end]).toEqual(["2026-03-04", "2026-03-06"]);
    const empty = item({ allDay: true, start: "2026-03-04T00:00:00.000Z", end: "2026-03-04T00:00:00.000Z" });
    expect(empty.end).toBe("2026-03-05");
  });

  it.each([
    [{ status: "cancelled" }, "cancelled"],
    [{ selfResponse: "declined" }, "declined"],
    [{ redaction: "titles", selfResponse: undefined, status: "confirmed" }, "confirmed"],
    [{ status: "tentative" }, "tentative"],
    [{ status: "confirmed" }, "confirmed"],
    [{ status: "cancelled", proposal: { id: "0190a1b2-0000-7000-8000-0000000000p1".replace("p1", "a1"), state: "pending", proposedBy: { userId: otherId, displayName: "Jordan Lee", email: "jordan@pellory.test", hue: 10 } } }, "proposed"],
    [{ proposal: { id: "0190a1b2-0000-7000-8000-0000000000a2", state: "rejected", proposedBy: { userId, displayName: "Alex", email: "alex@pellory.test", hue: 10 } } }, "tentative"],
  ])("display status of %o is %s", (overrides, status) => {
    expect(item(overrides).status).toBe(status);
  });

  it("redacts busy items and keeps provider texts as plain text", () => {
    const busy = item({ redaction: "busy" });
    expect(busy.title).toBe("Busy");
    expect(busy.location).toBeUndefined();
    expect(itemDescription(busy, gridCapabilities(eventView({ redaction: "busy" })), chicago, "en-US")).toContain("Free/busy only");
    expect(item({ location: "  https://www.Example.com/room  " }).location).toBe("Example.com/room");
    expect(item({ location: "   " }).location).toBeUndefined();
    expect(item({ redaction: "titles" }).location).toBeUndefined();
  });

  it.each([
    ["See HTTPS://WWW.example.com and http://b.org", "See example.com and b.org"],
    ["xhttps://a.com", "xhttps://a.com"],
    ["(https://a.com)", "(a.com)"],
    ["Room 4B", "Room 4B"],
  ])("strips web prefixes from %s", (input, output) => {
    expect(stripWebPrefixes(input)).toBe(output);
  });

  it("names the proposer, 'you' for the signed-in user", () => {
    const by = (uid: string | null) => ({ id: "0190a1b2-0000-7000-8000-0000000000a3", state: "pending", proposedBy: { userId: uid, displayName: "Jordan Lee", email: "jordan@pellory.test", hue: 1 } });
    expect(item({ proposal: by(userId) }).proposedBy).toBe("you");
    expect(item({ proposal: by(otherId) }).proposedBy).toBe("Jordan Lee");
    expect(item({ proposal: by(otherId), readOnly: true }).readOnly).toBe(false);
  });

  it("is read-only when the view says so or moving is not allowed", () => {
    expect(item({ readOnly: true }).readOnly).toBe(true);
    expect(item({ capabilities: { update: true, delete: true, move: false, invite: true, mode: null } }).readOnly).toBe(true);
    expect(gridCapabilities(null)).toEqual({ move: false, resize: false, open: false });
    expect(gridCapabilities(eventView({ readOnly: true }))).toEqual({ move: false, resize: false, open: true });
  });

  it("tells recurring events", () => {
    expect(isRecurringEvent(eventView({ recurrenceMasterId: "0190a1b2-0000-7000-8000-0000000000b1" }))).toBe(true);
    expect(isRecurringEvent(eventView({ rrule: "FREQ=WEEKLY" }))).toBe(true);
    expect(isRecurringEvent(eventView({ redaction: "busy" }))).toBe(false);
    expect(isRecurringEvent(eventView())).toBe(false);
  });
});

describe("time texts", () => {
  const at = (iso: string) => Date.parse(iso);
  it.each([
    ["en-US", "2026-03-04T15:00:00Z", "9"],
    ["en-US", "2026-03-04T15:30:00Z", "9:30"],
    ["en-US", "2026-03-04T18:05:00Z", "12:05"],
    ["de-DE", "2026-03-04T15:00:00Z", "09:00"],
  ])("compact time in %s of %s is %s", (locale, iso, text) => {
    expect(compactTime(at(iso), chicago, locale)).toBe(text);
  });

  it("hour labels and secondary zone labels", () => {
    expect([0, 9, 12, 13].map((h) => hourLabel(h, "en-US"))).toEqual(["12 AM", "9 AM", "Noon", "1 PM"]);
    expect(hourLabel(7, "de-DE")).toBe("07:00");
    expect(secondaryLabel(at("2026-03-04T15:00:00Z"), "Asia/Kolkata", "en-US")).toBe("8:30 PM");
    expect(compactRange(at("2026-03-04T15:00:00Z"), at("2026-03-04T16:30:00Z"), chicago, "en-US")).toBe("9 – 10:30");
  });

  it("time texts of items", () => {
    expect(itemTimeText(item(), chicago, "en-US")).toBe("9:00 AM to 10:00 AM, Wednesday, March 4");
    expect(itemTimeText({ allDay: true, start: "2026-03-04", end: "2026-03-06" }, chicago, "en-US")).toBe(
      "All day, Wednesday, March 4 to Thursday, March 5",
    );
    expect(itemTimeText({ allDay: false, start: "2026-03-05T04:00:00Z", end: "2026-03-05T12:00:00Z" }, chicago, "en-US")).toBe(
      "Wednesday, March 4, 10:00 PM to Thursday, March 5, 6:00 AM",
    );
  });

  it("describes an item with its calendar, person, status and limits", () => {
    const it1 = item({ location: "Room 4B", capabilities: { update: true, delete: true, move: false, invite: true, mode: null } });
    expect(itemDescription(it1, { move: false, resize: false, open: true }, chicago, "en-US")).toBe(
      "9:00 AM to 10:00 AM, Wednesday, March 4. Work calendar. Alex Morgan. Confirmed. Room 4B. Read-only.",
    );
    expect(itemDescription(item(), { move: false, resize: true, open: true }, chicago, "en-US")).toMatch(/Confirmed\. Cannot be moved\.$/);
  });
});

describe("time axis", () => {
  it("is the identity for plain days", () => {
    const axis = buildTimeAxis(["2026-03-02", "2026-03-03"], chicago);
    expect(axis.identity).toBe(true);
    expect(axis.slots).toHaveLength(24);
    expect([axis.start, axis.end]).toEqual([0, 1440]);
  });

  it("keeps a skipped hour as a gap on the spring-forward day", () => {
    const axis = buildTimeAxis(["2026-03-07", "2026-03-08", "2026-03-09"], chicago);
    expect(axis.identity).toBe(false);
    expect(axis.slots).toHaveLength(24);
    expect(axis.days.get("2026-03-08")?.gaps).toEqual([{ start: 120, end: 180, kind: "skipped" }]);
    expect(axis.days.get("2026-03-07")?.gaps).toEqual([]);
    // 03:00 on the short day (elapsed 120) lines up with 03:00 of the others.
    expect(toAxisMinute(axis, "2026-03-08", 120)).toBe(180);
    expect(toAxisMinute(axis, "2026-03-07", 180)).toBe(180);
    expect(fromAxisMinute(axis, "2026-03-08", 150)).toBe(120);
  });

  it("adds the repeated hour on the fall-back day and absent gaps elsewhere", () => {
    const axis = buildTimeAxis(["2026-10-31", "2026-11-01"], chicago);
    expect(axis.slots).toHaveLength(25);
    expect(axis.slots[2]).toEqual({ hour: 1, repeated: true, start: 120, length: 60 });
    expect(axis.days.get("2026-10-31")?.gaps).toEqual([{ start: 120, end: 180, kind: "absent" }]);
    expect(axis.days.get("2026-11-01")?.gaps).toEqual([]);
    expect(toAxisMinute(axis, "2026-10-31", 180)).toBe(240);
    expect(axis.end).toBe(1500);
  });

  it("keeps the hours of a half-hour shift aligned", () => {
    // Lord Howe goes from 02:00 to 02:30: hour 1 of that day lasts 90 minutes and hour 2 has no mark.
    const axis = buildTimeAxis(["2026-10-03", "2026-10-04"], "Australia/Lord_Howe");
    expect(axis.identity).toBe(false);
    expect(axis.slots).toHaveLength(24);
    expect(axis.slots[1]).toEqual({ hour: 1, repeated: false, start: 60, length: 90 });
    expect(axis.days.get("2026-10-04")?.gaps).toEqual([{ start: 150, end: 210, kind: "skipped" }]);
    expect(axis.days.get("2026-10-03")?.gaps).toEqual([{ start: 120, end: 150, kind: "skipped" }]);
    // 03:00 of both days sits at the same axis minute.
    expect(toAxisMinute(axis, "2026-10-04", 150)).toBe(210);
    expect(toAxisMinute(axis, "2026-10-03", 180)).toBe(210);
  });
});

describe("time-grid panes", () => {
  const opts = { timeZone: chicago, slotMinutes: 30 };
  it("lays out columns, blocks and the all-day row", () => {
    const events = [item(), item({ allDay: true, start: "2026-03-02T00:00:00Z", end: "2026-03-09T00:00:00Z" })];
    const pane = buildPane(events, { start: "2026-03-02", days: 7 }, opts);
    expect(pane.columns.map((c) => c.date)).toEqual(["2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08"]);
    expect(pane.columnLayouts[2]?.events.map((p) => [p.event.title, p.startMinute])).toEqual([["Planning", 540]]);
    expect(pane.allDay.chips.map((c) => [c.startColumn, c.spanColumns, c.row])).toEqual([[0, 7, 0]]);
  });

  it("reuses an unchanged pane and drops panes no longer shown", () => {
    const cache = new PaneCache();
    const events = [item()];
    const a = cache.pane(events, { start: "2026-03-02", days: 7 }, opts);
    cache.sweep();
    expect(cache.pane([...events], { start: "2026-03-02", days: 7 }, opts)).toBe(a);
    cache.sweep();
    cache.pane(events, { start: "2026-03-09", days: 7 }, opts);
    cache.sweep();
    expect(cache.size).toBe(1);
    const moved = [{ ...events[0]!, start: "2026-03-04T17:00:00.000Z" }];
    expect(cache.pane(moved, { start: "2026-03-09", days: 7 }, opts)).not.toBe(a);
  });

  it.each([
    [0, false, 32, false],
    [4, false, 110, false],
    [5, false, 110, true],
    [5, true, 136, false],
  ])("all-day row of %i rows (expanded %s) is %i px", (rows, expanded, px, collapsed) => {
    expect(allDayRowHeight(rows, expanded)).toBe(px);
    expect(allDayRowsShown(rows, expanded).collapsed).toBe(collapsed);
  });

  it("counts the chips of hidden rows per column", () => {
    const chip = (row: number, startColumn: number, spanColumns: number) =>
      ({ row, startColumn, spanColumns, event: item(), continuesBefore: false, continuesAfter: false, key: `${row}${startColumn}` });
    expect(hiddenAllDayCounts([chip(0, 0, 7), chip(3, 1, 2), chip(4, 2, 1)], 7, 3)).toEqual([0, 1, 2, 0, 0, 0, 0]);
  });
});

describe("fingerprints", () => {
  it("do not depend on order and change with a field", () => {
    const a = item({ location: "Room 1" });
    const b = item();
    expect(eventsFingerprint([a, b])).toBe(eventsFingerprint([b, a]));
    expect(eventsFingerprint([a, b])).toMatch(/^2:[0-9a-f]{16}$/);
    expect(eventsFingerprint([a, { ...b, title: "Other" }])).not.toBe(eventsFingerprint([a, b]));
    expect(detailFingerprint([a, b])).toBe(detailFingerprint([b, a]));
    expect(detailFingerprint([{ ...a, location: "Room 2" }])).not.toBe(detailFingerprint([a]));
  });
});

describe("month and agenda", () => {
  it.each([
    [60, 2],
    [80, 2],
    [132, 4],
    [200, 6],
  ])("a week of %i px holds %i chip rows", (h, rows) => {
    expect(monthRowsFor(h)).toBe(rows);
  });

  it("puts events on the local days they touch, all-day first", () => {
    const overnight = item({ start: "2026-03-05T04:00:00.000Z", end: "2026-03-05T12:00:00.000Z", title: "Overnight" });
    const allDay = item({ allDay: true, start: "2026-03-05T00:00:00Z", end: "2026-03-05T00:00:00Z", title: "Holiday" });
    const endsAtMidnight = item({ start: "2026-03-04T05:00:00.000Z", end: "2026-03-05T06:00:00.000Z", title: "Whole day" });
    const days = eventsByDay([overnight, allDay, endsAtMidnight], ["2026-03-04", "2026-03-05"], chicago);
    expect(days.get("2026-03-04")?.map((e) => e.title)).toEqual(["Whole day", "Overnight"]);
    expect(days.get("2026-03-05")?.map((e) => e.title)).toEqual(["Holiday", "Overnight"]);
  });

  it("reads an overnight event as From and Until", () => {
    const overnight = item({ start: "2026-03-05T04:00:00.000Z", end: "2026-03-05T12:00:00.000Z" });
    expect(agendaTimeText(overnight, "2026-03-04", chicago, "en-US")).toBe("From 10:00 PM");
    expect(agendaTimeText(overnight, "2026-03-05", chicago, "en-US")).toBe("Until 6:00 AM");
    expect(agendaTimeText(item({ start: "2026-03-04T06:00:00Z", end: "2026-03-05T06:00:00Z" }), "2026-03-04", chicago, "en-US")).toBe("All day");
    expect(agendaTimeText(item(), "2026-03-04", chicago, "en-US")).toBe("9 – 10");
  });

  it("shows today even without events and leaves other empty days out", () => {
    const rows = agendaRows([], { start: "2026-03-04", days: 30 }, chicago, "en-US", "2026-03-04");
    expect(rows).toEqual([{ kind: "date", key: "d:2026-03-04", date: "2026-03-04", isToday: true, empty: true }]);
    expect(agendaRows([], { start: "2026-04-01", days: 30 }, chicago, "en-US", "2026-03-04")).toEqual([]);
    const withEvent = agendaRows([item({ start: "2026-03-06T15:00:00Z", end: "2026-03-06T16:00:00Z" })], { start: "2026-03-04", days: 30 }, chicago, "en-US", "2026-03-04");
    expect(withEvent.map((r) => r.kind)).toEqual(["date", "date", "event"]);
  });
});

describe("join phase", () => {
  const start = Date.parse("2026-03-04T15:00:00Z");
  it.each([
    [start - 600_001, "upcoming"],
    [start - 600_000, "soon"],
    [start, "live"],
    [start + 3_599_999, "live"],
    [start + 3_600_000, "ended"],
  ])("at %i it is %s", (now, phase) => {
    expect(joinPhase(now, start, start + 3_600_000)).toBe(phase);
  });
  it("gives zero-length calls a minute", () => {
    expect(joinPhase(start + 30_000, start, start)).toBe("live");
  });
});

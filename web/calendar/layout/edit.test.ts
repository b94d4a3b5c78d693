import { describe, expect, it } from "vitest";
import { createRange, moveBy, rangeFromMinutes, resizeBy, snapTo, toAllDay, toTimed } from "./edit";
import { allDay, timed } from "./testEvents";

const NY = "America/New_York";

describe("snapTo", () => {
  it.each([
    [37, 15, "round", 30],
    [37.5, 15, "round", 45],
    [22.5, 15, "round", 30],
    [44, 15, "floor", 30],
    [31, 15, "ceil", 45],
    [-7, 15, "round", 0],
    [-8, 15, "round", -15],
    [37, 0, "round", 37],
    [37, -15, "floor", 37],
    [37, Number.NaN, "ceil", 37],
  ] as const)("snaps %f to %f (%s)", (value, step, mode, expected) => {
    expect(snapTo(value, step, mode)).toBe(expected);
  });
});

describe("moveBy", () => {
  const meeting = timed("m", "2026-03-07 09:00", "2026-03-07 10:00", NY);

  it("keeps the local time when moved by a day across the spring change", () => {
    expect(moveBy(meeting, { days: 1, minutes: 0 }, NY)).toEqual({ start: "2026-03-08T13:00:00Z", end: "2026-03-08T14:00:00Z", allDay: false });
  });

  it("moves by real time when moved by minutes", () => {
    expect(moveBy(meeting, { days: 0, minutes: 60 }, NY)).toEqual({ start: "2026-03-07T15:00:00Z", end: "2026-03-07T16:00:00Z", allDay: false });
  });

  it("truncates days and moves all-day dates, ignoring minutes", () => {
    expect(moveBy(allDay("d", "2026-02-27", "2026-03-02"), { days: 2.9, minutes: 500 }, NY)).toEqual({ start: "2026-03-01", end: "2026-03-04", allDay: true });
    expect(moveBy(allDay("d", "2026-03-01", "2026-03-02"), { days: -1.5, minutes: 0 }, NY)).toEqual({ start: "2026-02-28", end: "2026-03-01", allDay: true });
  });

  it("pushes a time that does not exist on the new day past the gap", () => {
    const e = timed("m", "2026-03-07 02:30", "2026-03-07 03:00", NY);
    // 02:30 on 2026-03-08 does not exist in New York: it becomes 03:30 EDT.
    expect(moveBy(e, { days: 1, minutes: 0 }, NY).start).toBe("2026-03-08T07:30:00Z");
  });
});

describe("resizeBy", () => {
  const e = timed("m", "2026-03-17 09:00", "2026-03-17 10:00", NY);

  it("keeps a timed event at least the minimum long when the end passes the start", () => {
    expect(resizeBy(e, "end", { days: 0, minutes: -120 }, NY)).toEqual({ start: e.start, end: "2026-03-17T13:15:00Z", allDay: false });
  });

  it("keeps the start at most the minimum before the end", () => {
    expect(resizeBy(e, "start", { days: 0, minutes: 90 }, NY, 30)).toEqual({ start: "2026-03-17T13:30:00Z", end: e.end, allDay: false });
  });

  it("returns the other edge exactly as given", () => {
    const odd = { id: "o", allDay: false, start: "2026-03-17T09:00:00.000+00:00", end: "2026-03-17T10:00:00.000Z" };
    expect(resizeBy(odd, "end", { days: 0, minutes: 15 }, NY).start).toBe(odd.start);
  });

  it("moves an edge by days in local time", () => {
    expect(resizeBy(timed("m", "2026-03-07 09:00", "2026-03-07 10:00", NY), "end", { days: 1, minutes: 0 }, NY).end).toBe("2026-03-08T14:00:00Z");
  });

  it.each([
    ["end", -5, { start: "2026-03-17", end: "2026-03-18" }],
    ["end", 2, { start: "2026-03-17", end: "2026-03-21" }],
    ["start", 5, { start: "2026-03-18", end: "2026-03-19" }],
    ["start", -2, { start: "2026-03-15", end: "2026-03-19" }],
  ] as const)("keeps an all-day event at least a day when the %s moves %i days", (edge, days, expected) => {
    expect(resizeBy(allDay("d", "2026-03-17", "2026-03-19"), edge, { days, minutes: 0 }, NY)).toEqual({ ...expected, allDay: true });
  });
});

describe("toAllDay and toTimed", () => {
  it.each([
    ["within a day", timed("a", "2026-03-17 09:00", "2026-03-17 10:00", NY), "2026-03-17", "2026-03-18"],
    ["over midnight", timed("a", "2026-03-17 22:00", "2026-03-18 01:00", NY), "2026-03-17", "2026-03-19"],
    ["ending at local midnight", timed("a", "2026-03-17 09:00", "2026-03-19 00:00", NY), "2026-03-17", "2026-03-19"],
    ["zero length at midnight", timed("a", "2026-03-17 00:00", "2026-03-17 00:00", NY), "2026-03-17", "2026-03-18"],
  ])("turns a timed event %s into all-day dates", (_n, event, start, end) => {
    expect(toAllDay(event, NY)).toEqual({ start, end, allDay: true });
  });

  it("returns an all-day event unchanged", () => {
    expect(toAllDay(allDay("d", "2026-03-17", "2026-03-18"), NY)).toEqual({ start: "2026-03-17", end: "2026-03-18", allDay: true });
    const t = timed("a", "2026-03-17 09:00", "2026-03-17 10:00", NY);
    expect(toTimed(t, { date: "2026-03-20", startMinute: 0 }, NY)).toEqual({ start: t.start, end: t.end, allDay: false });
  });

  it.each([
    [{ date: "2026-03-17", startMinute: 540 }, "2026-03-17T13:00:00Z", "2026-03-17T14:00:00Z"],
    [{ date: "2026-03-17", startMinute: 540, durationMinutes: 0 }, "2026-03-17T13:00:00Z", "2026-03-17T13:01:00Z"],
    // Elapsed minutes: 180 minutes after midnight is 04:00 local on the spring-forward day.
    [{ date: "2026-03-08", startMinute: 180, durationMinutes: 30 }, "2026-03-08T08:00:00Z", "2026-03-08T08:30:00Z"],
  ])("turns an all-day event into a timed one at %o", (at, start, end) => {
    expect(toTimed(allDay("d", "2026-03-17", "2026-03-18"), at, NY)).toEqual({ start, end, allDay: false });
  });
});

describe("createRange", () => {
  const full = { startMinute: 0, endMinute: 1440 };

  it.each([
    ["dragged upwards", { anchorMinute: 610, currentMinute: 580, snapMinutes: 15 }, "2026-03-17T13:45:00Z", "2026-03-17T14:00:00Z"],
    ["at the end of the day", { anchorMinute: 1430, currentMinute: 1430, snapMinutes: 30 }, "2026-03-18T03:30:00Z", "2026-03-18T04:00:00Z"],
    ["without movement", { anchorMinute: 605, currentMinute: 605, snapMinutes: 15 }, "2026-03-17T14:00:00Z", "2026-03-17T14:15:00Z"],
    ["downwards", { anchorMinute: 600, currentMinute: 700, snapMinutes: 30 }, "2026-03-17T14:00:00Z", "2026-03-17T15:30:00Z"],
    ["short upwards with a minimum", { anchorMinute: 600, currentMinute: 590, snapMinutes: 15, minDurationMinutes: 60 }, "2026-03-17T13:00:00Z", "2026-03-17T14:00:00Z"],
  ])("%s", (_n, drag, start, end) => {
    expect(createRange({ date: "2026-03-17", window: full, ...drag }, NY)).toEqual({ start, end, allDay: false });
  });

  it("keeps the minimum inside a window whose edge is in the way", () => {
    const window = { startMinute: 480, endMinute: 1080 };
    expect(createRange({ date: "2026-03-17", window, anchorMinute: 1075, currentMinute: 1079, snapMinutes: 30, minDurationMinutes: 60 }, NY)).toEqual(
      rangeFromMinutes("2026-03-17", 1020, 1080, NY),
    );
    expect(createRange({ date: "2026-03-17", window, anchorMinute: 300, currentMinute: 200, snapMinutes: 30 }, NY)).toEqual(
      rangeFromMinutes("2026-03-17", 480, 510, NY),
    );
  });

  it("orders the two minutes of rangeFromMinutes", () => {
    expect(rangeFromMinutes("2026-03-17", 600, 540, NY)).toEqual({ start: "2026-03-17T13:00:00Z", end: "2026-03-17T14:00:00Z", allDay: false });
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { dayGrid, placeSpan, splitTimed } from "./grid";
import { layoutOptionsKey, normalizeLayoutOptions } from "./options";
import { layoutWeek } from "./week";
import { layoutAllDay } from "./allDay";
import { allDay, timed } from "./testEvents";
import type { LayoutEvent, LayoutOptions } from "./types";

const Z = "Europe/Berlin";
const week = { start: "2026-03-16", days: 7 };
const opts: LayoutOptions = { timeZone: Z, slotMinutes: 30 };

function day(layout: ReturnType<typeof layoutWeek>, date: string) {
  const d = layout.days.find((x) => x.date === date);
  if (!d) throw new Error(`no day ${date}`);
  return d;
}

describe("normalizeLayoutOptions", () => {
  it("fills the defaults in and keys them in a fixed order", () => {
    const r = normalizeLayoutOptions(opts);
    expect(r).toEqual({
      timeZone: Z,
      dayStartMinute: 0,
      dayEndMinute: 1440,
      slotMinutes: 30,
      overlap: "columns",
      minPillMinutes: 30,
      density: "comfortable",
      hourHeightPx: 64,
      cascadeMaxColumns: 3,
      cascadeStep: 0.15,
      allDayRowMinMinutes: 1440,
    });
    expect(layoutOptionsKey(r)).toBe("Europe/Berlin|0|1440|30|columns|30|comfortable|64|3|0.15|1440");
  });

  it.each([
    [{ density: "compact" }, { hourHeightPx: 48 }],
    [{ density: "touch" }, { hourHeightPx: 80 }],
    [{ density: "touch", hourHeightPx: 10 }, { hourHeightPx: 10 }],
    [{ dayStartMinute: -30, dayEndMinute: 2000 }, { dayStartMinute: 0, dayEndMinute: 1440 }],
    [{ minPillMinutes: -5 }, { minPillMinutes: 0 }],
    [{ cascadeMaxColumns: 0.5 }, { cascadeMaxColumns: 1 }],
    [{ cascadeMaxColumns: 4.9 }, { cascadeMaxColumns: 4 }],
    [{ allDayRowMinMinutes: 0 }, { allDayRowMinMinutes: 1 }],
  ] as const)("resolves %o", (given, expected) => {
    expect(normalizeLayoutOptions({ ...opts, ...given })).toMatchObject(expected);
  });

  it.each([
    [{ dayStartMinute: 0, dayEndMinute: 0 }, "dayEndMinute (0) must exceed dayStartMinute (0)"],
    [{ dayStartMinute: 600, dayEndMinute: 480 }, "dayEndMinute (480) must exceed dayStartMinute (600)"],
    [{ hourHeightPx: 0 }, "hourHeightPx must be positive, got 0"],
    [{ hourHeightPx: -3 }, "hourHeightPx must be positive, got -3"],
    [{ cascadeStep: 0 }, "cascadeStep must be in (0, 0.5], got 0"],
    [{ cascadeStep: 0.51 }, "cascadeStep must be in (0, 0.5], got 0.51"],
  ])("refuses %o", (given, message) => {
    expect(() => normalizeLayoutOptions({ ...opts, ...given })).toThrow(new RangeError(message));
  });
});

describe("day grid and placement", () => {
  const grid = dayGrid(week, Z);

  it("has days + 1 boundaries", () => {
    expect(grid.startsMs).toHaveLength(8);
    expect(grid.dates[0]).toBe("2026-03-16");
    expect(grid.firstEpochDay).toBe(20528);
  });

  it.each([0, -1])("refuses a range of %i days", (days) => {
    expect(() => dayGrid({ start: "2026-03-16", days }, Z)).toThrow(new RangeError(`range.days must be positive, got ${days}`));
  });

  it.each([
    ["timed inside one day", timed("a", "2026-03-17 09:00", "2026-03-17 10:00", Z), { startDayIndex: 1, spanDays: 1, timed: true, continuesBefore: false, continuesAfter: false }],
    ["timed over midnight", timed("a", "2026-03-17 23:00", "2026-03-18 01:00", Z), { startDayIndex: 1, spanDays: 2, timed: false }],
    ["timed ending at midnight", timed("a", "2026-03-17 23:00", "2026-03-18 00:00", Z), { startDayIndex: 1, spanDays: 1, timed: true }],
    ["timed starting before the range", timed("a", "2026-03-15 22:00", "2026-03-16 02:00", Z), { startDayIndex: 0, spanDays: 1, continuesBefore: true, timed: false }],
    ["timed running past the range", timed("a", "2026-03-22 22:00", "2026-03-23 02:00", Z), { startDayIndex: 6, spanDays: 1, continuesAfter: true }],
    ["zero length at the first boundary", timed("a", "2026-03-16 00:00", "2026-03-16 00:00", Z), { startDayIndex: 0, spanDays: 1, timed: true }],
    ["all-day one day", allDay("a", "2026-03-17", "2026-03-18"), { startDayIndex: 1, spanDays: 1, timed: false }],
    ["all-day whose end is not after its start", allDay("a", "2026-03-17", "2026-03-17"), { startDayIndex: 1, spanDays: 1 }],
    ["all-day end before start", allDay("a", "2026-03-17", "2026-03-10"), { startDayIndex: 1, spanDays: 1 }],
    ["all-day across both edges", allDay("a", "2026-03-01", "2026-04-01"), { startDayIndex: 0, spanDays: 7, continuesBefore: true, continuesAfter: true }],
    ["all-day from a date-time text", { id: "a", allDay: true, start: "2026-03-17T00:00:00.000Z", end: "2026-03-19T00:00:00.000Z" }, { startDayIndex: 1, spanDays: 2 }],
  ])("places %s", (_name, event, expected) => {
    expect(placeSpan(event, grid)).toMatchObject(expected);
  });

  it.each([
    ["zero length at the last boundary", timed("a", "2026-03-23 00:00", "2026-03-23 00:00", Z)],
    ["timed ending at the first boundary", timed("a", "2026-03-15 23:00", "2026-03-16 00:00", Z)],
    ["all-day before the range", allDay("a", "2026-03-10", "2026-03-16")],
    ["all-day after the range", allDay("a", "2026-03-23", "2026-03-24")],
  ])("drops %s", (_name, event) => {
    expect(placeSpan(event, grid)).toBeNull();
  });

  it("splits an event over midnight into two segments", () => {
    const segs = splitTimed(timed("a", "2026-03-17 22:00", "2026-03-18 02:00", Z), grid);
    expect(segs.map(({ date, startMinute, endMinute, continuesBefore, continuesAfter }) => ({ date, startMinute, endMinute, continuesBefore, continuesAfter }))).toEqual([
      { date: "2026-03-17", startMinute: 1320, endMinute: 1440, continuesBefore: false, continuesAfter: true },
      { date: "2026-03-18", startMinute: 0, endMinute: 120, continuesBefore: true, continuesAfter: false },
    ]);
  });

  it("keeps an event ending exactly at midnight on its first day", () => {
    const segs = splitTimed(timed("a", "2026-03-17 23:00", "2026-03-18 00:00", Z), grid);
    expect(segs).toHaveLength(1);
    expect(segs[0]).toMatchObject({ startMinute: 1380, endMinute: 1440, continuesAfter: false });
  });

  it("gives nothing for an all-day event and accepts times already read", () => {
    expect(splitTimed(allDay("a", "2026-03-17", "2026-03-18"), grid)).toEqual([]);
    const e = timed("a", "2026-03-17 10:00", "2026-03-17 11:00", Z);
    expect(splitTimed(e, grid, { startMs: Date.parse(e.start), endMs: Date.parse(e.end) })).toEqual(splitTimed(e, grid));
  });

  it("measures elapsed minutes across a daylight-saving change", () => {
    const g = dayGrid({ start: "2026-03-29", days: 1 }, Z);
    const segs = splitTimed(timed("a", "2026-03-29 01:00", "2026-03-29 04:00", Z), g);
    expect(segs[0]).toMatchObject({ startMinute: 60, endMinute: 180 });
  });
});

function geometry(layout: ReturnType<typeof layoutWeek>, date: string) {
  return day(layout, date).events.map((e) => ({
    id: e.event.id,
    column: e.column,
    columnCount: e.columnCount,
    left: e.leftFraction,
    width: e.widthFraction,
    cluster: e.clusterIndex,
  }));
}

describe("layoutWeek columns", () => {
  it("lays out the three-event chain in two columns", () => {
    const events = [
      timed("a", "2026-03-17 09:00", "2026-03-17 10:00", Z),
      timed("b", "2026-03-17 09:30", "2026-03-17 10:30", Z),
      timed("c", "2026-03-17 10:00", "2026-03-17 11:00", Z),
    ];
    const layout = layoutWeek(events, week, opts);
    expect(geometry(layout, "2026-03-17")).toEqual([
      { id: "a", column: 0, columnCount: 2, left: 0, width: 0.5, cluster: 0 },
      { id: "b", column: 1, columnCount: 2, left: 0.5, width: 0.5, cluster: 0 },
      { id: "c", column: 0, columnCount: 2, left: 0, width: 0.5, cluster: 0 },
    ]);
    const cascaded = layoutWeek(events, week, { ...opts, overlap: "cascade" });
    const b = day(cascaded, "2026-03-17").events[1];
    expect(b).toMatchObject({ cascadeOffset: 0.15, leftFraction: 0.15, widthFraction: 0.85 });
    expect(day(cascaded, "2026-03-17").events[0]).toMatchObject({ leftFraction: 0, widthFraction: 1 });
  });

  it("puts touching events in separate clusters at full width", () => {
    const layout = layoutWeek(
      [timed("a", "2026-03-17 10:00", "2026-03-17 11:00", Z), timed("b", "2026-03-17 11:00", "2026-03-17 12:00", Z)],
      week,
      opts,
    );
    expect(geometry(layout, "2026-03-17")).toEqual([
      { id: "a", column: 0, columnCount: 1, left: 0, width: 1, cluster: 0 },
      { id: "b", column: 0, columnCount: 1, left: 0, width: 1, cluster: 1 },
    ]);
  });

  it("spans free columns to the right", () => {
    // a and b overlap; c overlaps a only, so it may widen into b's column.
    const layout = layoutWeek(
      [
        timed("a", "2026-03-17 09:00", "2026-03-17 12:00", Z),
        timed("b", "2026-03-17 09:00", "2026-03-17 10:00", Z),
        timed("d", "2026-03-17 09:00", "2026-03-17 09:30", Z),
        timed("c", "2026-03-17 10:30", "2026-03-17 11:00", Z),
      ],
      week,
      opts,
    );
    const g = geometry(layout, "2026-03-17");
    expect(g.map((x) => [x.id, x.column, x.width])).toEqual([
      ["a", 0, 1 / 3],
      ["b", 1, 1 / 3],
      ["d", 2, 1 / 3],
      ["c", 1, 2 / 3],
    ]);
  });

  it("falls back to columns when four events overlap in cascade mode", () => {
    const events = ["a", "b", "c", "d"].map((id) => timed(id, "2026-03-17 09:00", "2026-03-17 10:00", Z));
    const layout = layoutWeek(events, week, { ...opts, overlap: "cascade" });
    expect(geometry(layout, "2026-03-17").map((g) => [g.left, g.width])).toEqual([
      [0, 0.25],
      [0.25, 0.25],
      [0.5, 0.25],
      [0.75, 0.25],
    ]);
    expect(day(layout, "2026-03-17").events.every((e) => e.cascadeOffset === 0)).toBe(true);
  });

  it.each([
    [3, 0.5],
    [5, 0.25],
    [9, 0.15],
  ])("never cascades a block to zero width (%i columns, step %f)", (count, step) => {
    const events = Array.from({ length: count }, (_, i) => timed(`e${i}`, "2026-03-17 09:00", "2026-03-17 10:00", Z));
    const layout = layoutWeek(events, week, { ...opts, overlap: "cascade", cascadeMaxColumns: 20, cascadeStep: step });
    const placed = day(layout, "2026-03-17").events;
    expect(placed.every((e) => e.widthFraction > 0)).toBe(true);
    const cascaded = (count - 1) * step < 1;
    expect(placed.every((e) => (e.cascadeOffset > 0) === (cascaded && e.column > 0))).toBe(true);
    if (!cascaded) expect(placed.map((e) => e.widthFraction)).toEqual(placed.map(() => 1 / count));
  });

  it("orders equal tops longer first, then by key", () => {
    const layout = layoutWeek(
      [
        timed("z", "2026-03-17 09:00", "2026-03-17 10:00", Z),
        timed("y", "2026-03-17 09:00", "2026-03-17 11:00", Z),
        timed("x", "2026-03-17 09:00", "2026-03-17 10:00", Z),
      ],
      week,
      opts,
    );
    expect(geometry(layout, "2026-03-17").map((g) => [g.id, g.column])).toEqual([
      ["y", 0],
      ["x", 1],
      ["z", 2],
    ]);
  });

  it("draws a zero-length event with the minimum height", () => {
    const layout = layoutWeek([timed("a", "2026-03-17 10:00", "2026-03-17 10:00", Z)], week, opts);
    const e = day(layout, "2026-03-17").events[0];
    expect(e).toMatchObject({ startMinute: 600, endMinute: 600, topMinutes: 600, heightMinutes: 30, topPx: 640, heightPx: 32, key: "a@2026-03-17" });
  });

  it("grows a short event at the foot of the window upwards", () => {
    const layout = layoutWeek([timed("a", "2026-03-17 23:50", "2026-03-18 00:00", Z)], week, opts);
    const e = day(layout, "2026-03-17").events[0];
    expect(e).toMatchObject({ topMinutes: 1410, heightMinutes: 30, clippedBottom: false });
  });

  it("keeps a zero-length event at the range's first boundary and drops one at its last", () => {
    const layout = layoutWeek(
      [timed("first", "2026-03-16 00:00", "2026-03-16 00:00", Z), timed("last", "2026-03-23 00:00", "2026-03-23 00:00", Z)],
      week,
      opts,
    );
    const all = layout.days.flatMap((d) => d.events.map((e) => e.key));
    expect(all).toEqual(["first@2026-03-16"]);
  });

  it("sends an event of 24 hours to the all-day row and keeps 23:59 in the grid", () => {
    const layout = layoutWeek(
      [timed("full", "2026-03-17 09:00", "2026-03-18 09:00", Z), timed("short", "2026-03-17 09:00", "2026-03-18 08:59", Z)],
      week,
      opts,
    );
    expect(layout.allDay.placements.map((p) => [p.key, p.startDayIndex, p.spanDays])).toEqual([["full@2026-03-17", 1, 2]]);
    const grid = layout.days.flatMap((d) => d.events.map((e) => e.key));
    expect(grid).toEqual(["short@2026-03-17", "short@2026-03-18"]);
  });

  it("honours a lower all-day threshold", () => {
    const layout = layoutWeek([timed("a", "2026-03-17 09:00", "2026-03-17 15:00", Z)], week, { ...opts, allDayRowMinMinutes: 360 });
    expect(layout.allDay.placements).toHaveLength(1);
    expect(layout.days.every((d) => d.events.length === 0)).toBe(true);
  });

  it("clips to a visible window and counts what lies outside it", () => {
    const layout = layoutWeek(
      [
        timed("early", "2026-03-17 06:00", "2026-03-17 07:00", Z),
        timed("across", "2026-03-17 07:30", "2026-03-17 09:00", Z),
        timed("late", "2026-03-17 19:00", "2026-03-17 20:00", Z),
        timed("edge", "2026-03-17 08:00", "2026-03-17 08:00", Z),
      ],
      week,
      { ...opts, dayStartMinute: 480, dayEndMinute: 1080, hourHeightPx: 60 },
    );
    const d = day(layout, "2026-03-17");
    expect(d.window).toEqual({ startMinute: 480, endMinute: 1080 });
    expect(d.heightPx).toBe(600);
    expect(d.hiddenBeforeWindow).toBe(1);
    expect(d.hiddenAfterWindow).toBe(1);
    expect(d.events.map((e) => [e.event.id, e.topMinutes, e.heightMinutes, e.clippedTop])).toEqual([
      ["across", 0, 60, true],
      ["edge", 0, 30, false],
    ]);
  });

  it("measures a window in elapsed minutes on a daylight-saving day", () => {
    const layout = layoutWeek([], { start: "2026-03-29", days: 1 }, { ...opts, dayStartMinute: 480, dayEndMinute: 1080 });
    expect(layout.days[0]).toMatchObject({ dayLengthMinutes: 1380, window: { startMinute: 420, endMinute: 1020 } });
    expect(layout.days[0]?.hourMarks).toHaveLength(23);
  });

  it("lays an event across the spring-forward night in elapsed minutes", () => {
    const layout = layoutWeek([timed("a", "2026-03-29 01:00", "2026-03-29 04:00", Z)], { start: "2026-03-29", days: 1 }, { ...opts, hourHeightPx: 60 });
    expect(layout.days[0]?.events[0]).toMatchObject({ topMinutes: 60, heightMinutes: 120, topPx: 60, heightPx: 120 });
  });
});

describe("unreadable events", () => {
  afterEach(() => vi.restoreAllMocks());

  it("drops an event whose times cannot be read and logs it once", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const good = timed("good", "2026-03-17 09:00", "2026-03-17 10:00", Z);
    const bad: LayoutEvent = { id: "bad-1", allDay: false, start: "yesterday", end: "2026-03-17T10:00:00Z" };
    const badDay: LayoutEvent = { id: "bad-2", allDay: true, start: "2026-13-01", end: "2026-13-02" };
    for (let i = 0; i < 3; i++) {
      const layout = layoutWeek([bad, good, badDay], week, opts);
      expect(layout.days.flatMap((d) => d.events.map((e) => e.event.id))).toEqual(["good"]);
      expect(layout.allDay.placements).toEqual([]);
      expect(layoutAllDay([badDay, bad], week, Z).placements).toEqual([]);
    }
    expect(warn).toHaveBeenCalledTimes(2);
    expect(String(warn.mock.calls[0]?.[0])).toMatch(/^Pellory: event bad-1 /);
    expect(String(warn.mock.calls[1]?.[0])).toMatch(/^Pellory: event bad-2 /);
  });
});

describe("layoutAllDay", () => {
  it("stacks by first day, longer first, timed after all-day by start, then id", () => {
    const layout = layoutAllDay(
      [
        allDay("short", "2026-03-17", "2026-03-18"),
        allDay("long", "2026-03-17", "2026-03-20"),
        timed("timed", "2026-03-17 08:00", "2026-03-18 08:00", Z),
        allDay("b", "2026-03-18", "2026-03-19"),
        allDay("a", "2026-03-18", "2026-03-19"),
        allDay("later", "2026-03-20", "2026-03-21"),
        allDay("outside", "2026-03-01", "2026-03-02"),
      ],
      week,
      Z,
    );
    expect(layout.placements.map((p) => [p.key, p.row, p.startDayIndex, p.spanDays])).toEqual([
      ["long@2026-03-17", 0, 1, 3],
      ["timed@2026-03-17", 1, 1, 2],
      ["short@2026-03-17", 2, 1, 1],
      // "short" has ended, so its row is free again.
      ["a@2026-03-18", 2, 2, 1],
      ["b@2026-03-18", 3, 2, 1],
      ["later@2026-03-20", 0, 4, 1],
    ]);
    expect(layout.rowCount).toBe(4);
  });

  it("keys an event that began before the range by its first shown day", () => {
    const layout = layoutAllDay([allDay("x", "2026-03-10", "2026-03-18")], week, Z);
    expect(layout.placements[0]).toMatchObject({ key: "x@2026-03-16", continuesBefore: true, continuesAfter: false, spanDays: 2 });
  });
});

import { describe, expect, test } from "vitest";
import { columnStops, monthFocusMove, nextStop, onSlotGrid, resolveColumn, type NavKey, type Stop, type StopColumn } from "./keyboard";

const axis = { start: 0, end: 1440 };
const slot = 30;
const h = (hhmm: string) => {
  const [a, b] = hhmm.split(":").map(Number) as [number, number];
  return a * 60 + b;
};

describe("the stops of a column", () => {
  test("all-day chips by row, then per slot the events drawn from it, or the slot", () => {
    const input: StopColumn = {
      chips: [{ id: "b", key: "b@d", row: 1 }, { id: "a", key: "a@d", row: 0 }],
      blocks: [
        { id: "late", key: "late@d", top: h("09:10"), left: 0.5 },
        { id: "early", key: "early@d", top: h("09:10"), left: 0 },
        { id: "long", key: "long@d", top: h("10:00"), left: 0 },
      ],
    };
    const stops = columnStops(2, input, axis, slot);
    expect(stops.slice(0, 2)).toEqual([
      { kind: "event", column: 2, id: "a", key: "a@d", zone: "allday", minute: 0 },
      { kind: "event", column: 2, id: "b", key: "b@d", zone: "allday", minute: 0 },
    ]);
    const body = stops.slice(2).map((s) => (s.kind === "event" ? `${s.id}@${s.minute}` : s.kind === "slot" ? String(s.minute) : s.kind));
    expect(body.slice(17, 23)).toEqual(["510", "early@540", "late@540", "570", "long@600", "630"]);
    expect(stops).toHaveLength(2 + 48 - 2 + 3); // the 09:00 and 10:00 slots are their events
  });

  test("a column without chips has one all-day slot; a narrowed axis starts its slots there", () => {
    const stops = columnStops(0, { chips: [], blocks: [] }, { start: 420, end: 600 }, slot);
    expect(stops).toEqual([
      { kind: "allday-slot", column: 0 },
      ...[420, 450, 480, 510, 540, 570].map((minute) => ({ kind: "slot", column: 0, minute })),
    ]);
  });

  test.each([
    [h("09:10"), h("09:00")],
    [h("09:00"), h("09:00")],
    [h("23:59"), h("23:30")],
    [-40, 0],
    [h("25:00"), h("23:30")],
  ])("minute %d on the slot grid is %d", (m, expected) => {
    expect(onSlotGrid(m, axis, slot)).toBe(expected);
  });
});

describe("the next stop", () => {
  // Three columns; a chip on Monday, a 09:00 event on Tuesday.
  const columns: Stop[][] = [
    columnStops(0, { chips: [{ id: "trip", key: "trip@mon", row: 0 }], blocks: [] }, axis, slot),
    columnStops(1, { chips: [], blocks: [{ id: "gym", key: "gym@tue", top: h("09:00"), left: 0 }] }, axis, slot),
    columnStops(2, { chips: [], blocks: [] }, axis, slot),
  ];
  const s = (column: number, hhmm: string): Stop => ({ kind: "slot", column, minute: h(hhmm) });
  const gym: Stop = { kind: "event", column: 1, id: "gym", key: "gym@tue", zone: "body", minute: h("09:00") };
  const trip: Stop = { kind: "event", column: 0, id: "trip", key: "trip@mon", zone: "allday", minute: 0 };
  const allDaySlot = (column: number): Stop => ({ kind: "allday-slot", column });

  const cases: { name: string; from: Stop; key: NavKey; ctrl?: boolean; to: Stop | null | { page: 1 | -1; cursor: Stop } }[] = [
    { name: "down to the next slot", from: s(1, "08:00"), key: "ArrowDown", to: s(1, "08:30") },
    { name: "down onto an event", from: s(1, "08:30"), key: "ArrowDown", to: gym },
    { name: "down from an event", from: gym, key: "ArrowDown", to: s(1, "09:30") },
    { name: "up from the first slot into the all-day row", from: s(0, "00:00"), key: "ArrowUp", to: trip },
    { name: "up from the all-day stop stays", from: trip, key: "ArrowUp", to: null },
    { name: "down from the last slot stays", from: s(2, "23:30"), key: "ArrowDown", to: null },
    { name: "an event stop gone: down from its minute", from: { ...gym, key: "gone" }, key: "ArrowDown", to: gym },
    { name: "an event stop gone: up from its minute", from: { ...gym, key: "gone" }, key: "ArrowUp", to: s(1, "08:30") },
    { name: "right at the same minute", from: s(0, "09:00"), key: "ArrowRight", to: gym },
    { name: "left from an event at its minute", from: gym, key: "ArrowLeft", to: s(0, "09:00") },
    { name: "right from the all-day row to the all-day stop", from: trip, key: "ArrowRight", to: allDaySlot(1) },
    { name: "left from an all-day slot onto a chip", from: allDaySlot(1), key: "ArrowLeft", to: trip },
    { name: "right from the last column pages forward into the first", from: s(2, "14:30"), key: "ArrowRight", to: { page: 1, cursor: s(0, "14:30") } },
    { name: "left from the first column pages back into the last", from: s(0, "14:30"), key: "ArrowLeft", to: { page: -1, cursor: s(-1, "14:30") } },
    { name: "left from the first column's all-day row pages back to an all-day slot", from: trip, key: "ArrowLeft", to: { page: -1, cursor: allDaySlot(-1) } },
    { name: "Home to the column's first body stop", from: s(0, "14:30"), key: "Home", to: s(0, "00:00") },
    { name: "End to the column's last body stop", from: trip, key: "End", to: s(0, "23:30") },
    { name: "Ctrl+Home to the first stop of the first column", from: s(2, "14:30"), key: "Home", ctrl: true, to: trip },
    { name: "Ctrl+End to the last stop of the last column", from: s(0, "10:00"), key: "End", ctrl: true, to: s(2, "23:30") },
    { name: "PageDown an hour later", from: s(1, "08:00"), key: "PageDown", to: gym },
    { name: "PageUp an hour earlier", from: gym, key: "PageUp", to: s(1, "08:00") },
    { name: "PageDown near the end stops at the last slot", from: s(1, "23:00"), key: "PageDown", to: s(1, "23:30") },
    { name: "PageUp near the start stops at the first slot", from: s(1, "00:30"), key: "PageUp", to: s(1, "00:00") },
    { name: "PageDown from the all-day row to the first body stop", from: trip, key: "PageDown", to: s(0, "00:00") },
    { name: "PageUp from the all-day row stays", from: allDaySlot(2), key: "PageUp", to: null },
  ];
  test.each(cases)("$name", ({ from, key, ctrl, to }) => {
    const result = nextStop(columns, from, key, ctrl ?? false, axis, slot);
    if (to === null) expect(result).toBeNull();
    else if ("page" in to) expect(result).toEqual(to);
    else expect(result).toEqual({ stop: to });
  });

  test("a page result's last column is resolved against the new pane", () => {
    expect(resolveColumn(s(-1, "14:30"), 7)).toEqual(s(6, "14:30"));
    expect(resolveColumn(s(0, "14:30"), 7)).toEqual(s(0, "14:30"));
    expect(resolveColumn(s(5, "14:30"), 3)).toEqual(s(2, "14:30"));
  });
});

describe("month cells by key", () => {
  // March 2026 shown in Sunday weeks: March 1 to April 11.
  const shown = { start: "2026-03-01", days: 42 };
  test.each([
    ["ArrowRight", "2026-03-04", 0, { date: "2026-03-05", page: 0 }],
    ["ArrowLeft", "2026-03-04", 0, { date: "2026-03-03", page: 0 }],
    ["ArrowDown", "2026-03-04", 0, { date: "2026-03-11", page: 0 }],
    ["ArrowUp", "2026-03-04", 0, { date: "2026-02-25", page: -1 }],
    ["ArrowDown", "2026-04-08", 0, { date: "2026-04-15", page: 1 }],
    ["ArrowLeft", "2026-03-01", 0, { date: "2026-02-28", page: -1 }],
    ["Home", "2026-03-04", 0, { date: "2026-03-01", page: 0 }],
    ["End", "2026-03-04", 0, { date: "2026-03-07", page: 0 }],
    ["Home", "2026-03-04", 1, { date: "2026-03-02", page: 0 }],
    ["End", "2026-03-08", 1, { date: "2026-03-08", page: 0 }],
    ["PageDown", "2026-03-04", 0, { date: "2026-04-01", page: 1 }],
    ["PageUp", "2026-03-04", 0, { date: "2026-02-04", page: -1 }],
  ] as const)("%s from %s (weeks from day %d)", (key, date, weekStart, expected) => {
    expect(monthFocusMove(date, key, weekStart, shown)).toEqual(expected);
  });
});

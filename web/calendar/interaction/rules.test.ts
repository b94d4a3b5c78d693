import { describe, expect, test } from "vitest";
import { dayBounds } from "../layout/days";
import { formatInstantMs } from "../layout/instants";
import { buildTimeAxis } from "../views/axis";
import {
  autoScrollStep, clampScroll, leavesTolerance, longPressElapsed, passesThreshold, startsGesture,
} from "./gesture";
import { autoScrollBand, axisMinuteAt, columnAt, elapsedMinuteAt, handleAt, nearestCell, positivePx, readPointer, zoneAt, type TimeGridGeometry } from "./geometry";
import {
  allDaySpan, clickCreateTarget, createDragTarget, localDays, monthDropDates, monthMoveStart, monthMoveTarget, moveStart, moveTarget,
  resizeAllDayTarget, resizeTimedTarget, sameTimes, type Times,
} from "./targets";

const zone = "America/Chicago";
const fullDay = { startMinute: 0, endMinute: 1440 };

/** An instant at a wall time of a plain day in the zone. */
function at(date: string, hhmm: string): string {
  const [h, m] = hhmm.split(":").map(Number) as [number, number];
  return formatInstantMs(dayBounds(date, zone).startEpochMs + (h * 60 + m) * 60_000);
}
const minute = (hhmm: string) => {
  const [h, m] = hhmm.split(":").map(Number) as [number, number];
  return h * 60 + m;
};
const timed = (date: string, from: string, to: string, endDate = date): Times => ({ start: at(date, from), end: at(endDate, to), allDay: false });
const days = (start: string, end: string): Times => ({ start, end, allDay: true });

describe("which presses start a gesture", () => {
  test.each([
    ["primary mouse, main button", { isPrimary: true, pointerType: "mouse", button: 0 }, true],
    ["primary mouse, other button", { isPrimary: true, pointerType: "mouse", button: 2 }, false],
    ["pen", { isPrimary: true, pointerType: "pen", button: 0 }, true],
    ["first finger", { isPrimary: true, pointerType: "touch", button: 0 }, true],
    ["second finger", { isPrimary: false, pointerType: "touch", button: 0 }, false],
  ])("%s", (_name, e, expected) => {
    expect(startsGesture(e)).toBe(expected);
  });
});

describe("mouse threshold and touch long press", () => {
  test.each([
    [{ x: 3, y: 0 }, false],
    [{ x: 4, y: 0 }, true],
    [{ x: 2, y: 2 }, false], // 2.83 px in a straight line
    [{ x: 3, y: 3 }, true], // 4.24 px
    [{ x: 0, y: -4 }, true],
  ])("a mouse moved by %o drags: %s", (to, expected) => {
    expect(passesThreshold({ x: 0, y: 0 }, to)).toBe(expected);
  });

  test.each([
    [349, false],
    [350, true],
    [1000, true],
  ])("a touch held %d ms lifts the event: %s", (held, expected) => {
    expect(longPressElapsed(held)).toBe(expected);
  });

  test.each([
    [{ x: 10, y: 0 }, false],
    [{ x: 11, y: 0 }, true],
    [{ x: 8, y: 7 }, true], // 10.6 px
  ])("a touch moved by %o before the long press scrolls instead: %s", (to, expected) => {
    expect(leavesTolerance({ x: 0, y: 0 }, to)).toBe(expected);
  });
});

describe("auto-scroll step by distance to the band", () => {
  const band = { top: 100, bottom: 600 };
  test.each([
    ["above the band's top", 90, 0],
    ["at the band's top", 100, -18],
    ["10 px into the top edge", 110, -Math.ceil(18 * 0.75 ** 2)],
    ["20 px into the top edge", 120, -5],
    ["39 px from the top", 139, -1],
    ["40 px from the top", 140, 0],
    ["in the middle", 350, 0],
    ["40 px from the bottom", 560, 0],
    ["30 px from the bottom", 570, Math.ceil(18 * 0.25 ** 2)],
    ["at the bottom", 600, 18],
    ["below the band", 700, 18],
  ])("%s", (_name, y, step) => {
    expect(autoScrollStep(y, band)).toBe(step);
  });

  test.each([
    [-5, 500, 0],
    [250, 500, 250],
    [510, 500, 500],
    [10, -3, 0],
  ])("offset %d within 0 and %d is %d", (offset, max, expected) => {
    expect(clampScroll(offset, max)).toBe(expected);
  });

  test("the band runs from the lower of the scroller's top and the all-day row's bottom", () => {
    expect(autoScrollBand({ top: 50, bottom: 800 }, 130)).toEqual({ top: 130, bottom: 800 });
    expect(autoScrollBand({ top: 200, bottom: 800 }, 130)).toEqual({ top: 200, bottom: 800 });
  });
});

describe("pointer to column, zone and minute", () => {
  const g: TimeGridGeometry = {
    columns: [{ left: 60, right: 160 }, { left: 160, right: 260 }, { left: 260, right: 360 }],
    allDayTop: 48,
    allDayBottom: 80,
    bodyTop: -400, // scrolled down by 480 px at 64 px an hour: 07:30 at the all-day row's bottom
    scrollTop: 480,
    hourHeight: 64,
    band: { top: 80, bottom: 800 },
  };
  test.each([
    ["left of the first column", 10, 0],
    ["inside the first", 100, 0],
    ["on the first's right edge", 160, 1],
    ["inside the last", 300, 2],
    ["right of the last", 900, 2],
  ])("x %s", (_name, x, column) => {
    expect(columnAt(g.columns, x as number)).toBe(column);
  });
  test.each([
    ["in the header", 20, "allday"],
    ["in the all-day row", 60, "allday"],
    ["at the body's start", 80, "body"],
  ])("y %s", (_name, y, z) => {
    expect(zoneAt(g, y as number)).toBe(z);
  });
  test.each([
    ["at the snapshot's scroll", 80, 480, 7.5 * 60],
    ["half an hour lower", 112, 480, 8 * 60],
    ["after the body scrolled 64 px further", 80, 544, 8.5 * 60],
  ])("minute %s", (_name, y, scroll, expected) => {
    expect(axisMinuteAt(g, 0, y as number, scroll as number)).toBeCloseTo(expected as number);
  });
  test("reads all three together", () => {
    expect(readPointer(g, 0, { x: 200, y: 112 }, 480)).toEqual({ column: 1, zone: "body", axisMinute: 480 });
  });
  test.each([
    ["64px", 64],
    [" 80px ", 80],
    ["0px", null],
    ["-5px", null],
    ["4rem", null],
    ["", null],
    ["calc(1px)", null],
  ])("hour height %j", (value, expected) => {
    expect(positivePx(value)).toBe(expected);
  });
});

describe("which resize handle a press on an item's wrapper is on", () => {
  const block = { left: 100, right: 200, top: 300, bottom: 400 };
  const short = { left: 100, right: 200, top: 300, bottom: 310 };
  test.each([
    ["a block's top", "start end", block, { x: 150, y: 303 }, "block", "start"],
    ["a block's bottom", "start end", block, { x: 150, y: 396 }, "block", "end"],
    ["a block's middle", "start end", block, { x: 150, y: 350 }, "block", undefined],
    ["the top of a piece that goes on before", "end", block, { x: 150, y: 302 }, "block", undefined],
    ["the bottom of a piece that goes on after", "start", block, { x: 150, y: 398 }, "block", undefined],
    ["where both meet on a short block: the end's", "start end", short, { x: 150, y: 305 }, "block", "end"],
    ["a chip's left side", "start end", block, { x: 103, y: 350 }, "chip", "start"],
    ["a chip's right side", "start end", block, { x: 197, y: 305 }, "chip", "end"],
    ["outside the item", "start end", block, { x: 150, y: 410 }, "block", undefined],
    ["an item without handles", null, block, { x: 150, y: 302 }, "block", undefined],
  ] as const)("%s", (_name, edges, rect, p, placement, expected) => {
    expect(handleAt(edges, rect, p, placement, 6)).toBe(expected);
  });
  test("a finger's wider handles", () => {
    expect(handleAt("start end", block, { x: 150, y: 310 }, "block", 6)).toBeUndefined();
    expect(handleAt("start end", block, { x: 150, y: 310 }, "block", 12)).toBe("start");
  });
});

describe("moving in the time grid", () => {
  const snap = 15;
  test.each([
    {
      name: "grabbed at 09:40, dropped at 11:52: the start rounds from 11:22",
      event: timed("2026-03-04", "09:10", "10:00"), startDate: "2026-03-04", press: at("2026-03-04", "09:40"),
      place: { date: "2026-03-04", zone: "body", minute: minute("11:52") }, expected: timed("2026-03-04", "11:15", "12:05"),
    },
    {
      name: "to another day at the same time",
      event: timed("2026-03-04", "09:00", "10:00"), startDate: "2026-03-04", press: at("2026-03-04", "09:00"),
      place: { date: "2026-03-06", zone: "body", minute: minute("09:05") }, expected: timed("2026-03-06", "09:00", "10:00"),
    },
    {
      name: "an all-day event into the body at 14:20",
      event: days("2026-03-05", "2026-03-06"), startDate: "2026-03-05", press: null,
      place: { date: "2026-03-05", zone: "body", minute: minute("14:20") }, expected: timed("2026-03-05", "14:15", "15:15"),
    },
    {
      name: "a timed event into the all-day row covers its local dates",
      event: timed("2026-03-04", "22:00", "02:00", "2026-03-05"), startDate: "2026-03-04", press: at("2026-03-04", "23:00"),
      place: { date: "2026-03-04", zone: "allday", minute: 0 }, expected: days("2026-03-04", "2026-03-06"),
    },
    {
      name: "a timed event into the all-day row of the next day",
      event: timed("2026-03-04", "09:00", "10:00"), startDate: "2026-03-04", press: at("2026-03-04", "09:30"),
      place: { date: "2026-03-05", zone: "allday", minute: 0 }, expected: days("2026-03-05", "2026-03-06"),
    },
    {
      name: "an all-day chip two days along the row",
      event: days("2026-03-02", "2026-03-04"), startDate: "2026-03-03", press: null,
      place: { date: "2026-03-05", zone: "allday", minute: 0 }, expected: days("2026-03-04", "2026-03-06"),
    },
    {
      name: "across the spring change the wall time stays",
      event: timed("2026-03-07", "09:00", "10:00"), startDate: "2026-03-07", press: at("2026-03-07", "09:00"),
      place: { date: "2026-03-08", zone: "body", minute: minute("08:00") }, expected: { start: "2026-03-08T14:00:00Z", end: "2026-03-08T15:00:00Z", allDay: false },
    },
  ] as const)("$name", ({ event, startDate, press, place, expected }) => {
    const s = moveStart(event, startDate, press === null ? null : Date.parse(press));
    expect(moveTarget(s, place, snap, zone)).toEqual(expected);
  });

  test("dropping where it started gives the same times", () => {
    const event = timed("2026-03-04", "09:10", "10:00");
    const s = moveStart(event, "2026-03-04", Date.parse(at("2026-03-04", "09:40")));
    expect(sameTimes(moveTarget(s, { date: "2026-03-04", zone: "body", minute: minute("09:40") }, snap, zone), event)).toBe(false); // snaps to 09:15
    const onGrid = timed("2026-03-04", "09:00", "10:00");
    const t = moveStart(onGrid, "2026-03-04", Date.parse(at("2026-03-04", "09:40")));
    expect(sameTimes(moveTarget(t, { date: "2026-03-04", zone: "body", minute: minute("09:43") }, snap, zone), onGrid)).toBe(true);
  });
});

describe("resizing", () => {
  test.each([
    { name: "the end of 10:00-11:00 dragged above 10:00 keeps a snap step", event: timed("2026-03-04", "10:00", "11:00"), edge: "end", to: "09:20", expected: timed("2026-03-04", "10:00", "10:15") },
    { name: "the end to 12:37 rounds to 12:30", event: timed("2026-03-04", "10:00", "11:00"), edge: "end", to: "12:37", expected: timed("2026-03-04", "10:00", "12:30") },
    { name: "the start to 08:08 rounds to 08:15", event: timed("2026-03-04", "10:00", "11:00"), edge: "start", to: "08:08", expected: timed("2026-03-04", "08:15", "11:00") },
    { name: "the start below the end keeps a snap step", event: timed("2026-03-04", "10:00", "11:00"), edge: "start", to: "13:00", expected: timed("2026-03-04", "10:45", "11:00") },
  ] as const)("$name", ({ event, edge, to, expected }) => {
    expect(resizeTimedTarget(event, edge, { date: "2026-03-04", minute: minute(to) }, 15, zone)).toEqual(expected);
  });

  test.each([
    { name: "the end one column right", edge: "end", from: "2026-03-04", to: "2026-03-05", expected: days("2026-03-03", "2026-03-06") },
    { name: "the end far left keeps one day", edge: "end", from: "2026-03-04", to: "2026-03-01", expected: days("2026-03-03", "2026-03-04") },
    { name: "the start one column left", edge: "start", from: "2026-03-03", to: "2026-03-02", expected: days("2026-03-02", "2026-03-05") },
    { name: "the start past the end keeps one day", edge: "start", from: "2026-03-03", to: "2026-03-07", expected: days("2026-03-04", "2026-03-05") },
  ] as const)("all-day chip: $name", ({ edge, from, to, expected }) => {
    expect(resizeAllDayTarget(days("2026-03-03", "2026-03-05"), edge, from, to, zone)).toEqual(expected);
  });
});

describe("creating", () => {
  test.each([
    { name: "a click at 10:40 in an empty slot", at: "10:40", expected: timed("2026-03-04", "10:30", "11:00") },
    { name: "a click at 23:45", at: "23:45", expected: timed("2026-03-04", "23:30", "00:00", "2026-03-05") },
    { name: "a click at 00:00", at: "00:00", expected: timed("2026-03-04", "00:00", "00:30") },
  ])("$name", ({ at: when, expected }) => {
    expect(clickCreateTarget("2026-03-04", minute(when), 30, 30, fullDay, zone)).toEqual(expected);
  });

  test("a click in a window that leaves no time creates nothing", () => {
    expect(clickCreateTarget("2026-03-04", minute("20:10"), 30, 30, { startMinute: 420, endMinute: minute("20:00") }, zone)).toBeNull();
  });

  test("a click near a window's end is cut there", () => {
    expect(clickCreateTarget("2026-03-04", minute("19:40"), 30, 30, { startMinute: 420, endMinute: minute("19:45") }, zone)).toEqual(timed("2026-03-04", "19:30", "19:45"));
  });

  test.each([
    { name: "downwards", anchor: "10:10", current: "11:20", expected: timed("2026-03-04", "10:00", "11:15") },
    { name: "upwards", anchor: "10:10", current: "08:50", expected: timed("2026-03-04", "08:45", "10:00") },
    { name: "barely moving gives one snap step", anchor: "10:10", current: "10:12", expected: timed("2026-03-04", "10:00", "10:15") },
  ])("a drag over empty time $name", ({ anchor, current, expected }) => {
    expect(createDragTarget("2026-03-04", minute(anchor), minute(current), 15, fullDay, zone)).toEqual(expected);
  });

  test.each([
    ["forwards", "2026-03-03", "2026-03-05", days("2026-03-03", "2026-03-06")],
    ["backwards", "2026-03-05", "2026-03-03", days("2026-03-03", "2026-03-06")],
    ["one day", "2026-03-04", "2026-03-04", days("2026-03-04", "2026-03-05")],
  ])("all-day drag %s", (_name, a, b, expected) => {
    expect(allDaySpan(a, b)).toEqual(expected);
  });
});

describe("the month grid", () => {
  const cells = [
    { left: 0, right: 100, top: 0, bottom: 100 },
    { left: 100, right: 200, top: 0, bottom: 100 },
    { left: 0, right: 100, top: 100, bottom: 200 },
    { left: 100, right: 200, top: 100, bottom: 200 },
  ];
  test.each([
    ["inside a cell", { x: 150, y: 50 }, 1],
    ["on the border, the first wins", { x: 100, y: 50 }, 0],
    ["beyond the right edge", { x: 260, y: 150 }, 3],
    ["above the grid", { x: 20, y: -30 }, 0],
  ])("the cell %s", (_name, p, expected) => {
    expect(nearestCell(cells, p)).toBe(expected);
  });

  test("a three-day chip grabbed on its second day and dropped a week later", () => {
    const event = days("2026-03-03", "2026-03-06");
    const m = monthMoveStart(event, "2026-03-04", zone);
    expect(m.grabDays).toBe(1);
    expect(monthDropDates(m, "2026-03-11")).toEqual(["2026-03-10", "2026-03-11", "2026-03-12"]);
    expect(monthMoveTarget(m, "2026-03-11", zone)).toEqual(days("2026-03-10", "2026-03-13"));
    expect(monthMoveTarget(m, "2026-03-04", zone)).toBeNull();
  });

  test("a timed chip keeps its wall time", () => {
    const event = timed("2026-03-04", "09:00", "10:00");
    expect(localDays(event, zone)).toEqual({ first: "2026-03-04", days: 1 });
    const m = monthMoveStart(event, "2026-03-04", zone);
    expect(monthMoveTarget(m, "2026-03-10", zone)).toEqual({ start: "2026-03-10T14:00:00Z", end: "2026-03-10T15:00:00Z", allDay: false });
  });
});

test("a pointer over the spring day's missing hour reads the first minute after it", () => {
  const axis = buildTimeAxis(["2026-03-07", "2026-03-08"], zone);
  expect(axis.identity).toBe(false);
  // 02:30 on the axis: a real minute on the 7th, inside the skipped hour on the 8th (whose 03:00 is elapsed minute 120).
  expect(elapsedMinuteAt(axis, "2026-03-07", 150)).toBe(150);
  expect(elapsedMinuteAt(axis, "2026-03-08", 150)).toBe(120);
});

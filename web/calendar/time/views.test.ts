import { describe, expect, it } from "vitest";
import {
  anchorMonth,
  isTimeGridView,
  periodRange,
  periodTitle,
  rangeFor,
  rangeTitle,
  stepPeriod,
  stepRange,
  switchView,
  viewIds,
  viewInfo,
  type CalendarLocation,
} from "./views";

describe("views", () => {
  it("lists the views in order with their labels", () => {
    expect(viewIds).toEqual(["day", "3day", "week", "month", "agenda"]);
    expect(viewIds.map((v) => [viewInfo[v].label, viewInfo[v].short, viewInfo[v].key])).toEqual([
      ["Day", "D", "D"],
      ["3 days", "3D", null],
      ["Week", "W", "W"],
      ["Month", "M", "M"],
      ["Agenda", "A", "A"],
    ]);
    expect(["day", "3day", "week", "lanes", "month", "agenda"].map((v) => isTimeGridView(v as never))).toEqual([true, true, true, true, false, false]);
  });

  it.each([
    ["day", "2026-03-18", 1, { start: "2026-03-18", days: 1 }],
    ["lanes", "2026-03-18", 1, { start: "2026-03-18", days: 1 }],
    ["3day", "2026-03-18", 1, { start: "2026-03-18", days: 3 }],
    ["week", "2026-03-18", 1, { start: "2026-03-16", days: 7 }],
    ["week", "2026-03-18", 0, { start: "2026-03-15", days: 7 }],
    ["month", "2026-03-18", 1, { start: "2026-02-23", days: 42 }],
    ["month", "2026-02-01", 0, { start: "2026-02-01", days: 28 }],
    ["agenda", "2026-03-18", 1, { start: "2026-03-18", days: 30 }],
  ] as const)("%s at %s (week from %i) covers %o", (view, anchor, ws, range) => {
    expect(rangeFor(view, anchor, ws)).toEqual(range);
  });

  it.each([
    [{ start: "2026-02-23", days: 42 }, "2026-03"],
    [{ start: "2026-02-01", days: 28 }, "2026-02"],
    [{ start: "2026-03-30", days: 35 }, "2026-04"],
    [{ start: "2026-03-18", days: 1 }, "2026-03"],
  ])("the month of %o is %s", (range, month) => {
    expect(anchorMonth(range)).toBe(month);
  });

  it.each([
    ["month", { start: "2026-02-23", days: 42 }, 1, { start: "2026-03-30", days: 35 }],
    ["month", { start: "2026-02-23", days: 42 }, -3, { start: "2025-12-01", days: 35 }],
    ["month", { start: "2026-11-30", days: 35 }, 1, { start: "2026-12-28", days: 35 }],
    ["week", { start: "2026-03-16", days: 7 }, -1, { start: "2026-03-09", days: 7 }],
    ["3day", { start: "2026-03-16", days: 3 }, 2, { start: "2026-03-22", days: 3 }],
    ["agenda", { start: "2026-03-16", days: 30 }, 1, { start: "2026-04-15", days: 30 }],
  ] as const)("steps %s %o by %i", (view, range, delta, stepped) => {
    expect(stepRange(view, range, delta)).toEqual(stepped);
  });

  it.each([
    [{ view: "month", anchor: "2026-01-31" }, 1, "2026-02-01"],
    [{ view: "month", anchor: "2026-12-01" }, 1, "2027-01-01"],
    [{ view: "month", anchor: "2026-01-15" }, -1, "2025-12-01"],
    [{ view: "month", anchor: "2026-01-15" }, -13, "2024-12-01"],
    // A Wednesday stays a Wednesday.
    [{ view: "week", anchor: "2026-03-18" }, 1, "2026-03-25"],
    [{ view: "week", anchor: "2026-03-18" }, -2, "2026-03-04"],
    [{ view: "3day", anchor: "2026-03-18" }, 1, "2026-03-21"],
    [{ view: "day", anchor: "2026-02-28" }, 1, "2026-03-01"],
    [{ view: "agenda", anchor: "2026-03-18" }, -1, "2026-02-16"],
  ] as const)("stepping %o by %i anchors %s", (location, delta, anchor) => {
    expect(stepPeriod(location, delta)).toEqual({ view: location.view, anchor });
  });

  it.each([
    [{ view: "month", anchor: "2026-05-01" }, "week", "2026-05-20", "2026-05-20"],
    [{ view: "month", anchor: "2026-05-01" }, "week", "2026-06-03", "2026-05-01"],
    [{ view: "month", anchor: "2026-05-01" }, "agenda", "2026-05-31", "2026-05-31"],
    [{ view: "month", anchor: "2026-05-01" }, "month", "2026-05-20", "2026-05-01"],
    [{ view: "week", anchor: "2026-03-18" }, "month", "2026-05-20", "2026-03-18"],
    [{ view: "day", anchor: "2026-03-18" }, "3day", "2026-05-20", "2026-03-18"],
  ] as const)("switching %o to %s with today %s anchors %s", (location, view, today, anchor) => {
    expect(switchView(location, view, today)).toEqual({ view, anchor });
  });
});

describe("titles", () => {
  const title = (location: CalendarLocation, short = false, locale = "en-US") => periodTitle(location, periodRange(location), locale, short);

  it.each([
    [{ view: "week", anchor: "2026-03-18" }, "Mar 16 – Mar 22, 2026", "Mar 16 – 22"],
    [{ view: "week", anchor: "2026-03-31" }, "Mar 30 – Apr 5, 2026", "Mar 30 – Apr 5"],
    [{ view: "week", anchor: "2026-12-30" }, "Dec 28 – Jan 3, 2027", "Dec 28, 2026 – Jan 3, 2027"],
    [{ view: "3day", anchor: "2026-03-18" }, "Mar 18 – Mar 20, 2026", "Mar 18 – 20"],
    [{ view: "day", anchor: "2026-03-18" }, "Wednesday, March 18, 2026", "Wed, Mar 18"],
    [{ view: "month", anchor: "2026-03-01" }, "March 2026", "Mar 2026"],
    [{ view: "agenda", anchor: "2026-03-18" }, "Mar 18 – Apr 16, 2026", "Mar 18 – Apr 16"],
  ] as const)("%o reads %s, short %s", (location, long, short) => {
    expect(title(location)).toBe(long);
    expect(title(location, true)).toBe(short);
  });

  it("follows the locale", () => {
    expect(title({ view: "month", anchor: "2026-03-01" }, false, "de-DE")).toBe("März 2026");
    expect(rangeTitle({ start: "2026-03-16", days: 7 }, "en-GB")).toBe("16 Mar – 22 Mar, 2026");
  });
});

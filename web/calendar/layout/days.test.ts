import { describe, expect, it } from "vitest";
import { cachedDayKeys, dayBounds, hourMarks, wallToElapsedMinute } from "./days";
import { datesOf, monthRange, weekRange } from "./ranges";

describe("dayBounds", () => {
  it.each([
    ["Europe/Berlin", "2026-03-29", 1380, "2026-03-28T23:00:00Z"],
    ["Europe/Berlin", "2026-10-25", 1500, "2026-10-24T22:00:00Z"],
    ["America/New_York", "2026-03-08", 1380, "2026-03-08T05:00:00Z"],
    ["America/New_York", "2026-11-01", 1500, "2026-11-01T04:00:00Z"],
    ["Australia/Lord_Howe", "2026-10-04", 1410, "2026-10-03T13:30:00Z"],
    ["Australia/Lord_Howe", "2026-04-05", 1470, "2026-04-04T13:00:00Z"],
    ["Asia/Kolkata", "2026-03-29", 1440, "2026-03-28T18:30:00Z"],
    ["Pacific/Auckland", "2026-09-27", 1380, "2026-09-26T12:00:00Z"],
    // Midnight itself falls into the gap here: the day starts at 01:00.
    ["America/Santiago", "2026-09-06", 1380, "2026-09-06T04:00:00Z"],
  ])("%s %s lasts %i minutes from %s", (zone, date, minutes, start) => {
    const b = dayBounds(date, zone);
    expect(b.lengthMinutes).toBe(minutes);
    expect(b.start).toBe(start);
    expect(b.endEpochMs - b.startEpochMs).toBe(minutes * 60_000);
    expect(b).toMatchObject({ date, timeZone: zone });
  });

  it("evicts the oldest of more than 512 days and computes them again with equal results", () => {
    const zone = "Europe/London";
    const first = dayBounds("2001-01-01", zone);
    const firstMarks = hourMarks("2001-01-01", zone);
    expect(dayBounds("2001-01-01", zone)).toBe(first);
    for (const date of datesOf({ start: "2001-01-02", days: 600 })) {
      dayBounds(date, zone);
      hourMarks(date, zone);
    }
    const keys = cachedDayKeys();
    expect(keys.bounds.length).toBe(512);
    expect(keys.marks.length).toBe(512);
    expect(keys.bounds).not.toContain(`${zone}\u00002001-01-01`);
    const again = dayBounds("2001-01-01", zone);
    expect(again).not.toBe(first);
    expect(again).toEqual(first);
    expect(hourMarks("2001-01-01", zone)).toEqual(firstMarks);
  });

  it("does not refresh an entry's age on a hit", () => {
    const zone = "Asia/Kolkata";
    dayBounds("1990-01-01", zone);
    const dates = datesOf({ start: "1990-01-02", days: 511 });
    for (const date of dates) {
      dayBounds(date, zone);
      dayBounds("1990-01-01", zone);
    }
    dayBounds("1991-06-01", zone);
    expect(cachedDayKeys().bounds).not.toContain(`${zone}\u00001990-01-01`);
  });
});

describe("hourMarks", () => {
  it("skips the missing hour on a spring-forward day", () => {
    const marks = hourMarks("2026-03-29", "Europe/Berlin");
    expect(marks).toHaveLength(23);
    expect(marks.map((m) => m.hour)).not.toContain(2);
    expect(marks.find((m) => m.hour === 3)?.minute).toBe(120);
  });

  it("marks the repeated hour twice on a fall-back day", () => {
    const marks = hourMarks("2026-10-25", "Europe/Berlin");
    expect(marks).toHaveLength(25);
    expect(marks.filter((m) => m.hour === 2)).toEqual([
      { minute: 120, hour: 2, repeated: false },
      { minute: 180, hour: 2, repeated: true },
    ]);
    expect(marks.at(-1)).toEqual({ minute: 1440, hour: 23, repeated: false });
  });

  it("gives 24 plain marks on an ordinary day, even with a half-hour offset", () => {
    const marks = hourMarks("2026-06-10", "Asia/Kolkata");
    expect(marks.map((m) => m.minute)).toEqual(Array.from({ length: 24 }, (_, h) => h * 60));
  });

  it("handles a half-hour shift", () => {
    // Lord Howe: 02:00 jumps to 02:30 in spring and 02:00 falls back to 01:30 in autumn.
    const spring = hourMarks("2026-10-04", "Australia/Lord_Howe");
    expect(spring.map((m) => m.hour)).not.toContain(2);
    expect(spring.find((m) => m.hour === 3)?.minute).toBe(150);
    const autumn = hourMarks("2026-04-05", "Australia/Lord_Howe");
    expect(autumn.filter((m) => m.repeated)).toEqual([]);
    expect(autumn.find((m) => m.hour === 2)?.minute).toBe(150);
  });
});

describe("wallToElapsedMinute", () => {
  it.each([
    ["Europe/Berlin", "2026-03-29", 0, 0],
    ["Europe/Berlin", "2026-03-29", -5, 0],
    ["Europe/Berlin", "2026-03-29", 1440, 1380],
    ["Europe/Berlin", "2026-03-29", 2000, 1380],
    ["Europe/Berlin", "2026-03-29", 9 * 60, 8 * 60],
    // Inside the gap: moved forward by its length.
    ["Europe/Berlin", "2026-03-29", 150, 120 + 30],
    // The repeated hour takes its first occurrence.
    ["Europe/Berlin", "2026-10-25", 150, 150],
    ["Europe/Berlin", "2026-10-25", 9 * 60, 10 * 60],
    ["America/New_York", "2026-06-01", 510, 510],
  ])("%s %s wall minute %i is elapsed minute %i", (zone, date, wall, elapsed) => {
    expect(wallToElapsedMinute(date, wall, zone)).toBe(elapsed);
  });
});

describe("ranges", () => {
  it.each([
    ["2026-03-18", 1, "2026-03-16"],
    ["2026-03-16", 1, "2026-03-16"],
    ["2026-03-22", 1, "2026-03-16"],
    ["2026-03-22", 0, "2026-03-22"],
    ["2026-03-21", 0, "2026-03-15"],
  ] as const)("week of %s starting on %i begins %s", (date, ws, start) => {
    expect(weekRange(date, ws)).toEqual({ start, days: 7 });
  });

  it.each([
    ["2026-02", 0, "2026-02-01", 28],
    ["2026-03", 1, "2026-02-23", 42],
    ["2026-03", 0, "2026-03-01", 35],
    ["2026-06", 1, "2026-06-01", 35],
    ["2021-02", 1, "2021-02-01", 28],
  ] as const)("month %s (week starts %i) covers %s for %i days", (ym, ws, start, days) => {
    expect(monthRange(ym, ws)).toEqual({ start, days });
  });

  it("lists the dates of a range across a month end", () => {
    expect(datesOf({ start: "2026-02-27", days: 3 })).toEqual(["2026-02-27", "2026-02-28", "2026-03-01"]);
  });
});

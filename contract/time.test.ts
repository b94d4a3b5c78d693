import { describe, expect, it } from "vitest";
import {
  CalendarDate,
  Instant,
  TimeZoneId,
  addDays,
  addDuration,
  dateInZone,
  daysBetween,
  durationToMs,
  isIsoDate,
  isValidTimeZone,
  parseInstant,
  toInstant,
  wallClockParts,
  weekStartOf,
} from "./index";

describe("Instant", () => {
  it.each([
    ["2026-09-28T13:00:00Z", true],
    ["2026-09-28T13:00:00.000Z", true],
    ["2026-09-28T13:00:00.123456Z", true],
    ["2028-02-29T00:00:00Z", true],
    ["2000-02-29T23:59:59Z", true],
    ["0000-02-29T00:00:00Z", true],
    ["0050-01-01T00:00:00.000Z", true],
    ["2026-09-28T13:00Z", false],
    ["2026-09-28T13:00:00+02:00", false],
    ["2026-09-28T13:00:00", false],
    ["2026-09-28T24:00:00Z", false],
    ["2026-09-28T13:60:00Z", false],
    ["2026-09-28T13:00:60Z", false],
    ["2026-02-29T00:00:00Z", false],
    ["1900-02-29T00:00:00Z", false],
    ["2026-09-28T13:00:00.Z", false],
    ["2026-09-28t13:00:00z", false],
    ["2026-09-28 13:00:00Z", false],
  ])("%s → %s", (text, ok) => {
    expect(Instant.safeParse(text).success).toBe(ok);
  });

  it("carries its description", () => {
    expect(Instant.description).toBe("ISO-8601 instant in UTC, e.g. 2026-09-28T13:00:00.000Z");
    expect(CalendarDate.description).toBe("Calendar date YYYY-MM-DD");
    expect(TimeZoneId.description).toBe("IANA time zone, e.g. America/Chicago");
  });
});

describe("CalendarDate and isIsoDate", () => {
  it.each([
    ["2028-02-29", true],
    ["2000-02-29", true],
    ["2026-09-28", true],
    ["0000-02-29", true],
    ["0004-02-29", true],
    ["0099-12-31", true],
    ["2026-02-29", false],
    ["1900-02-29", false],
    ["0100-02-29", false],
    ["0001-02-29", false],
    ["2026-9-28", false],
    ["2026-04-31", false],
    ["2026-13-01", false],
    ["2026-00-10", false],
    ["2026-01-00", false],
    ["20260928", false],
  ])("%s → %s", (text, ok) => {
    expect(isIsoDate(text)).toBe(ok);
    expect(CalendarDate.safeParse(text).success).toBe(ok);
  });
});

describe("TimeZoneId", () => {
  it.each([
    ["America/New_York", true],
    ["Europe/Berlin", true],
    ["Asia/Kolkata", true],
    ["Pacific/Auckland", true],
    ["UTC", true],
    ["Mars/Olympus_Mons", false],
    ["", false],
  ])("%s → %s", (zone, ok) => {
    expect(TimeZoneId.safeParse(zone).success).toBe(ok);
    if (zone) expect(isValidTimeZone(zone)).toBe(ok);
  });

  it("reports an unknown zone with its message at the field", () => {
    const r = TimeZoneId.safeParse("Mars/Olympus_Mons");
    expect(r.error?.issues.map((i) => i.message)).toEqual(["Unknown IANA time zone"]);
  });

  it("refuses a 65-character name on its length alone", () => {
    const r = TimeZoneId.safeParse("A".repeat(65));
    expect(r.success).toBe(false);
    expect(r.error?.issues.map((i) => i.code)).toEqual(["too_big"]);
    expect(TimeZoneId.safeParse("A".repeat(64)).error?.issues.map((i) => i.message)).toEqual([
      "Unknown IANA time zone",
    ]);
  });
});

describe("instants and durations", () => {
  it("writes three fractional digits and reads them back", () => {
    expect(toInstant(0)).toBe("1970-01-01T00:00:00.000Z");
    expect(toInstant(Date.parse("2026-09-28T13:00:00Z"))).toBe("2026-09-28T13:00:00.000Z");
    expect(parseInstant("2026-09-28T13:00:00.123456Z")).toBe(Date.parse("2026-09-28T13:00:00.123Z"));
    expect(toInstant(parseInstant("0050-06-01T12:00:00Z"))).toBe("0050-06-01T12:00:00.000Z");
  });

  it.each([
    [{}, 0],
    [{ days: 1 }, 86_400_000],
    [{ hours: 1, minutes: 1, seconds: 1, milliseconds: 1 }, 3_661_001],
    [{ days: 14 }, 1_209_600_000],
    [{ minutes: -30 }, -1_800_000],
  ])("durationToMs(%j) = %d", (d, ms) => {
    expect(durationToMs(d)).toBe(ms);
  });

  it("adds elapsed time, so the wall time moves across a daylight-saving change", () => {
    const start = "2026-03-01T14:00:00.000Z"; // 09:00 in New York (EST)
    const later = addDuration(start, { days: 14 });
    expect(parseInstant(later) - parseInstant(start)).toBe(1_209_600_000);
    expect(later).toBe("2026-03-15T14:00:00.000Z");
    expect(wallClockParts(start, "America/New_York").hour).toBe(9);
    expect(wallClockParts(later, "America/New_York").hour).toBe(10);
  });
});

describe("wallClockParts in pinned zones", () => {
  it.each([
    // New York spring forward, 2026-03-08 02:00 EST → 03:00 EDT
    ["2026-03-08T06:59:59.000Z", "America/New_York", "2026-03-08", 1, 59, 59],
    ["2026-03-08T07:00:00.000Z", "America/New_York", "2026-03-08", 3, 0, 0],
    // New York fall back, 2026-11-01 02:00 EDT → 01:00 EST
    ["2026-11-01T05:30:00.000Z", "America/New_York", "2026-11-01", 1, 30, 0],
    ["2026-11-01T06:30:00.000Z", "America/New_York", "2026-11-01", 1, 30, 0],
    // Berlin, 2026-03-29 02:00 CET → 03:00 CEST and 2026-10-25 03:00 CEST → 02:00 CET
    ["2026-03-29T00:59:59.000Z", "Europe/Berlin", "2026-03-29", 1, 59, 59],
    ["2026-03-29T01:00:00.000Z", "Europe/Berlin", "2026-03-29", 3, 0, 0],
    ["2026-10-25T00:59:00.000Z", "Europe/Berlin", "2026-10-25", 2, 59, 0],
    ["2026-10-25T01:00:00.000Z", "Europe/Berlin", "2026-10-25", 2, 0, 0],
    // Kolkata, +05:30 all year: the half-hour offset moves the date
    ["2026-09-28T18:29:59.000Z", "Asia/Kolkata", "2026-09-28", 23, 59, 59],
    ["2026-09-28T18:30:00.000Z", "Asia/Kolkata", "2026-09-29", 0, 0, 0],
    // Auckland, 2026-04-05 03:00 NZDT → 02:00 NZST and 2026-09-27 02:00 NZST → 03:00 NZDT
    ["2026-04-04T13:59:59.000Z", "Pacific/Auckland", "2026-04-05", 2, 59, 59],
    ["2026-04-04T14:00:00.000Z", "Pacific/Auckland", "2026-04-05", 2, 0, 0],
    ["2026-09-26T13:59:59.000Z", "Pacific/Auckland", "2026-09-27", 1, 59, 59],
    ["2026-09-26T14:00:00.000Z", "Pacific/Auckland", "2026-09-27", 3, 0, 0],
    // midnight reads as hour 0, never 24
    ["2026-09-28T00:00:00.000Z", "UTC", "2026-09-28", 0, 0, 0],
    // early years keep four digits
    ["0050-03-01T00:00:00.000Z", "UTC", "0050-03-01", 0, 0, 0],
  ])("%s in %s", (instant, zone, date, hour, minute, second) => {
    const parts = wallClockParts(instant, zone);
    expect(parts).toEqual({ date, hour, minute, second, minutesOfDay: hour * 60 + minute });
    expect(dateInZone(instant, zone)).toBe(date);
  });
});

describe("addDays and daysBetween", () => {
  it.each([
    ["2026-01-31", 1, "2026-02-01"],
    ["2026-03-01", -1, "2026-02-28"],
    ["2028-03-01", -1, "2028-02-29"],
    ["2026-12-31", 1, "2027-01-01"],
    ["2026-03-07", 2, "2026-03-09"],
    ["0099-12-31", 1, "0100-01-01"],
    ["0000-02-28", 1, "0000-02-29"],
    ["0050-01-01", 365, "0051-01-01"],
  ])("addDays(%s, %d) = %s", (date, n, result) => {
    expect(addDays(date, n)).toBe(result);
  });

  it.each([
    ["2026-03-01", "2026-02-01", -28],
    ["2026-02-01", "2026-03-01", 28],
    ["2026-03-07", "2026-03-09", 2],
    ["2026-10-24", "2026-10-26", 2],
    ["2026-01-01", "2026-01-01", 0],
    ["0000-01-01", "0001-01-01", 366],
    ["0099-12-31", "0100-01-01", 1],
  ])("daysBetween(%s, %s) = %d", (a, b, days) => {
    expect(daysBetween(a, b)).toBe(days);
  });

  it("gives an invalid result, not an error, for malformed dates", () => {
    expect(() => addDays("not-a-date", 1)).not.toThrow();
    expect(isIsoDate(addDays("not-a-date", 1))).toBe(false);
    expect(Number.isNaN(daysBetween("x", "2026-01-01"))).toBe(true);
  });
});

describe("weekStartOf", () => {
  it.each([
    // 2026-03-04 is a Wednesday.
    ["2026-03-04", 1, "2026-03-02"],
    ["2026-03-04", 0, "2026-03-01"],
    ["2026-03-02", 1, "2026-03-02"],
    ["2026-03-01", 1, "2026-02-23"],
    ["2026-03-01", 0, "2026-03-01"],
    ["2027-01-02", 1, "2026-12-28"],
    ["1970-01-01", 0, "1969-12-28"],
    ["0001-01-01", 1, "0001-01-01"],
  ] as const)("weekStartOf(%s, %d) = %s", (date, weekStartsOn, start) => {
    expect(weekStartOf(date, weekStartsOn)).toBe(start);
  });

  it("lands on the week start day, at most six days before, for every day of a year", () => {
    for (let date = "2025-12-25"; date < "2027-01-05"; date = addDays(date, 1)) {
      for (const weekStartsOn of [0, 1] as const) {
        const start = weekStartOf(date, weekStartsOn);
        expect(new Date(`${start}T00:00:00Z`).getUTCDay()).toBe(weekStartsOn);
        expect(daysBetween(start, date)).toBeGreaterThanOrEqual(0);
        expect(daysBetween(start, date)).toBeLessThan(7);
      }
    }
  });
});

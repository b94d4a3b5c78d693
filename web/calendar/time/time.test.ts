import { describe, expect, it } from "vitest";
import { addMinutes, defaultStart, instantParts, isYearMonth, todayIn, toIsoMillis, zonedInstant } from "./instants";
import { formatWallTime, parseWallTime } from "./wallTime";

const at = (iso: string) => Date.parse(iso);

describe("wall times", () => {
  it.each([
    ["9:05", { hour: 9, minute: 5 }],
    ["09:05", { hour: 9, minute: 5 }],
    ["23:59", { hour: 23, minute: 59 }],
    ["99:99", { hour: 99, minute: 99 }],
  ])("reads %s", (text, parts) => {
    expect(parseWallTime(text)).toEqual(parts);
  });

  it.each(["", "9", "9:5", "123:00", "09:00:00", " 09:00", "9h05", "-1:00"])("refuses %j", (text) => {
    expect(() => parseWallTime(text)).toThrow(new RangeError(`not a wall time: ${text}`));
  });

  it("writes two-digit hours and minutes", () => {
    expect(formatWallTime(9, 5)).toBe("09:05");
    expect(formatWallTime(23, 0)).toBe("23:00");
  });
});

describe("instants", () => {
  it.each([
    ["2026-03-17T09:00:00Z", "2026-03-17T09:00:00.000Z"],
    ["2026-03-17T10:00:00+01:00", "2026-03-17T09:00:00.000Z"],
    ["2026-03-17T09:00:00.5Z", "2026-03-17T09:00:00.500Z"],
    ["2026-03-17T09:00:00.123456Z", "2026-03-17T09:00:00.123Z"],
    ["2026-03-17T04:30-04:30", "2026-03-17T09:00:00.000Z"],
  ])("re-writes %s as %s", (given, expected) => {
    expect(toIsoMillis(given)).toBe(expected);
  });

  it.each([
    ["2026-03-17", "09:00", "Europe/London", "2026-03-17T09:00:00.000Z"],
    ["2026-03-29", "09:00", "Europe/London", "2026-03-29T08:00:00.000Z"],
    // The gap in New York is 02:00–03:00: 02:30 does not exist and moves to 03:30 EDT.
    ["2026-03-08", "02:30", "America/New_York", "2026-03-08T07:30:00.000Z"],
    // 01:30 exists on the spring-forward day, still on standard time.
    ["2026-03-08", "01:30", "America/New_York", "2026-03-08T06:30:00.000Z"],
    // 01:30 happens twice on the fall-back day: the first, daylight, one is taken.
    ["2026-11-01", "01:30", "America/New_York", "2026-11-01T05:30:00.000Z"],
    ["2026-03-29", "02:30", "Europe/Berlin", "2026-03-29T01:30:00.000Z"],
    ["2026-10-25", "02:30", "Europe/Berlin", "2026-10-25T00:30:00.000Z"],
    // Lord Howe moves by half an hour: 02:15 falls into the gap and becomes 02:45.
    ["2026-10-04", "02:15", "Australia/Lord_Howe", "2026-10-03T15:45:00.000Z"],
    ["2026-04-05", "01:45", "Australia/Lord_Howe", "2026-04-04T14:45:00.000Z"],
    ["2026-09-27", "02:30", "Pacific/Auckland", "2026-09-26T14:30:00.000Z"],
    ["2026-03-17", "00:00", "Asia/Kolkata", "2026-03-16T18:30:00.000Z"],
  ])("%s %s in %s is %s", (date, time, zone, instant) => {
    expect(zonedInstant(date, time, zone)).toBe(instant);
  });

  it("accepts a wall time given as numbers", () => {
    expect(zonedInstant("2026-03-17", { hour: 9, minute: 30 }, "Asia/Kolkata")).toBe("2026-03-17T04:00:00.000Z");
  });

  it.each([
    ["2026-03-08T07:30:00.000Z", "America/New_York", { date: "2026-03-08", time: "03:30" }],
    ["2026-11-01T06:30:59.999Z", "America/New_York", { date: "2026-11-01", time: "01:30" }],
    ["2026-03-16T18:29:00Z", "Asia/Kolkata", { date: "2026-03-16", time: "23:59" }],
    ["2026-03-16T18:30:00Z", "Asia/Kolkata", { date: "2026-03-17", time: "00:00" }],
    ["2026-06-30T12:00:00Z", "Pacific/Auckland", { date: "2026-07-01", time: "00:00" }],
  ])("splits %s in %s", (instant, zone, parts) => {
    expect(instantParts(instant, zone)).toEqual(parts);
  });

  it.each([
    ["Pacific/Auckland", "2026-03-17T11:00:00Z", "2026-03-18"],
    ["America/New_York", "2026-03-17T03:59:59Z", "2026-03-16"],
    ["America/New_York", "2026-03-17T04:00:00Z", "2026-03-17"],
    ["Australia/Lord_Howe", "2026-03-16T13:00:00Z", "2026-03-17"],
  ])("today in %s at %s is %s", (zone, now, date) => {
    expect(todayIn(zone, at(now))).toBe(date);
    expect(todayIn(zone, new Date(now))).toBe(date);
  });

  it("adds exact minutes across a daylight-saving change", () => {
    expect(addMinutes("2026-03-08T06:30:00Z", 60)).toBe("2026-03-08T07:30:00.000Z");
    expect(addMinutes("2026-03-08T06:30:00.250Z", -0.5)).toBe("2026-03-08T06:29:30.250Z");
  });

  it.each([
    ["2026-01", true],
    ["2026-12", true],
    ["2026-13", false],
    ["2026-00", false],
    ["2026-1", false],
    ["26-01", false],
    ["2026-01-01", false],
  ])("isYearMonth(%s) is %s", (text, ok) => {
    expect(isYearMonth(text)).toBe(ok);
  });
});

describe("defaultStart", () => {
  it("starts at 09:00 local on a day that is not today", () => {
    expect(defaultStart("2026-03-29", "Europe/London", at("2026-03-20T12:00:00Z"))).toBe("2026-03-29T08:00:00.000Z");
    expect(defaultStart("2026-03-28", "Europe/London", at("2026-03-20T12:00:00Z"))).toBe("2026-03-28T09:00:00.000Z");
  });

  it.each([
    ["2026-03-17T10:30:00.000Z", "2026-03-17T11:00:00.000Z"],
    ["2026-03-17T10:30:00.001Z", "2026-03-17T11:00:00.000Z"],
    ["2026-03-17T10:29:59.999Z", "2026-03-17T10:30:00.000Z"],
    ["2026-03-17T10:00:00.000Z", "2026-03-17T10:30:00.000Z"],
  ])("today at %s starts at %s", (now, start) => {
    expect(defaultStart("2026-03-17", "Europe/London", at(now))).toBe(start);
  });

  it("uses the step, and lands on local half hours in a half-hour zone", () => {
    expect(defaultStart("2026-03-17", "UTC", at("2026-03-17T10:07:00Z"), 15)).toBe("2026-03-17T10:15:00.000Z");
    const start = defaultStart("2026-03-17", "Asia/Kolkata", at("2026-03-17T04:10:00Z"));
    expect(instantParts(start, "Asia/Kolkata").time).toBe("10:00");
  });
});

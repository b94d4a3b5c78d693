import { describe, expect, it } from "vitest";
import { formatInstantMs, parseInstantMs } from "./instants";
import { addDays, daysBetween, fromEpochDay, toEpochDay } from "./dates";
import { addDays as contractAddDays, daysBetween as contractDaysBetween } from "@pellory/contract";

describe("parseInstantMs", () => {
  it.each([
    ["2026-03-17T09:00:00Z", Date.UTC(2026, 2, 17, 9)],
    ["2026-03-17T09:00:00.000Z", Date.UTC(2026, 2, 17, 9)],
    ["2026-03-17t09:00z", Date.UTC(2026, 2, 17, 9)],
    ["2026-03-17 09:00:30,5Z", Date.UTC(2026, 2, 17, 9, 0, 30, 500)],
    ["2026-03-17T09:00:00.123456789Z", Date.UTC(2026, 2, 17, 9, 0, 0, 123)],
    ["2026-03-17T10:00:00+01:00", Date.UTC(2026, 2, 17, 9)],
    ["2026-03-17T04:30:00-0430", Date.UTC(2026, 2, 17, 9)],
    ["2024-02-29T00:00:00Z", Date.UTC(2024, 1, 29)],
  ])("reads %s", (text, ms) => {
    expect(parseInstantMs(text)).toBe(ms);
  });

  it.each(["2026-03-17", "2026-02-30T00:00:00Z", "2026-03-17T24:00:00Z", "not a time", "2026-03-17T09:00:00"])(
    "refuses %s with Temporal's error",
    (text) => {
      expect(() => parseInstantMs(text)).toThrow(RangeError);
    },
  );

  it("writes the shortest form with seconds", () => {
    expect(formatInstantMs(Date.UTC(2026, 2, 17, 13))).toBe("2026-03-17T13:00:00Z");
    expect(formatInstantMs(Date.UTC(2026, 2, 17, 13, 0, 0, 250))).toBe("2026-03-17T13:00:00.250Z");
  });
});

describe("engine date arithmetic", () => {
  it.each([
    ["2026-01-31", 1],
    ["2024-02-28", 1],
    ["2023-02-28", 1],
    ["2026-12-31", 1],
    ["2026-03-01", -1],
    ["2000-02-29", 365],
    ["1969-12-31", 1],
    ["2026-03-17", -10_000],
  ])("adds days to %s like the shared contract (%i)", (date, n) => {
    expect(addDays(date, n)).toBe(contractAddDays(date, n));
    expect(daysBetween(date, addDays(date, n))).toBe(n);
    expect(contractDaysBetween(date, addDays(date, n))).toBe(n);
  });

  it("round-trips epoch days", () => {
    expect(toEpochDay("1970-01-01")).toBe(0);
    for (let d = -700_000; d < 2_900_000; d += 997) expect(toEpochDay(fromEpochDay(d))).toBe(d);
  });
});

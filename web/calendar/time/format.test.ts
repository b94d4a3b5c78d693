import { describe, expect, it } from "vitest";
import { eventSpanText, formatDay, formatLongDay, formatMonth, formatTime, formatTimeRange } from "./format";

describe("formatters", () => {
  it("writes days in the locale for the date itself, whatever the zone", () => {
    expect(formatDay("2026-03-17", "en-US")).toBe("Tue, Mar 17");
    expect(formatDay("2026-03-17", "en-US", true)).toBe("Tue, Mar 17, 2026");
    expect(formatDay("2026-03-17", "de-DE")).toBe("Di., 17. März");
    expect(formatLongDay("2026-03-17", "en-US")).toBe("Tuesday, March 17, 2026");
    expect(formatMonth("2026-03", "en-US")).toBe("March 2026");
    expect(formatMonth("2026-12", "en-GB")).toBe("December 2026");
  });

  it("writes times in the zone with plain spaces", () => {
    expect(formatTime(Date.parse("2026-03-17T13:05:00Z"), "America/New_York", "en-US")).toBe("9:05 AM");
    expect(formatTime(Date.parse("2026-03-17T13:05:00Z"), "Asia/Kolkata", "en-GB")).toBe("18:35");
    expect(formatTimeRange("2026-03-17T13:00:00Z", "2026-03-17T14:30:00Z", "America/New_York", "en-US")).toBe("9:00 – 10:30 AM");
    expect(formatTimeRange("2026-03-17T15:00:00Z", "2026-03-17T17:00:00Z", "America/New_York", "en-US")).toBe("11:00 AM – 1:00 PM");
    expect(formatTimeRange("2026-03-17T13:00:00Z", "2026-03-17T14:30:00Z", "Australia/Lord_Howe", "en-US")).toMatch(/^12:00 – 1:30 AM$/);
  });
});

describe("eventSpanText", () => {
  const NY = "America/New_York";
  it.each([
    [{ start: "2026-03-17", end: "2026-03-18", allDay: true }, "Tue, Mar 17 · All day"],
    [{ start: "2026-03-17", end: "2026-03-20", allDay: true }, "Tue, Mar 17 – Thu, Mar 19 · All day"],
    [{ start: "2026-03-17", end: "2026-03-17", allDay: true }, "Tue, Mar 17 · All day"],
    [{ start: "2026-03-17T13:00:00Z", end: "2026-03-17T14:00:00Z", allDay: false }, "Tue, Mar 17 · 9:00 – 10:00 AM"],
    // Ends exactly at local midnight: still a one-day text.
    [{ start: "2026-03-18T02:00:00Z", end: "2026-03-18T04:00:00Z", allDay: false }, "Tue, Mar 17 · 10:00 PM – 12:00 AM"],
    [{ start: "2026-03-18T02:00:00Z", end: "2026-03-18T05:00:00Z", allDay: false }, "Tue, Mar 17, 10:00 PM – Wed, Mar 18, 1:00 AM"],
  ])("reads %o as %s", (event, text) => {
    expect(eventSpanText(event, NY, "en-US")).toBe(text);
  });
});

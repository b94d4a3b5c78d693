import { describe, expect, it } from "vitest";
import { accessUntilLabel, expiresAtOf, expiryChoices, expiryStateOf } from ".";

describe("access end", () => {
  it.each([
    // zone, last day, stored instant
    ["Europe/Berlin", "2026-03-28", "2026-03-28T23:00:00.000Z"],
    ["Europe/Berlin", "2026-10-24", "2026-10-24T22:00:00.000Z"],
    // Santiago skips midnight when its clocks go forward: access ends at 01:00 local.
    ["America/Santiago", "2026-09-05", "2026-09-06T04:00:00.000Z"],
    ["America/Santiago", "2026-04-04", "2026-04-05T04:00:00.000Z"],
    ["Asia/Tokyo", "2026-03-28", "2026-03-28T15:00:00.000Z"],
  ])("in %s the last day %s ends at %s and reads back", (zone, day, instant) => {
    expect(expiresAtOf({ choice: "date", date: day }, "2026-03-04", zone)).toBe(instant);
    expect(expiryStateOf(instant, zone)).toEqual({ choice: "date", date: day });
  });

  it.each([
    ["never", null],
    ["30d", "2026-04-03T22:00:00.000Z"],
    ["90d", "2026-06-02T22:00:00.000Z"],
  ] as const)("choice %s", (choice, instant) => {
    expect(expiresAtOf({ choice, date: null }, "2026-03-04", "Europe/Berlin")).toBe(instant);
  });

  it("an end at 15:30 local keeps that day; none is never", () => {
    expect(expiryStateOf("2026-05-10T13:30:00.000Z", "Europe/Berlin")).toEqual({ choice: "date", date: "2026-05-10" });
    expect(expiryStateOf(null, "Europe/Berlin")).toEqual({ choice: "never", date: null });
  });

  it("labels the choices and the end", () => {
    expect(expiryChoices("2026-03-04", "en-US", { choice: "never", date: null })).toEqual([
      { id: "never", label: "Never" },
      { id: "30d", label: "In 30 days · Fri, Apr 3, 2026" },
      { id: "90d", label: "In 90 days · Tue, Jun 2, 2026" },
      { id: "date", label: "On a date…" },
    ]);
    expect(expiryChoices("2026-03-04", "en-US", { choice: "date", date: "2026-09-05" })[3]!.label).toBe("Until Sat, Sep 5, 2026");
    expect(accessUntilLabel("2026-09-06T04:00:00.000Z", "America/Santiago", "en-US")).toBe("Until Sat, Sep 5, 2026");
  });
});

import { describe, expect, it } from "vitest";
import { eventsNear } from "./timeGridModel";
import type { GridEvent } from "./gridEvent";
import { zonedWall } from "./texts";

// What the engine's own formatting says an instant's wall clock is, one formatting per instant.
const formats = new Map<string, Intl.DateTimeFormat>();
function direct(ms: number, zone: string): { date: string; hour: number; minute: number } {
  let format = formats.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", hourCycle: "h23",
    });
    formats.set(zone, format);
  }
  const parts = format.formatToParts(ms);
  const get = (t: string) => parts.find((p) => p.type === t)?.value ?? "";
  return { date: `${get("year").padStart(4, "0")}-${get("month")}-${get("day")}`, hour: Number(get("hour")) % 24, minute: Number(get("minute")) };
}

describe("wall clock of an instant", () => {
  // Whole-hour and half-hour changes, a 30-minute change (Lord Howe), a 45-minute offset, a zone
  // without changes, and one whose changes fall at local midnight (Havana).
  const zones = ["America/Chicago", "Europe/Berlin", "Australia/Lord_Howe", "Pacific/Chatham", "Asia/Kolkata", "America/St_Johns", "America/Havana", "Etc/UTC"];

  it.each(zones)("matches one formatting per instant through a year in %s", (zone) => {
    const from = Date.parse("2026-01-01T00:00:00Z");
    const to = Date.parse("2027-01-01T00:00:00Z");
    const wrong: string[] = [];
    // Every 37 minutes and 11 seconds, so the samples drift through every minute of the hour.
    for (let ms = from; ms < to; ms += 37 * 60_000 + 11_000) {
      const want = direct(ms, zone);
      const got = zonedWall(ms, zone);
      if (got.date !== want.date || got.hour !== want.hour || got.minute !== want.minute) wrong.push(new Date(ms).toISOString());
    }
    expect(wrong).toEqual([]);
  });

  it.each([
    ["the minute before and after the spring change in Chicago", "America/Chicago", "2026-03-08T07:59:00Z", "2026-03-08T08:01:00Z"],
    ["the autumn change in Berlin", "Europe/Berlin", "2026-10-25T00:59:00Z", "2026-10-25T01:01:00Z"],
    ["the half-hour change on Lord Howe", "Australia/Lord_Howe", "2026-04-04T14:59:00Z", "2026-04-04T15:01:00Z"],
  ])("reads every second around %s", (_name, zone, first, last) => {
    for (let ms = Date.parse(first); ms <= Date.parse(last); ms += 1000) expect(zonedWall(ms, zone)).toEqual(direct(ms, zone));
  });
});

describe("events of a pane", () => {
  const item = (id: string, start: string, end: string, allDay = false): GridEvent => ({
    id, calendarId: "c", principalId: "p", allDay, start, end, title: id, status: "confirmed", visibility: "full", readOnly: false,
  });
  const week = { start: "2026-03-02", days: 7 };
  const zone = "Europe/Berlin";

  it.each([
    ["inside the week", item("a", "2026-03-04T10:00:00Z", "2026-03-04T11:00:00Z"), true],
    ["overnight into the first day", item("b", "2026-03-01T20:00:00Z", "2026-03-02T01:00:00Z"), true],
    ["ending where the week starts (23:00 UTC is midnight in Berlin)", item("c", "2026-03-01T22:00:00Z", "2026-03-01T23:00:00Z"), true],
    ["zero length at the week's start", item("d", "2026-03-01T23:00:00Z", "2026-03-01T23:00:00Z"), true],
    ["starting as the week ends", item("e", "2026-03-08T23:00:00Z", "2026-03-09T01:00:00Z"), false],
    ["the next Monday morning", item("f", "2026-03-09T08:00:00Z", "2026-03-09T09:00:00Z"), false],
    ["the Sunday before", item("g", "2026-03-01T08:00:00Z", "2026-03-01T09:00:00Z"), false],
    ["all day on the last day", item("h", "2026-03-08", "2026-03-09", true), true],
    ["all day ending as the week starts", item("i", "2026-02-28", "2026-03-02", true), false],
    ["all day on the next Monday", item("j", "2026-03-09", "2026-03-10", true), false],
  ])("%s: %s", (_name, event, inside) => {
    expect(eventsNear([event], week, zone)).toEqual(inside ? [event] : []);
  });
});

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import fc from "fast-check";
import type { ParsedResult } from "chrono-node";
import type { CalendarId } from "@pellory/contract";
import { parseQuickAdd, type QuickAddOptions, type QuickAddParse } from "./parse";
import { pickBestDateMatch } from "./bestMatch";
import { quickAddEventInput } from "./eventInput";
import { quickAddReferenceDate } from "./reference";
import type { HintCalendar } from "./calendarHint";

const id = (text: string) => text as CalendarId;
const calendars: HintCalendar[] = [
  { id: id("cal-work"), name: "Work", provider: "google", isDefault: true },
  { id: id("cal-clinic"), name: "Clinic", provider: "zoho", isDefault: false },
  { id: id("cal-family"), name: "Family", provider: "zoho", isDefault: true },
  { id: id("cal-team"), name: "Team", provider: "microsoft", isDefault: false },
];

// A Wednesday, 11:07 in Berlin.
const base: QuickAddOptions = {
  nowMs: Date.parse("2026-12-16T10:07:00Z"),
  timeZone: "Europe/Berlin",
  calendars,
  defaultCalendarId: id("cal-work"),
};

function timed(title: string, start: string, end: string, more: Partial<QuickAddParse> = {}): QuickAddParse {
  return { title, allDay: false, start, end, matchedDate: true, calendarId: id("cal-work"), calendarHint: null, ...more };
}

function allDay(title: string, start: string, end: string, more: Partial<QuickAddParse> = {}): QuickAddParse {
  return { title, allDay: true, start, end, matchedDate: true, calendarId: id("cal-work"), calendarHint: null, ...more };
}

const nextHalfHour = { start: "2026-12-16T10:30:00.000Z", end: "2026-12-16T11:30:00.000Z" };
function undated(title: string, more: Partial<QuickAddParse> = {}): QuickAddParse {
  return timed(title, nextHalfHour.start, nextHalfHour.end, { matchedDate: false, ...more });
}

const lateEvening = Date.parse("2026-12-16T23:30:00Z");

const rows: [string, string, Partial<QuickAddOptions>, QuickAddParse | null][] = [
  ["provider word picks that provider's default calendar", "Dentist thu 9:30 zoho", {},
    timed("Dentist", "2026-12-17T08:30:00.000Z", "2026-12-17T09:30:00.000Z", { calendarId: id("cal-family"), calendarHint: "zoho" })],
  ["a marked word names a calendar case-insensitively", "Standup #Work 9am", {},
    timed("Standup", "2026-12-17T08:00:00.000Z", "2026-12-17T09:00:00.000Z", { calendarHint: "#Work" })],
  ["an unknown marked word stays in the title", "Lunch @nowhere", {}, undated("Lunch @nowhere")],
  ["a date range is all-day with an exclusive end, forward in the year", "Offsite jul 3 - jul 7", {},
    allDay("Offsite", "2027-07-03", "2027-07-08")],
  ["a range over the new year", "Trip dec 30 - jan 2", {}, allDay("Trip", "2026-12-30", "2027-01-03")],
  ["an end before the start lands on the next day", "Party 10pm to 1am", {},
    timed("Party", "2026-12-16T21:00:00.000Z", "2026-12-17T00:00:00.000Z")],
  ["no date: the next half hour, an hour long", "Call mom", {}, undated("Call mom")],
  ["on a half-hour boundary the next one is taken", "Call mom", { nowMs: Date.parse("2026-12-16T10:30:00Z") },
    timed("Call mom", "2026-12-16T11:00:00.000Z", "2026-12-16T12:00:00.000Z", { matchedDate: false })],
  ["a dangling connector is dropped", "Drinks with Sam at", {}, undated("Drinks with Sam")],
  ["a leading at is dropped", "at Joe's", {}, undated("Joe's")],
  ["trailing connectors go one at a time", "Trip to the  –", {}, undated("Trip")],
  ["a weekday alone is all-day", "Gym friday", {}, allDay("Gym", "2026-12-18", "2026-12-19")],
  ["a marked word matching a calendar name", "Planning #team friday", {},
    allDay("Planning", "2026-12-18", "2026-12-19", { calendarId: id("cal-team"), calendarHint: "#team" })],
  ["an alias without a default takes the provider's first calendar", "Sync outlook", {},
    undated("Sync", { calendarId: id("cal-team"), calendarHint: "outlook" })],
  ["an alias of a provider with a default calendar", "Sync gmail", {},
    undated("Sync", { calendarId: id("cal-work"), calendarHint: "gmail" })],
  ["an alias of a provider without calendars stays in the title", "Backup icloud", {}, undated("Backup icloud")],
  ["a one-word text has no last word to hint with", "zoho", {}, undated("zoho")],
  ["an unresolved marked word falls back to the last word", "Dentist #nowhere zoho", {},
    undated("Dentist #nowhere", { calendarId: id("cal-family"), calendarHint: "zoho" })],
  ["only the first marked word is tried", "Review #Work #Clinic", {},
    undated("Review #Clinic", { calendarHint: "#Work" })],
  ["a name beats an alias", "Checkup clinic", {}, undated("Checkup", { calendarId: id("cal-clinic"), calendarHint: "clinic" })],
  ["no writable calendar and no default", "Call mom", { calendars: [], defaultCalendarId: null },
    undated("Call mom", { calendarId: null })],
  ["no title", "tomorrow", {}, allDay("", "2026-12-17", "2026-12-18")],
  ["tomorrow is the user's tomorrow, past midnight in Berlin", "Dinner tomorrow", { nowMs: lateEvening },
    allDay("Dinner", "2026-12-18", "2026-12-19")],
  ["tomorrow is the user's tomorrow, afternoon in Los Angeles", "Dinner tomorrow",
    { nowMs: lateEvening, timeZone: "America/Los_Angeles" }, allDay("Dinner", "2026-12-17", "2026-12-18")],
  ["a time in the spring-forward gap moves forward", "Flight mar 14 2:30am", { timeZone: "America/New_York" },
    timed("Flight", "2027-03-14T07:30:00.000Z", "2027-03-14T08:30:00.000Z")],
  ["a repeated autumn time takes the earlier instant", "Show nov 7 1:30am", { timeZone: "America/New_York" },
    timed("Show", "2027-11-07T05:30:00.000Z", "2027-11-07T06:30:00.000Z")],
  ["the day after the change keeps its own offset", "Flight mar 15 2:30am", { timeZone: "America/New_York" },
    timed("Flight", "2027-03-15T06:30:00.000Z", "2027-03-15T07:30:00.000Z")],
  ["a half-hour gap moves by half an hour", "Call oct 3 2:15am", { timeZone: "Australia/Lord_Howe" },
    timed("Call", "2027-10-02T15:45:00.000Z", "2027-10-02T16:45:00.000Z")],
  ["the day after a half-hour change", "Call oct 4 2:15am", { timeZone: "Australia/Lord_Howe" },
    timed("Call", "2027-10-03T15:15:00.000Z", "2027-10-03T16:15:00.000Z")],
  ["an end across the autumn change", "Night shift nov 6 10pm to 6am", { timeZone: "America/New_York" },
    timed("Night shift", "2027-11-07T02:00:00.000Z", "2027-11-07T11:00:00.000Z")],
  ["an hour past the day is no time", "Late 24:00", {}, undated("Late 24:00")],
  ["a longer default duration", "Workshop dec 18 2pm", { defaultDurationMinutes: 150 },
    timed("Workshop", "2026-12-18T13:00:00.000Z", "2026-12-18T15:30:00.000Z")],
  ["white space only", " \t\n\u00a0 ", {}, null],
  ["empty", "", {}, null],
  ["lone surrogates become replacement characters", "Lunch \ud800x\udc00 friday", {},
    allDay("Lunch \ufffdx\ufffd", "2026-12-18", "2026-12-19")],
  ["control characters separate words", "Tea\u0000with\u0007Sam\u007f\u0085fri", {},
    allDay("Tea with Sam", "2026-12-18", "2026-12-19")],
  ["only control characters", "\u0000\u001b\u0008", {}, null],
  ["pictographs are kept whole", "🎉 Party fri 8pm", {},
    timed("🎉 Party", "2026-12-18T19:00:00.000Z", "2026-12-18T20:00:00.000Z")],
];

// The getTimezoneOffset of a December date, proving that the machine's zone really changed.
const machineZones: [string, number][] = [
  ["America/Los_Angeles", 480],
  ["Pacific/Kiritimati", -840],
  ["Asia/Kathmandu", -345],
];

describe.each(machineZones)("on a machine set to %s", (zone, decemberOffset) => {
  const before = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  });

  it("runs with that zone", () => {
    expect(new Date(2026, 11, 16, 12).getTimezoneOffset()).toBe(decemberOffset);
  });

  it.each(rows)("%s: %j", (_name, text, options, expected) => {
    expect(parseQuickAdd(text, { ...base, ...options })).toEqual(expected);
  });

  it("gives the reference date the user's wall clock", () => {
    const reference = quickAddReferenceDate(lateEvening, "Europe/Berlin");
    expect([reference.getFullYear(), reference.getMonth(), reference.getDate(), reference.getHours(), reference.getMinutes()])
      .toEqual([2026, 11, 17, 0, 30]);
  });

  it("reads a very long line whole", () => {
    const words = "word ".repeat(20_000);
    const parse = parseQuickAdd(`${words}tomorrow 3pm`, base);
    expect(parse).toMatchObject({ allDay: false, start: "2026-12-17T14:00:00.000Z", matchedDate: true });
    expect(parse!.title).toBe(words.trim());
  });
});

describe("any text", () => {
  // Ill-formed UTF-16 and control characters included.
  const anyText = fc.oneof(
    fc.string({ unit: "binary", maxLength: 80 }),
    fc.array(fc.constantFrom("tomorrow", "9am", "to", "#work", "@", "zoho", "jul 3", "-", "\ud800", "\u0000", " ", "\t"), { maxLength: 12 })
      .map((parts) => parts.join(" ")),
  );

  it("parses to a well-formed event or nothing", () => {
    fc.assert(
      fc.property(anyText, (text) => {
        const parse = parseQuickAdd(text, base);
        if (!parse) return text.replace(/[\p{Cc}\s]/gu, "") === "";
        const ids = calendars.map((c) => c.id);
        return (
          !/\p{Cs}/u.test(parse.title) &&
          !/\p{Cc}/u.test(parse.title) &&
          parse.title === parse.title.trim() &&
          parse.start < parse.end &&
          ids.includes(parse.calendarId as CalendarId)
        );
      }),
      { numRuns: 400 },
    );
  });
});

function fakeMatch(index: number, text: string, certain: string[], withEnd = false): ParsedResult {
  const components = { isCertain: (c: string) => certain.includes(c) };
  return { index, text, start: components, end: withEnd ? components : undefined } as unknown as ParsedResult;
}

describe("best date match", () => {
  it.each([
    ["more certain fields win", [fakeMatch(0, "fri", ["weekday"]), fakeMatch(5, "dec 20 3pm", ["month", "day", "hour"])], 1],
    ["an end is worth half a field", [fakeMatch(0, "dec 20", ["month", "day"]), fakeMatch(8, "3pm-4pm", ["hour"], true)], 0],
    ["an end outweighs length", [fakeMatch(0, "x".repeat(400), ["hour"]), fakeMatch(9, "3-4pm", ["hour"], true)], 1],
    ["length breaks a tie of fields", [fakeMatch(0, "9am", ["hour"]), fakeMatch(6, "9 in the morning", ["hour"])], 1],
    ["an exact tie keeps the earlier match", [fakeMatch(0, "fri", ["weekday"]), fakeMatch(6, "sat", ["weekday"])], 0],
  ])("%s", (_name, matches, winner) => {
    expect(pickBestDateMatch(matches)).toBe(matches[winner]);
  });

  it("gives nothing without matches", () => {
    expect(pickBestDateMatch([])).toBeNull();
  });
});

describe("event draft of a parse", () => {
  it.each([
    ["all-day: dates only", allDay("Offsite", "2027-07-03", "2027-07-08"),
      { title: "Offsite", start: { date: "2027-07-03" }, end: { date: "2027-07-08" } }],
    ["timed: instants in the user's zone", timed("Party", "2026-12-16T21:00:00.000Z", "2026-12-17T00:00:00.000Z"),
      { title: "Party", start: { instant: "2026-12-16T21:00:00.000Z", timeZone: "Europe/Berlin" },
        end: { instant: "2026-12-17T00:00:00.000Z", timeZone: "Europe/Berlin" } }],
  ])("%s", (_name, parse, draft) => {
    expect(quickAddEventInput(parse, "Europe/Berlin")).toEqual(draft);
  });
});

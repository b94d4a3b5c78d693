import { describe, expect, it } from "vitest";
import { eventView } from "../views/testViews";
import {
  draftFromForm,
  eventTimesFromForm,
  formFromDraft,
  formFromEvent,
  formTimes,
  patchFromForm,
  shiftStart,
  validateEventForm,
  type EventForm,
} from "./model";

const ZONE = "Europe/Berlin";
const calendarId = "0190a1b2-0000-7000-8000-0000000000c1";

function form(overrides: Partial<EventForm> = {}): EventForm {
  return {
    title: "Planning",
    calendarId,
    allDay: false,
    startDate: "2026-03-17",
    startTime: "09:00",
    endDate: "2026-03-17",
    endTime: "10:00",
    timeZone: ZONE,
    location: "",
    description: "",
    attendees: [],
    repeat: "none",
    customRule: "",
    ruleEnding: "",
    ...overrides,
  };
}

// 2026-03-17 09:00–10:00 in Berlin (UTC+1).
const weeklyEvent = (rrule: string) =>
  eventView({ start: "2026-03-17T08:00:00.000Z", end: "2026-03-17T09:00:00.000Z", timeZone: ZONE, rrule });

describe("forms from events and drafts", () => {
  it("reads a weekly event on its weekday as weekly; moving it to Wednesday sends the new weekday", () => {
    const event = weeklyEvent("FREQ=WEEKLY;BYDAY=TU");
    const initial = formFromEvent(event, "UTC");
    expect(initial).toMatchObject({ repeat: "weekly", customRule: "", ruleEnding: "", startDate: "2026-03-17", startTime: "09:00" });
    const moved = shiftStart(initial, { startDate: "2026-03-18", startTime: "09:00" });
    const patch = patchFromForm(initial, moved, event);
    expect(patch?.rrule).toBe("FREQ=WEEKLY;BYDAY=WE");
    expect(patch?.start).toEqual({ instant: "2026-03-18T08:00:00.000Z", timeZone: ZONE });
  });

  it("shows a rule the presets cannot say in the rule field unchanged", () => {
    const f = formFromEvent(weeklyEvent("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO"), ZONE);
    expect(f).toMatchObject({ repeat: "custom", customRule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO" });
  });

  it("keeps a monthly rule's count, and saving it unchanged sends nothing", () => {
    const event = eventView({ start: "2026-03-31T07:00:00.000Z", end: "2026-03-31T08:00:00.000Z", timeZone: ZONE, rrule: "FREQ=MONTHLY;BYMONTHDAY=31;COUNT=5" });
    const f = formFromEvent(event, ZONE);
    expect(f).toMatchObject({ repeat: "monthly", ruleEnding: "COUNT=5" });
    expect(patchFromForm(f, { ...f }, event)).toBeNull();
  });

  it("takes from a busy or titles-only event only what the viewer may see", () => {
    const busy = formFromEvent(eventView({ redaction: "busy" }), ZONE);
    expect(busy).toMatchObject({ title: "", location: "", description: "", attendees: [], repeat: "none", timeZone: "America/Chicago" });
    const titles = formFromEvent(eventView({ redaction: "titles", title: "Lunch", rrule: "FREQ=DAILY" }), ZONE);
    expect(titles).toMatchObject({ title: "Lunch", location: "", repeat: "daily" });
  });

  it("leaves the user out of the guests and uses the user's zone when the event has none", () => {
    const event = eventView({
      timeZone: null,
      location: "Room 4",
      attendees: [
        { email: "me@example.com", name: "Me", response: "accepted", isOrganizer: false, isOptional: false, isSelf: true },
        { email: "bob@example.com", name: null, response: "needs_action", isOrganizer: false, isOptional: false, isSelf: false },
      ],
    });
    expect(formFromEvent(event, "Asia/Tokyo")).toMatchObject({ timeZone: "Asia/Tokyo", attendees: ["bob@example.com"], location: "Room 4", startTime: "00:00" });
  });

  it("fills a draft's gaps with the user's zone and the default calendar", () => {
    const f = formFromDraft({ start: "2026-03-17T08:00:00.000Z", end: "2026-03-17T08:30:00.000Z", allDay: false }, ZONE, calendarId);
    expect(f).toEqual(form({ title: "", endTime: "09:30" }));
    const allDay = formFromDraft({ start: "2026-03-17", end: "2026-03-19", allDay: true, title: "Trip", rrule: "FREQ=YEARLY" }, ZONE, calendarId);
    expect(allDay).toMatchObject({ title: "Trip", startDate: "2026-03-17", endDate: "2026-03-18", startTime: "09:00", endTime: "10:00", repeat: "yearly" });
  });

  it.each([
    // [start, end, all-day] -> start date, end date (inclusive)
    ["2026-03-17", "2026-03-18", "2026-03-17", "2026-03-17"],
    ["2026-03-17", "2026-03-20", "2026-03-17", "2026-03-19"],
    // An end not after the start reads as a one-day event.
    ["2026-03-17", "2026-03-17", "2026-03-17", "2026-03-17"],
    ["2026-03-17T00:00:00.000Z", "2026-03-19T00:00:00.000Z", "2026-03-17", "2026-03-18"],
  ])("all-day %s – %s shows %s to %s", (start, end, startDate, endDate) => {
    expect(formTimes(start, end, true, ZONE)).toEqual({ startDate, startTime: "09:00", endDate, endTime: "10:00" });
  });
});

describe("validateEventForm", () => {
  it.each<[string, Partial<EventForm>, Record<string, string>]>([
    ["a valid form", {}, {}],
    ["a blank title", { title: "  " }, { title: "Add a title." }],
    ["no calendar", { calendarId: "" }, { calendarId: "Choose a calendar." }],
    ["an all-day end before the start", { allDay: true, endDate: "2026-03-16" }, { end: "The event must end on or after its first day." }],
    ["a one-day all-day form", { allDay: true, endTime: "08:00" }, {}],
    ["a timed end at the start", { endTime: "09:00" }, { end: "The event must end after it starts." }],
    ["a timed end the next day", { endDate: "2026-03-18", endTime: "08:00" }, {}],
    ["an unreadable time", { endTime: "25:99" }, { end: "The event must end after it starts." }],
    ["guests that are words", { attendees: ["bob", "carol", "dana@example.com"] }, { attendees: "Not an e-mail address: bob, carol" }],
    ["a custom rule with a prefix", { repeat: "custom", customRule: "RRULE:FREQ=DAILY;COUNT=3" }, {}],
    ["an hourly custom rule", { repeat: "custom", customRule: "FREQ=HOURLY" }, {}],
    ["a custom rule without FREQ", { repeat: "custom", customRule: "BYDAY=MO" }, { customRule: "Use an RRULE such as FREQ=WEEKLY;BYDAY=MO,WE." }],
    ["a custom rule in lower case", { repeat: "custom", customRule: "freq=daily" }, { customRule: "Use an RRULE such as FREQ=WEEKLY;BYDAY=MO,WE." }],
    ["an empty custom rule", { repeat: "custom", customRule: " " }, { customRule: "Use an RRULE such as FREQ=WEEKLY;BYDAY=MO,WE." }],
    ["everything wrong", { title: "", calendarId: "", endTime: "08:00", attendees: ["x"] }, {
      title: "Add a title.",
      calendarId: "Choose a calendar.",
      end: "The event must end after it starts.",
      attendees: "Not an e-mail address: x",
    }],
  ])("%s", (_name, overrides, errors) => expect(validateEventForm(form(overrides))).toEqual(errors));
});

describe("what a form sends", () => {
  it("sends an all-day day as the date and the day after", () => {
    expect(eventTimesFromForm(form({ allDay: true }))).toEqual({ start: { date: "2026-03-17" }, end: { date: "2026-03-18" } });
    expect(eventTimesFromForm(form({ allDay: true, endDate: "2026-03-10" }))).toEqual({ start: { date: "2026-03-17" }, end: { date: "2026-03-18" } });
  });

  it("builds a draft with trimmed texts, guests and the rule, leaving empty texts out", () => {
    expect(draftFromForm(form({ title: " Planning ", location: "  ", description: " agenda ", attendees: [" bob@example.com "], repeat: "weekly", ruleEnding: "COUNT=4" }))).toEqual({
      title: "Planning",
      start: { instant: "2026-03-17T08:00:00.000Z", timeZone: ZONE },
      end: { instant: "2026-03-17T09:00:00.000Z", timeZone: ZONE },
      description: "agenda",
      attendees: [{ email: "bob@example.com" }],
      rrule: "FREQ=WEEKLY;BYDAY=TU;COUNT=4",
    });
    expect(draftFromForm(form({ repeat: "custom", customRule: "RRULE:FREQ=DAILY;COUNT=3" })).rrule).toBe("FREQ=DAILY;COUNT=3");
  });

  const self = { email: "me@example.com", name: "Me", response: "accepted", isOrganizer: true, isOptional: false, isSelf: true } as const;
  const event = eventView({ attendees: [self, { ...self, email: "Bob@Example.com", name: null, response: "needs_action", isSelf: false, isOrganizer: false }] });

  it.each<[string, Partial<EventForm>, Partial<EventForm>, unknown]>([
    ["nothing changed", {}, {}, null],
    ["only spaces around the title", {}, { title: " Planning  " }, null],
    ["the location cleared", { location: "Room 4" }, { location: " " }, { location: null }],
    ["a description added", {}, { description: " notes " }, { description: "notes" }],
    ["only a guest's letter case", { attendees: ["Bob@Example.com"] }, { attendees: ["bob@example.com"] }, null],
    ["a guest added", { attendees: ["Bob@Example.com"] }, { attendees: ["Bob@Example.com", " carol@example.com"] }, {
      attendees: [
        { email: "me@example.com", name: "Me", response: "accepted" },
        { email: "Bob@Example.com", isOptional: false, response: "needs_action" },
        { email: "carol@example.com" },
      ],
    }],
    ["an all-day form's hidden times", { allDay: true }, { allDay: true, startTime: "11:00" }, null],
    ["the zone", {}, { timeZone: "Europe/London" }, {
      start: { instant: "2026-03-17T09:00:00.000Z", timeZone: "Europe/London" },
      end: { instant: "2026-03-17T10:00:00.000Z", timeZone: "Europe/London" },
    }],
    ["repeating stopped", { repeat: "daily" }, { repeat: "none" }, { rrule: null }],
  ])("patch when %s", (_name, before, after, patch) => {
    const initial = form(before);
    expect(patchFromForm(initial, { ...initial, ...after }, event)).toEqual(patch);
  });
});

it("never sends the guests of an event whose guests the viewer cannot see", () => {
  const titles = eventView({ redaction: "titles" });
  const initial = form();
  expect(patchFromForm(initial, { ...initial, attendees: ["new@example.com"] }, titles)).toBeNull();
});

describe("shiftStart", () => {
  it.each<[string, Partial<EventForm>, { startDate: string; startTime: string }, Partial<EventForm>]>([
    ["a later start time keeps the hour", {}, { startDate: "2026-03-17", startTime: "10:30" }, { endDate: "2026-03-17", endTime: "11:30" }],
    ["a start late in the day moves the end past midnight", {}, { startDate: "2026-03-17", startTime: "23:30" }, { endDate: "2026-03-18", endTime: "00:30" }],
    // One exact hour across the spring change (02:00 → 03:00 on 2026-03-29 in Berlin).
    ["an hour across the spring change", {}, { startDate: "2026-03-29", startTime: "01:30" }, { endDate: "2026-03-29", endTime: "03:30" }],
    ["all-day keeps its number of days", { allDay: true, endDate: "2026-03-19" }, { startDate: "2026-03-30", startTime: "09:00" }, { endDate: "2026-04-01" }],
  ])("%s", (_name, before, next, expected) => {
    expect(shiftStart(form(before), next)).toMatchObject({ ...next, ...expected });
  });
});

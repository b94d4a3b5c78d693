// The event form's data: what a form holds for an event or a new draft, its
// checks with their messages, and what a filled form sends to the service.
import {
  addDays,
  daysBetween,
  emailSchema,
  rruleSchema,
  type Attendee,
  type EventDraft,
  type EventPatch,
  type EventTime,
  type EventView,
  type GuestInput,
} from "@pellory/contract";
import type { ComposerDraft } from "../composer";
import { instantParts, zonedInstant } from "../time";
import { presetOfRule, presetRule, ruleEnding, type RepeatPreset } from "./rules";

export interface EventForm {
  title: string;
  /** Empty until a calendar is chosen. */
  calendarId: string;
  allDay: boolean;
  startDate: string;
  startTime: string;
  /** For an all-day event, the last day (inclusive). */
  endDate: string;
  endTime: string;
  timeZone: string;
  location: string;
  description: string;
  /** The guests' e-mail addresses, without the user's own entry. */
  attendees: string[];
  repeat: RepeatPreset;
  customRule: string;
  /** The UNTIL= or COUNT= part of the rule the event had, or "". */
  ruleEnding: string;
}

export type EventFormField = "title" | "calendarId" | "end" | "attendees" | "customRule";
export type EventFormErrors = Partial<Record<EventFormField, string>>;

const ALL_DAY_START = "09:00";
const ALL_DAY_END = "10:00";

export interface FormTimes {
  startDate: string;
  startTime: string;
  endDate: string;
  endTime: string;
}

/** The form's dates and times for a start and end (instants, or dates for all-day events). */
export function formTimes(start: string, end: string, allDay: boolean, zone: string): FormTimes {
  if (allDay) {
    const startDate = start.slice(0, 10);
    const lastDay = addDays(end.slice(0, 10), -1);
    return { startDate, startTime: ALL_DAY_START, endDate: lastDay > startDate ? lastDay : startDate, endTime: ALL_DAY_END };
  }
  const from = instantParts(start, zone);
  const to = instantParts(end, zone);
  return { startDate: from.date, startTime: from.time, endDate: to.date, endTime: to.time };
}

function repeatFields(rule: string | null, startDate: string): Pick<EventForm, "repeat" | "customRule" | "ruleEnding"> {
  const repeat = presetOfRule(rule, startDate);
  return { repeat, customRule: repeat === "custom" ? (rule ?? "") : "", ruleEnding: ruleEnding(rule) };
}

/** A form holding an existing event, as far as the viewer may see it. */
export function formFromEvent(event: EventView, userZone: string): EventForm {
  const zone = event.timeZone ?? userZone;
  const times = formTimes(event.start, event.end, event.allDay, zone);
  const full = event.redaction === "full" ? event : null;
  const rule = event.redaction === "busy" ? null : event.rrule;
  return {
    title: event.redaction === "busy" ? "" : event.title,
    calendarId: event.calendarId,
    allDay: event.allDay,
    ...times,
    timeZone: zone,
    location: full?.location ?? "",
    description: full?.description ?? "",
    attendees: full ? full.attendees.filter((a) => !a.isSelf).map((a) => a.email) : [],
    ...repeatFields(rule, times.startDate),
  };
}

/** A form for a new event from the composer's draft. */
export function formFromDraft(draft: ComposerDraft, userZone: string, defaultCalendarId: string): EventForm {
  const zone = draft.timeZone ?? userZone;
  const times = formTimes(draft.start, draft.end, draft.allDay, zone);
  return {
    title: draft.title ?? "",
    calendarId: draft.calendarId ?? defaultCalendarId,
    allDay: draft.allDay,
    ...times,
    timeZone: zone,
    location: draft.location ?? "",
    description: draft.description ?? "",
    attendees: draft.attendees ?? [],
    ...repeatFields(draft.rrule ?? null, times.startDate),
  };
}

/** The event's start and end as the service takes them; an all-day end is the day after the last. */
export function eventTimesFromForm(form: EventForm): { start: EventTime; end: EventTime } {
  if (form.allDay) {
    const last = form.endDate < form.startDate ? form.startDate : form.endDate;
    return { start: { date: form.startDate }, end: { date: addDays(last, 1) } };
  }
  return {
    start: { instant: zonedInstant(form.startDate, form.startTime, form.timeZone), timeZone: form.timeZone },
    end: { instant: zonedInstant(form.endDate, form.endTime, form.timeZone), timeZone: form.timeZone },
  };
}

function formRule(form: EventForm): string | null {
  return presetRule(form.repeat, form.startDate, form.customRule, form.ruleEnding);
}

/** Every problem of a form, by field; empty when it may be saved. */
export function validateEventForm(form: EventForm): EventFormErrors {
  const errors: EventFormErrors = {};
  if (form.title.trim() === "") errors.title = "Add a title.";
  if (form.calendarId === "") errors.calendarId = "Choose a calendar.";
  if (form.allDay) {
    if (form.endDate < form.startDate) errors.end = "The event must end on or after its first day.";
  } else {
    const times = timedSpan(form);
    if (times === null || times.end <= times.start) errors.end = "The event must end after it starts.";
  }
  const badGuests = form.attendees.filter((a) => !emailSchema.safeParse(a.trim()).success);
  if (badGuests.length > 0) errors.attendees = `Not an e-mail address: ${badGuests.join(", ")}`;
  if (form.repeat === "custom") {
    const rule = formRule(form);
    if (rule === null || !rruleSchema.safeParse(rule).success) errors.customRule = "Use an RRULE such as FREQ=WEEKLY;BYDAY=MO,WE.";
  }
  return errors;
}

/** A time field's text is a time of day ("9:05", "09:05"); the time library would clamp "25:99". */
function isTimeOfDay(text: string): boolean {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text);
  return m !== null && Number(m[1]) < 24 && Number(m[2]) < 60;
}

/** Epoch milliseconds of a timed form's start and end; null when a field cannot be read. */
function timedSpan(form: EventForm): { start: number; end: number } | null {
  if (!isTimeOfDay(form.startTime) || !isTimeOfDay(form.endTime)) return null;
  try {
    return {
      start: Date.parse(zonedInstant(form.startDate, form.startTime, form.timeZone)),
      end: Date.parse(zonedInstant(form.endDate, form.endTime, form.timeZone)),
    };
  } catch {
    return null;
  }
}

/** A new event from a filled form. */
export function draftFromForm(form: EventForm): EventDraft {
  const draft: EventDraft = { title: form.title.trim(), ...eventTimesFromForm(form) };
  const location = form.location.trim();
  const description = form.description.trim();
  if (location) draft.location = location;
  if (description) draft.description = description;
  const guests = form.attendees.map((a) => a.trim()).filter(Boolean);
  if (guests.length > 0) draft.attendees = guests.map((email) => ({ email }));
  const rule = formRule(form);
  if (rule !== null) draft.rrule = rule;
  return draft;
}

function sameGuests(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  const set = new Set(a.map((x) => x.trim().toLowerCase()));
  return b.every((x) => set.has(x.trim().toLowerCase()));
}

function ownEntry(a: Attendee): GuestInput {
  return a.name ? { email: a.email, name: a.name, response: a.response } : { email: a.email, response: a.response };
}

/** The smallest change from the form as it opened to the form as edited; null when nothing changed. */
export function patchFromForm(initial: EventForm, edited: EventForm, event: EventView): EventPatch | null {
  const patch: EventPatch = {};
  if (initial.title.trim() !== edited.title.trim()) patch.title = edited.title.trim();
  for (const key of ["location", "description"] as const) {
    const before = initial[key].trim();
    const after = edited[key].trim();
    if (before !== after) patch[key] = after === "" ? null : after;
  }
  const timesChanged =
    initial.allDay !== edited.allDay ||
    initial.startDate !== edited.startDate ||
    initial.endDate !== edited.endDate ||
    initial.timeZone !== edited.timeZone ||
    (!edited.allDay && (initial.startTime !== edited.startTime || initial.endTime !== edited.endTime));
  if (timesChanged) Object.assign(patch, eventTimesFromForm(edited));
  // Guests a redacted view does not show are never sent, so an edit cannot drop them.
  if (event.redaction === "full" && !sameGuests(initial.attendees, edited.attendees)) {
    const own = event.attendees.filter((a) => a.isSelf).map(ownEntry);
    const known = new Map(event.attendees.filter((a) => !a.isSelf).map((a) => [a.email.trim().toLowerCase(), a]));
    // A guest already invited keeps their name, optional flag and answer.
    const guests = edited.attendees.map((a) => a.trim()).filter(Boolean).map((email): GuestInput => {
      const was = known.get(email.toLowerCase());
      if (!was) return { email };
      return { email, ...(was.name ? { name: was.name } : {}), isOptional: was.isOptional, response: was.response };
    });
    patch.attendees = [...own, ...guests];
  }
  const ruleBefore = formRule(initial);
  const ruleAfter = formRule(edited);
  if (ruleBefore !== ruleAfter) patch.rrule = ruleAfter;
  return Object.keys(patch).length === 0 ? null : patch;
}

/** The form with a new start; the end keeps its distance (days for all-day, exact time otherwise). */
export function shiftStart(form: EventForm, next: { startDate: string; startTime: string }): EventForm {
  if (form.allDay) {
    const days = daysBetween(form.startDate, form.endDate);
    return { ...form, startDate: next.startDate, startTime: next.startTime, endDate: addDays(next.startDate, days) };
  }
  const span = timedSpan(form);
  const moved = { ...form, startDate: next.startDate, startTime: next.startTime };
  if (span === null) return moved;
  let start: number;
  try {
    if (!isTimeOfDay(next.startTime)) return moved;
    start = Date.parse(zonedInstant(next.startDate, next.startTime, form.timeZone));
  } catch {
    return moved;
  }
  const end = instantParts(new Date(start + (span.end - span.start)).toISOString(), form.timeZone);
  return { ...moved, endDate: end.date, endTime: end.time };
}

import { Chrono, en, type ParsedComponents, type ParsedResult } from "chrono-node";
import { addDays, type CalendarId } from "@pellory/contract";
import { addMinutes, defaultStart, todayIn, zonedInstant } from "../time";
import { extractCalendarHint, type HintCalendar } from "./calendarHint";
import { pickBestDateMatch } from "./bestMatch";
import { quickAddReferenceDate } from "./reference";
import { cleanQuickAddTitle } from "./title";

export interface QuickAddParse {
  title: string;
  allDay: boolean;
  /** All-day: "YYYY-MM-DD"; timed: a UTC instant with milliseconds. */
  start: string;
  /** All-day: the day after the last day; timed: a UTC instant with milliseconds. */
  end: string;
  matchedDate: boolean;
  calendarId: CalendarId | null;
  calendarHint: string | null;
}

export interface QuickAddOptions {
  nowMs: number;
  timeZone: string;
  /** The calendars the principal may add events to, in list order. */
  calendars: readonly HintCalendar[];
  defaultCalendarId: CalendarId | null;
  defaultDurationMinutes?: number;
}

// Casual English, month first ("7/3" is July 3rd).
const chrono = new Chrono(en.configuration.createCasualConfiguration(false));
const parseOptions = { forwardDate: true };

// Control characters separate words like white space; lone surrogates become the replacement
// character so the title is always text the service can store.
const CONTROL_RE = /\p{Cc}/gu;
const LONE_SURROGATE_RE = /\p{Cs}/gu;

function normalize(text: string): string {
  return text.replace(LONE_SURROGATE_RE, "\uFFFD").replace(CONTROL_RE, " ").replace(/\s+/g, " ").trim();
}

function pad(n: number, width = 2): string {
  return String(n).padStart(width, "0");
}

/** The wall-clock date of parsed components, or null when it is not a date the calendar can hold. */
function dateOf(components: ParsedComponents): string | null {
  const year = components.get("year");
  const month = components.get("month");
  const day = components.get("day");
  if (year === null || month === null || day === null || year < 1 || year > 9999) return null;
  const date = `${pad(year, 4)}-${pad(month)}-${pad(day)}`;
  return addDays(date, 0) === date ? date : null;
}

function wallTimeOf(components: ParsedComponents): { hour: number; minute: number } {
  return { hour: components.get("hour") ?? 0, minute: components.get("minute") ?? 0 };
}

function laterDate(a: string, b: string): string {
  return a > b ? a : b;
}

interface Span {
  allDay: boolean;
  start: string;
  end: string;
}

function spanOf(match: ParsedResult, zone: string, durationMinutes: number): Span | null {
  const startDate = dateOf(match.start);
  const endDate = match.end ? dateOf(match.end) : null;
  if (!startDate || (match.end && !endDate)) return null;
  const endTimed = match.end?.isCertain("hour") ?? false;
  if (!match.start.isCertain("hour") && !endTimed) {
    return { allDay: true, start: startDate, end: addDays(laterDate(endDate ?? startDate, startDate), 1) };
  }
  const start = zonedInstant(startDate, wallTimeOf(match.start), zone);
  if (!match.end || !endTimed) return { allDay: false, start, end: addMinutes(start, durationMinutes) };
  // Any time on a day before the start's is before the start, so the search begins at the start's day.
  let day = laterDate(match.end.isCertain("day") ? endDate! : startDate, startDate);
  let end = zonedInstant(day, wallTimeOf(match.end), zone);
  while (end <= start) {
    day = addDays(day, 1);
    end = zonedInstant(day, wallTimeOf(match.end), zone);
  }
  return { allDay: false, start, end };
}

/** Reads one typed line as an event: its calendar, date and time, and title. Nothing for blank text. */
export function parseQuickAdd(input: string, options: QuickAddOptions): QuickAddParse | null {
  const text = normalize(input);
  if (!text) return null;
  const zone = options.timeZone;
  const duration = options.defaultDurationMinutes ?? 60;
  const hinted = extractCalendarHint(text, options.calendars);
  const reference = quickAddReferenceDate(options.nowMs, zone);
  const matches = chrono.parse(hinted.text, reference, parseOptions).filter((m) => spanOf(m, zone, duration) !== null);
  const match = pickBestDateMatch(matches);

  let span: Span;
  let titleText: string;
  if (match) {
    span = spanOf(match, zone, duration)!;
    titleText = `${hinted.text.slice(0, match.index)} ${hinted.text.slice(match.index + match.text.length)}`;
  } else {
    const start = defaultStart(todayIn(zone, options.nowMs), zone, options.nowMs);
    span = { allDay: false, start, end: addMinutes(start, duration) };
    titleText = hinted.text;
  }
  return {
    title: cleanQuickAddTitle(titleText),
    ...span,
    matchedDate: match !== null,
    calendarId: hinted.calendar?.id ?? options.defaultCalendarId ?? null,
    calendarHint: hinted.hint,
  };
}

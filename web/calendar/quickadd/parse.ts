import { Chrono, en, type ParsedComponents, type ParsedResult } from "chrono-node";
import { addDays, type CalendarId } from "@pellory/contract";
import { defaultStart, todayIn, zonedInstant } from "../time";
import { extractCalendarHint, type HintCalendar } from "./calendarHint";
import { pickBestDateMatch } from "./bestMatch";
import { localDateOf, wallClockOf, type WallClock } from "./reference";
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

const DAY_MS = 86_400_000;

// The zone arithmetic is the slow part of a parse. On a day of 24 hours the offset is the same
// all day, so a wall time there is its midnight plus the time; other days go the long way.
const midnights = new Map<string, number | null>();

function regularMidnight(date: string, zone: string): number | null {
  const key = `${date} ${zone}`;
  let midnight = midnights.get(key);
  if (midnight === undefined) {
    if (midnights.size >= 256) midnights.clear();
    const start = Date.parse(zonedInstant(date, "00:00", zone));
    const next = Date.parse(zonedInstant(addDays(date, 1), "00:00", zone));
    midnight = next - start === DAY_MS ? start : null;
    midnights.set(key, midnight);
  }
  return midnight;
}

function instantAt(date: string, time: { hour: number; minute: number }, zone: string): string {
  const midnight = regularMidnight(date, zone);
  if (midnight === null) return zonedInstant(date, time, zone);
  return new Date(midnight + (time.hour * 60 + time.minute) * 60_000).toISOString();
}

function plusMinutes(instant: string, minutes: number): string {
  return new Date(Date.parse(instant) + minutes * 60_000).toISOString();
}

function laterDate(a: string, b: string): string {
  return a > b ? a : b;
}

interface Span {
  allDay: boolean;
  start: string;
  end: string;
}

function usableTime(components: ParsedComponents): boolean {
  const { hour, minute } = wallTimeOf(components);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

/** A match whose dates and times the calendar can hold. */
function usable(match: ParsedResult): boolean {
  const usableEnd = !match.end || (dateOf(match.end) !== null && usableTime(match.end));
  return dateOf(match.start) !== null && usableTime(match.start) && usableEnd;
}

function spanOf(match: ParsedResult, zone: string, durationMinutes: number): Span {
  const startDate = dateOf(match.start)!;
  const endDate = match.end ? dateOf(match.end) : null;
  const endTimed = match.end?.isCertain("hour") ?? false;
  if (!match.start.isCertain("hour") && !endTimed) {
    return { allDay: true, start: startDate, end: addDays(laterDate(endDate ?? startDate, startDate), 1) };
  }
  const start = instantAt(startDate, wallTimeOf(match.start), zone);
  if (!match.end || !endTimed) return { allDay: false, start, end: plusMinutes(start, durationMinutes) };
  // Any time on a day before the start's is before the start, so the search begins at the start's day.
  let day = laterDate(match.end.isCertain("day") ? endDate! : startDate, startDate);
  let end = instantAt(day, wallTimeOf(match.end), zone);
  while (end <= start) {
    day = addDays(day, 1);
    end = instantAt(day, wallTimeOf(match.end), zone);
  }
  return { allDay: false, start, end };
}

interface Clock {
  nowMs: number;
  zone: string;
  wall: WallClock;
  undatedStart: string;
}

// A line is parsed on every keystroke against the same time, so what depends only on the time
// and the zone is worked out once.
let lastClock: Clock | null = null;

function clockFor(nowMs: number, zone: string): Clock {
  if (lastClock?.nowMs !== nowMs || lastClock.zone !== zone) {
    lastClock = {
      nowMs,
      zone,
      wall: wallClockOf(nowMs, zone),
      undatedStart: defaultStart(todayIn(zone, nowMs), zone, nowMs),
    };
  }
  return lastClock;
}

/** Benchmarks only: the next parse works everything out afresh, as after a page load. */
export function forgetQuickAddCaches(): void {
  lastClock = null;
  midnights.clear();
}

/** Reads one typed line as an event: its calendar, date and time, and title. Nothing for blank text. */
export function parseQuickAdd(input: string, options: QuickAddOptions): QuickAddParse | null {
  const text = normalize(input);
  if (!text) return null;
  const zone = options.timeZone;
  const duration = options.defaultDurationMinutes ?? 60;
  const hinted = extractCalendarHint(text, options.calendars);
  const clock = clockFor(options.nowMs, zone);
  // The reference date is made anew each time, as the machine's zone may have changed since.
  const matches = chrono.parse(hinted.text, localDateOf(clock.wall), parseOptions).filter(usable);
  const match = pickBestDateMatch(matches);

  let span: Span;
  let titleText: string;
  if (match) {
    span = spanOf(match, zone, duration);
    titleText = `${hinted.text.slice(0, match.index)} ${hinted.text.slice(match.index + match.text.length)}`;
  } else {
    span = { allDay: false, start: clock.undatedStart, end: plusMinutes(clock.undatedStart, duration) };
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

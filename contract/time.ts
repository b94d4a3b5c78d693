import { z } from "zod";

const DAY_MS = 86_400_000;

const validZones = new Map<string, boolean>();

/** Whether the platform's date formatter (locale "en-US") knows the zone; remembered per name. */
export function isValidTimeZone(zone: string): boolean {
  const known = validZones.get(zone);
  if (known !== undefined) return known;
  let ok: boolean;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    ok = true;
  } catch {
    ok = false;
  }
  validZones.set(zone, ok);
  return ok;
}

export const Instant = z.iso.datetime().describe("ISO-8601 instant in UTC, e.g. 2026-09-28T13:00:00.000Z");
export type Instant = z.infer<typeof Instant>;

export const CalendarDate = z.iso.date().describe("Calendar date YYYY-MM-DD");
export type CalendarDate = z.infer<typeof CalendarDate>;

export const TimeZoneId = z
  .string()
  .min(1)
  .max(64)
  // A name already refused for its length is not also reported as unknown.
  .refine((zone) => zone.length < 1 || zone.length > 64 || isValidTimeZone(zone), {
    message: "Unknown IANA time zone",
  })
  .describe("IANA time zone, e.g. America/Chicago");
export type TimeZoneId = z.infer<typeof TimeZoneId>;

/**
 * Midnight UTC of a proleptic Gregorian date. `Date.UTC` maps years 0–99 onto
 * 1900–1999, so the year is set separately.
 */
function utcDate(year: number, month: number, day: number): Date {
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  d.setUTCHours(0, 0, 0, 0);
  return d;
}

function pad(n: number, width: number): string {
  const sign = n < 0 ? "-" : "";
  return sign + String(Math.abs(n)).padStart(width, "0");
}

function formatUtcDate(d: Date): string {
  return `${pad(d.getUTCFullYear(), 4)}-${pad(d.getUTCMonth() + 1, 2)}-${pad(d.getUTCDate(), 2)}`;
}

function splitDate(date: string): [number, number, number] {
  const [y, m, d] = date.split("-");
  return [Number(y), Number(m), Number(d)];
}

export function isIsoDate(text: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return false;
  const [y, m, d] = splitDate(text);
  const date = utcDate(y, m, d);
  return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
}

/** The `Instant` text of a Unix time in milliseconds, always with three fractional digits. */
export function toInstant(ms: number): Instant {
  return new Date(ms).toISOString();
}

export function parseInstant(instant: string): number {
  return Date.parse(instant);
}

export interface Duration {
  days?: number;
  hours?: number;
  minutes?: number;
  seconds?: number;
  milliseconds?: number;
}

/** Elapsed milliseconds of a duration; a day is always 24 hours. */
export function durationToMs(duration: Duration): number {
  return (
    (duration.days ?? 0) * DAY_MS +
    (duration.hours ?? 0) * 3_600_000 +
    (duration.minutes ?? 0) * 60_000 +
    (duration.seconds ?? 0) * 1_000 +
    (duration.milliseconds ?? 0)
  );
}

/** Elapsed-time arithmetic: across a daylight-saving change the wall time shifts. */
export function addDuration(instant: string, duration: Duration): Instant {
  return toInstant(parseInstant(instant) + durationToMs(duration));
}

export interface WallClockParts {
  date: CalendarDate;
  hour: number;
  minute: number;
  second: number;
  minutesOfDay: number;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(zone: string): Intl.DateTimeFormat {
  let f = formatters.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
    });
    formatters.set(zone, f);
  }
  return f;
}

export function wallClockParts(instant: string, zone: string): WallClockParts {
  const parts = formatterFor(zone).formatToParts(new Date(parseInstant(instant)));
  const read = (type: Intl.DateTimeFormatPartTypes): number => {
    const part = parts.find((p) => p.type === type);
    const n = part ? Number(part.value) : 0;
    return Number.isFinite(n) ? n : 0;
  };
  const hour = read("hour") % 24;
  const minute = read("minute");
  return {
    date: `${pad(read("year"), 4)}-${pad(read("month"), 2)}-${pad(read("day"), 2)}`,
    hour,
    minute,
    second: read("second"),
    minutesOfDay: hour * 60 + minute,
  };
}

export function dateInZone(instant: string, zone: string): CalendarDate {
  return wallClockParts(instant, zone).date;
}

export function addDays(date: string, n: number): CalendarDate {
  const [y, m, d] = splitDate(date);
  return formatUtcDate(utcDate(y, m, d + n));
}

export function daysBetween(a: string, b: string): number {
  const [ay, am, ad] = splitDate(a);
  const [by, bm, bd] = splitDate(b);
  return Math.round((utcDate(by, bm, bd).getTime() - utcDate(ay, am, ad).getTime()) / DAY_MS);
}

// 1970-01-04 was a Sunday, so days since then modulo 7 is the weekday with Sunday as 0.
const knownSunday = "1970-01-04";

/** The first day (Sunday 0, Monday 1) of the week holding a date. */
export function weekStartOf(date: string, weekStartsOn: 0 | 1): CalendarDate {
  const weekday = ((daysBetween(knownSunday, date) % 7) + 7) % 7;
  return addDays(date, -((weekday - weekStartsOn + 7) % 7));
}

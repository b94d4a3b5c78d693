import { Temporal } from "temporal-polyfill";
import { parseWallTime, formatWallTime, type WallTime } from "./wallTime";

const MINUTE_MS = 60_000;

/** A moment given as epoch milliseconds or a Date; the current time when absent. */
export type Now = number | Date;

export function nowMs(now: Now = Date.now()): number {
  return typeof now === "number" ? now : now.getTime();
}

function epochMs(instant: string): number {
  return Temporal.Instant.from(instant).epochMilliseconds;
}

function isoMillis(ms: number): string {
  return new Date(ms).toISOString();
}

/** Any accepted instant text (offsets, any fraction) as UTC with milliseconds. */
export function toIsoMillis(instant: string): string {
  return isoMillis(epochMs(instant));
}

/**
 * The wall time on a date in a zone. A time inside a daylight-saving gap moves
 * forward by the gap; a repeated time takes the earlier instant.
 */
export function zonedInstant(date: string, wallTime: string | WallTime, zone: string): string {
  const { hour, minute } = typeof wallTime === "string" ? parseWallTime(wallTime) : wallTime;
  const zoned = Temporal.PlainDate.from(date)
    .toPlainDateTime({ hour, minute })
    .toZonedDateTime(zone, { disambiguation: "compatible" });
  return isoMillis(zoned.epochMilliseconds);
}

export interface InstantParts {
  date: string;
  time: string;
}

/** The wall-clock date and time (HH:MM, seconds dropped) of an instant in a zone. */
export function instantParts(instant: string, zone: string): InstantParts {
  const zoned = Temporal.Instant.from(instant).toZonedDateTimeISO(zone);
  return { date: zoned.toPlainDate().toString(), time: formatWallTime(zoned.hour, zoned.minute) };
}

export function todayIn(zone: string, now: Now = Date.now()): string {
  return Temporal.Instant.fromEpochMilliseconds(nowMs(now)).toZonedDateTimeISO(zone).toPlainDate().toString();
}

export function addMinutes(instant: string, minutes: number): string {
  return isoMillis(epochMs(instant) + minutes * MINUTE_MS);
}

const YEAR_MONTH_RE = /^\d{4}-(0[1-9]|1[0-2])$/;

export function isYearMonth(text: string): boolean {
  return YEAR_MONTH_RE.test(text);
}

/**
 * Where a new event on a date starts: 09:00 local on any other day than
 * today; today, the next step boundary strictly after now.
 */
export function defaultStart(date: string, zone: string, now: Now = Date.now(), stepMinutes = 30): string {
  const at = nowMs(now);
  if (date !== todayIn(zone, at)) return zonedInstant(date, "09:00", zone);
  const step = stepMinutes * MINUTE_MS;
  return isoMillis(Math.ceil((at + 1) / step) * step);
}

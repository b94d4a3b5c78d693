import { Temporal } from "temporal-polyfill";

export interface WallClock {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

export function wallClockOf(nowMs: number, zone: string): WallClock {
  const { year, month, day, hour, minute, second } = Temporal.Instant.fromEpochMilliseconds(nowMs).toZonedDateTimeISO(zone);
  return { year, month, day, hour, minute, second };
}

/** A date whose local fields, in the machine's zone as it is now, read the given wall clock. */
export function localDateOf(wall: WallClock): Date {
  const date = new Date(2000, 0, 1);
  date.setFullYear(wall.year, wall.month - 1, wall.day);
  date.setHours(wall.hour, wall.minute, wall.second, 0);
  return date;
}

/**
 * The date the parser resolves relative words against: its local fields are the wall clock of
 * `nowMs` in `zone`. The parser works in local fields, so this makes the machine's own zone drop out.
 */
export function quickAddReferenceDate(nowMs: number, zone: string): Date {
  return localDateOf(wallClockOf(nowMs, zone));
}

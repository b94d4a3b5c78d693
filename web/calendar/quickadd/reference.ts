import { Temporal } from "temporal-polyfill";

/**
 * The date the parser resolves relative words against: its local fields are the wall clock of
 * `nowMs` in `zone`. The parser works in local fields, so this makes the machine's own zone drop out.
 */
export function quickAddReferenceDate(nowMs: number, zone: string): Date {
  const wall = Temporal.Instant.fromEpochMilliseconds(nowMs).toZonedDateTimeISO(zone);
  const date = new Date(2000, 0, 1);
  date.setFullYear(wall.year, wall.month - 1, wall.day);
  date.setHours(wall.hour, wall.minute, wall.second, 0);
  return date;
}

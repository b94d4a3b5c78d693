// The wall display's clock rules: back to today after 03:00, dimmed from 22:00 to 06:00.
import { addDays, daysBetween } from "@pellory/contract";
import { instantParts, todayIn, zonedInstant } from "../time/instants";

export const kioskTickMs = 30_000;
export const wakeMs = 60_000;
export const rolloverHour = 3;
export const dimFromMinute = 22 * 60;
export const dimUntilMinute = 6 * 60;

/**
 * Whether a given wall-clock hour in the zone came after `previousMs` and at or before `nowMs`:
 * that hour's instant on each date from the earlier tick's date to today's, so a day that
 * skips or repeats hours still counts its one moment.
 */
export function crossedWallHour(previousMs: number, nowMs: number, zone: string, hour = rolloverHour): boolean {
  if (!(nowMs > previousMs)) return false;
  const first = todayIn(zone, previousMs);
  const last = todayIn(zone, nowMs);
  for (let date = first, i = 0; daysBetween(date, last) >= 0 && i < 400; date = addDays(date, 1), i++) {
    const at = Date.parse(zonedInstant(date, { hour, minute: 0 }, zone));
    if (at > previousMs && at <= nowMs) return true;
  }
  return false;
}

/** Whether the minute of the day in the zone lies from 22:00 (included) to 06:00 (excluded). */
export function inDimWindow(nowMs: number, zone: string): boolean {
  const { time } = instantParts(new Date(nowMs).toISOString(), zone);
  const [h, m] = time.split(":").map(Number) as [number, number];
  const minute = h * 60 + m;
  return minute >= dimFromMinute || minute < dimUntilMinute;
}

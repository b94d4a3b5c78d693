import { addDays, toInstant, wallClockParts, type Instant } from "@pellory/contract";

const MINUTE_MS = 60_000;

/** UTC midnight of a YYYY-MM-DD date, in milliseconds. */
function utcMidnightMs(date: string): number {
  return Date.parse(`${date}T00:00:00.000Z`);
}

/**
 * The instant a date begins in a zone. Starting from the date's UTC midnight, the
 * estimate is corrected by the gap between its wall clock and the wanted midnight, at
 * most four times. Where midnight does not exist (a clock change at midnight) the last
 * estimate is what remains.
 */
export function zonedMidnight(date: string, zone: string): Instant {
  const target = utcMidnightMs(date);
  let estimate = target;
  for (let i = 0; i < 4; i++) {
    const wall = wallClockParts(toInstant(estimate), zone);
    const wallMs = utcMidnightMs(wall.date) + wall.minutesOfDay * MINUTE_MS + wall.second * 1_000;
    if (wallMs === target) break;
    estimate += target - wallMs;
  }
  return toInstant(estimate);
}

/** A week slice's range: its first day's midnight to the midnight seven days on, in the view's zone. */
export function sliceRange(weekKey: string, zone: string): { from: Instant; to: Instant } {
  return { from: zonedMidnight(weekKey, zone), to: zonedMidnight(addDays(weekKey, 7), zone) };
}

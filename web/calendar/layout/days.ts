import { Temporal } from "temporal-polyfill";
import { addDays } from "./dates";
import { BoundedCache } from "./cache";
import { formatInstantMs } from "./instants";
import type { DayBounds, HourMark } from "./types";

const CACHE_LIMIT = 512;
const MINUTE_MS = 60_000;

const boundsCache = new BoundedCache<DayBounds>(CACHE_LIMIT);
const marksCache = new BoundedCache<readonly HourMark[]>(CACHE_LIMIT);

function cacheKey(zone: string, date: string): string {
  return `${zone}\u0000${date}`;
}

function startOfDayMs(date: string, zone: string): number {
  // Temporal's start of day: local midnight, or the first moment after a gap.
  return Temporal.PlainDate.from(date).toZonedDateTime({ timeZone: zone }).epochMilliseconds;
}

/** The local day's first moment and the next day's first moment. */
export function dayBounds(date: string, zone: string): DayBounds {
  const key = cacheKey(zone, date);
  const hit = boundsCache.get(key);
  if (hit) return hit;
  const startEpochMs = startOfDayMs(date, zone);
  const endEpochMs = startOfDayMs(addDays(date, 1), zone);
  const bounds: DayBounds = Object.freeze({
    date,
    timeZone: zone,
    start: formatInstantMs(startEpochMs),
    end: formatInstantMs(endEpochMs),
    startEpochMs,
    endEpochMs,
    lengthMinutes: (endEpochMs - startEpochMs) / MINUTE_MS,
  });
  boundsCache.set(key, bounds);
  return bounds;
}

type Disambiguation = "compatible" | "earlier" | "later";

function wallInstant(date: string, hour: number, minute: number, zone: string, rule: Disambiguation) {
  const plain = Temporal.PlainDate.from(date).toPlainDateTime({ hour, minute });
  return plain.toZonedDateTime(zone, { disambiguation: rule });
}

/** Elapsed minutes from the start of the local day to a wall-clock minute of that day. */
export function wallToElapsedMinute(date: string, wallMinute: number, zone: string): number {
  const bounds = dayBounds(date, zone);
  if (wallMinute <= 0) return 0;
  if (wallMinute >= 1440) return bounds.lengthMinutes;
  const hour = Math.floor(wallMinute / 60);
  const minute = Math.floor(wallMinute % 60);
  const at = wallInstant(date, hour, minute, zone, "compatible").epochMilliseconds;
  return (at - bounds.startEpochMs) / MINUTE_MS;
}

/** Where each wall-clock hour begins, in elapsed minutes; repeated hours appear twice. */
export function hourMarks(date: string, zone: string): readonly HourMark[] {
  const key = cacheKey(zone, date);
  const hit = marksCache.get(key);
  if (hit) return hit;
  const startMs = dayBounds(date, zone).startEpochMs;
  const marks: HourMark[] = [];
  for (let hour = 0; hour < 24; hour++) {
    const early = wallInstant(date, hour, 0, zone, "earlier");
    if (early.hour !== hour) continue;
    marks.push(Object.freeze({ minute: (early.epochMilliseconds - startMs) / MINUTE_MS, hour, repeated: false }));
    const late = wallInstant(date, hour, 0, zone, "later");
    if (late.epochMilliseconds !== early.epochMilliseconds && late.hour === hour) {
      marks.push(Object.freeze({ minute: (late.epochMilliseconds - startMs) / MINUTE_MS, hour, repeated: true }));
    }
  }
  const frozen = Object.freeze(marks);
  marksCache.set(key, frozen);
  return frozen;
}

/** The keys currently held by the two caches, oldest first (for inspection in tests and tools). */
export function cachedDayKeys(): { bounds: string[]; marks: string[] } {
  return { bounds: boundsCache.keys(), marks: marksCache.keys() };
}

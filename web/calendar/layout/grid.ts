import { fromEpochDay, toEpochDay } from "./dates";
import { dayBounds } from "./days";
import { readTimes, type ReadTimes } from "./eventTimes";
import type { DateRange, DayGrid, DaySegment, LayoutEvent, SpanPlacement } from "./types";

const MINUTE_MS = 60_000;

export function assertRange(range: DateRange): void {
  if (!(range.days > 0)) throw new RangeError(`range.days must be positive, got ${range.days}`);
}

/** The timeline of a range in a zone: every day's start and the end of the last day. */
export function dayGrid(range: DateRange, zone: string): DayGrid {
  assertRange(range);
  const firstEpochDay = toEpochDay(range.start);
  const dates: string[] = [];
  const startsMs: number[] = [];
  const lengthsMinutes: number[] = [];
  for (let i = 0; i < range.days; i++) {
    const date = fromEpochDay(firstEpochDay + i);
    const bounds = dayBounds(date, zone);
    dates.push(date);
    startsMs.push(bounds.startEpochMs);
    lengthsMinutes.push(bounds.lengthMinutes);
    if (i === range.days - 1) startsMs.push(bounds.endEpochMs);
  }
  return { range, timeZone: zone, dates, startsMs, lengthsMinutes, firstEpochDay };
}

/** Index of the last boundary ≤ ms, or −1 when ms lies before the first. */
function lastBoundaryAtOrBefore(bounds: number[], ms: number): number {
  let lo = 0;
  let hi = bounds.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if ((bounds[mid] as number) <= ms) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found;
}

/** Index of the first boundary ≥ ms, or bounds.length when none is. */
function firstBoundaryAtOrAfter(bounds: number[], ms: number): number {
  let lo = 0;
  let hi = bounds.length - 1;
  let found = bounds.length;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if ((bounds[mid] as number) >= ms) {
      found = mid;
      hi = mid - 1;
    } else lo = mid + 1;
  }
  return found;
}

/**
 * Day indices of an event, reused from event to event so that placing a large
 * set allocates nothing: `first` and the exclusive `end`, not yet clipped to
 * the grid (first may be negative, end may pass the last day).
 */
export class DaySpan {
  first = 0;
  end = 0;

  /** Indices of a timed interval; false when it lies outside the grid. */
  timed(grid: DayGrid, startMs: number, endMsIn: number): boolean {
    const b = grid.startsMs;
    const n = grid.dates.length;
    const s = startMs;
    const e = Math.max(endMsIn, s);
    const b0 = b[0] as number;
    const bn = b[n] as number;
    if (s >= bn) return false;
    if (e <= b0 && !(s === e && s === b0)) return false;
    const first = lastBoundaryAtOrBefore(b, s);
    let end = s === e ? first + 1 : firstBoundaryAtOrAfter(b, e);
    if (end < first + 1) end = first + 1;
    this.first = first;
    this.end = end;
    return true;
  }

  /** Indices of an all-day event given by epoch days (end exclusive; at least one day). */
  allDay(grid: DayGrid, startDay: number, endDay: number): void {
    this.first = startDay - grid.firstEpochDay;
    this.end = Math.max(endDay - grid.firstEpochDay, this.first + 1);
  }
}

/** @internal placement from times already read. */
export function placeRead(times: ReadTimes, grid: DayGrid): SpanPlacement | null {
  const n = grid.dates.length;
  const span = new DaySpan();
  if (times.allDay) span.allDay(grid, times.startDay, times.endDay);
  else if (!span.timed(grid, times.startMs, times.endMs)) return null;
  const { first, end } = span;
  const shownFirst = Math.max(first, 0);
  const shownEnd = Math.min(end, n);
  if (shownEnd <= shownFirst) return null;
  return {
    startDayIndex: shownFirst,
    spanDays: shownEnd - shownFirst,
    continuesBefore: first < 0,
    continuesAfter: end > n,
    timed: !times.allDay && first >= 0 && end - first === 1,
  };
}

/** Which days of the grid an event covers, or null when none. */
export function placeSpan(event: LayoutEvent, grid: DayGrid): SpanPlacement | null {
  return placeRead(readTimes(event), grid);
}

/** @internal day segments from times already read. */
export function splitRead<E extends LayoutEvent>(
  event: E,
  startMs: number,
  endMsIn: number,
  grid: DayGrid,
): DaySegment<E>[] {
  const list: DaySegment<E>[] = [];
  const span = new DaySpan();
  if (!span.timed(grid, startMs, endMsIn)) return list;
  const endMs = Math.max(endMsIn, startMs);
  const b = grid.startsMs;
  const from = Math.max(span.first, 0);
  const to = Math.min(span.end, grid.dates.length);
  for (let i = from; i < to; i++) {
    const dayStart = b[i] as number;
    const dayEnd = b[i + 1] as number;
    const segment: DaySegment<E> = {
      event,
      date: grid.dates[i] as string,
      startMinute: (Math.max(startMs, dayStart) - dayStart) / MINUTE_MS,
      endMinute: (Math.min(endMs, dayEnd) - dayStart) / MINUTE_MS,
      continuesBefore: startMs < dayStart,
      continuesAfter: endMs > dayEnd,
    };
    list.push(segment);
  }
  return list;
}

/**
 * A timed event cut into one segment per day it touches. `times` may carry the
 * event's epoch milliseconds when the caller has already read them.
 */
export function splitTimed<E extends LayoutEvent>(
  event: E,
  grid: DayGrid,
  times?: { startMs: number; endMs: number },
): DaySegment<E>[] {
  if (event.allDay) return [];
  const read = times ?? (readTimes(event) as { startMs: number; endMs: number });
  return splitRead(event, read.startMs, read.endMs, grid);
}

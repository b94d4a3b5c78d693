import { TimesReader } from "./eventTimes";
import { FirstFit } from "./firstFit";
import { DaySpan, dayGrid } from "./grid";
import type { AllDayLayout, AllDayPlacement, DateRange, DayGrid, LayoutEvent } from "./types";

export const CONTINUES_BEFORE = 1;
export const CONTINUES_AFTER = 2;
export const TIMED = 4;

/**
 * @internal the shown part of events on a grid, one entry per event, kept in
 * parallel arrays: large layouts then hold numbers instead of an object per
 * event for the whole run.
 */
export class SpanList<E extends LayoutEvent> {
  readonly events: E[] = [];
  /** First shown day index. */
  readonly firsts: number[] = [];
  /** Exclusive end of the shown days. */
  readonly ends: number[] = [];
  /** CONTINUES_BEFORE | CONTINUES_AFTER | TIMED. */
  readonly flags: number[] = [];
  /** 0 for all-day events, the start's epoch milliseconds for timed ones. */
  readonly orders: number[] = [];

  get length(): number {
    return this.events.length;
  }

  /** Adds the event the reader has just read, unless none of it is shown. */
  add(event: E, times: TimesReader, grid: DayGrid, span: DaySpan): void {
    const n = grid.dates.length;
    if (times.allDay) span.allDay(grid, times.from, times.to);
    else if (!span.timed(grid, times.from, times.to)) return;
    const { first, end } = span;
    const shownFirst = Math.max(first, 0);
    const shownEnd = Math.min(end, n);
    if (shownEnd <= shownFirst) return;
    this.events.push(event);
    this.firsts.push(shownFirst);
    this.ends.push(shownEnd);
    this.flags.push(
      (first < 0 ? CONTINUES_BEFORE : 0) |
        (end > n ? CONTINUES_AFTER : 0) |
        (!times.allDay && first >= 0 && end - first === 1 ? TIMED : 0),
    );
    this.orders.push(times.allDay ? 0 : times.from);
  }
}

export function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** 0 … n − 1, the starting order of an index sort (stable, so ties keep input order). */
export function indexOrder(n: number): number[] {
  const order: number[] = [];
  for (let i = 0; i < n; i++) order.push(i);
  return order;
}

/** @internal rows for placements already made. */
export function stackAllDay<E extends LayoutEvent>(list: SpanList<E>, grid: DayGrid): AllDayLayout<E> {
  const { events, firsts, ends, flags, orders } = list;
  const order = indexOrder(list.length);
  order.sort(
    (a, b) =>
      (firsts[a] as number) - (firsts[b] as number) ||
      (ends[b] as number) - (firsts[b] as number) - ((ends[a] as number) - (firsts[a] as number)) ||
      (orders[a] as number) - (orders[b] as number) ||
      compareIds((events[a] as E).id, (events[b] as E).id),
  );
  const fit = new FirstFit();
  const placements: AllDayPlacement<E>[] = [];
  for (const i of order) {
    const event = events[i] as E;
    const first = firsts[i] as number;
    const end = ends[i] as number;
    const f = flags[i] as number;
    placements.push({
      key: `${event.id}@${grid.dates[first] as string}`,
      event,
      row: fit.place(first, end),
      startDayIndex: first,
      spanDays: end - first,
      continuesBefore: (f & CONTINUES_BEFORE) !== 0,
      continuesAfter: (f & CONTINUES_AFTER) !== 0,
    });
  }
  return { placements, rowCount: fit.laneCount };
}

/** All-day and multi-day events stacked into rows over a range. */
export function layoutAllDay<E extends LayoutEvent>(events: readonly E[], range: DateRange, zone: string): AllDayLayout<E> {
  const grid = dayGrid(range, zone);
  const list = new SpanList<E>();
  const times = new TimesReader();
  const span = new DaySpan();
  for (const event of events) if (times.read(event)) list.add(event, times, grid, span);
  return stackAllDay(list, grid);
}

import { TimesReader } from "./eventTimes";
import { FirstFit } from "./firstFit";
import { DaySpan, dayGrid } from "./grid";
import type { AllDayLayout, AllDayPlacement, DateRange, DayGrid, LayoutEvent } from "./types";

export const CONTINUES_BEFORE = 1;
export const CONTINUES_AFTER = 2;
export const TIMED = 4;

/**
 * @internal the shown part of events on a grid, one entry per shown event,
 * in typed arrays: a large layout then holds a few numbers per event that the
 * collector never has to trace or copy, instead of objects that live until
 * the whole layout is done.
 */
export class SpanList<E extends LayoutEvent> {
  /** Index of each entry's event in `events`. */
  readonly items: Int32Array;
  /** First shown day index. */
  readonly firsts: Int32Array;
  /** Exclusive end of the shown days. */
  readonly ends: Int32Array;
  /** CONTINUES_BEFORE | CONTINUES_AFTER | TIMED. */
  readonly flags: Uint8Array;
  /** 0 for all-day events, the start's epoch milliseconds for timed ones. */
  readonly orders: Float64Array;
  length = 0;

  constructor(
    readonly events: readonly E[],
    capacity: number,
  ) {
    this.items = new Int32Array(capacity);
    this.firsts = new Int32Array(capacity);
    this.ends = new Int32Array(capacity);
    this.flags = new Uint8Array(capacity);
    this.orders = new Float64Array(capacity);
  }

  /**
   * Adds event `index`, whose times are given as by TimesReader (epoch days
   * when all-day, epoch milliseconds when timed), unless none of it is shown.
   */
  add(index: number, allDay: boolean, from: number, to: number, grid: DayGrid, span: DaySpan): void {
    const n = grid.dates.length;
    if (allDay) span.allDay(grid, from, to);
    else if (!span.timed(grid, from, to)) return;
    const { first, end } = span;
    const shownFirst = Math.max(first, 0);
    const shownEnd = Math.min(end, n);
    if (shownEnd <= shownFirst) return;
    const at = this.length++;
    this.items[at] = index;
    this.firsts[at] = shownFirst;
    this.ends[at] = shownEnd;
    this.flags[at] =
      (first < 0 ? CONTINUES_BEFORE : 0) |
      (end > n ? CONTINUES_AFTER : 0) |
      (!allDay && first >= 0 && end - first === 1 ? TIMED : 0);
    this.orders[at] = allDay ? 0 : from;
  }

  event(at: number): E {
    return this.events[this.items[at] as number] as E;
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
  const { firsts, ends, flags, orders } = list;
  const order = indexOrder(list.length);
  order.sort(
    (a, b) =>
      (firsts[a] as number) - (firsts[b] as number) ||
      (ends[b] as number) - (firsts[b] as number) - ((ends[a] as number) - (firsts[a] as number)) ||
      (orders[a] as number) - (orders[b] as number) ||
      compareIds(list.event(a).id, list.event(b).id),
  );
  const fit = new FirstFit();
  const placements: AllDayPlacement<E>[] = [];
  for (const i of order) {
    const event = list.event(i);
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
  const list = new SpanList(events, events.length);
  const times = new TimesReader();
  const span = new DaySpan();
  for (let i = 0; i < events.length; i++) {
    if (times.read(events[i] as E)) list.add(i, times.allDay, times.from, times.to, grid, span);
  }
  return stackAllDay(list, grid);
}

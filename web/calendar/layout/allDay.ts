import { readTimesOrSkip, type ReadTimes } from "./eventTimes";
import { FirstFit } from "./firstFit";
import { dayGrid, placeRead } from "./grid";
import type { AllDayLayout, AllDayPlacement, DateRange, DayGrid, LayoutEvent, SpanPlacement } from "./types";

export interface Placed<E extends LayoutEvent> {
  event: E;
  placement: SpanPlacement;
  startOrder: number;
}

/** @internal placements of events whose times are already read, with their start order. */
export function placeAll<E extends LayoutEvent>(
  entries: { event: E; times: ReadTimes }[],
  grid: DayGrid,
): Placed<E>[] {
  const out: Placed<E>[] = [];
  for (const { event, times } of entries) {
    const placement = placeRead(times, grid);
    if (!placement) continue;
    out.push({ event, placement, startOrder: times.allDay ? 0 : times.startMs });
  }
  return out;
}

function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** @internal rows for placements already made. */
export function stackAllDay<E extends LayoutEvent>(placed: Placed<E>[], grid: DayGrid): AllDayLayout<E> {
  placed.sort(
    (a, b) =>
      a.placement.startDayIndex - b.placement.startDayIndex ||
      b.placement.spanDays - a.placement.spanDays ||
      a.startOrder - b.startOrder ||
      compareIds(a.event.id, b.event.id),
  );
  const fit = new FirstFit();
  const placements: AllDayPlacement<E>[] = placed.map(({ event, placement }) => ({
    key: `${event.id}@${grid.dates[placement.startDayIndex] as string}`,
    event,
    row: fit.place(placement.startDayIndex, placement.startDayIndex + placement.spanDays),
    startDayIndex: placement.startDayIndex,
    spanDays: placement.spanDays,
    continuesBefore: placement.continuesBefore,
    continuesAfter: placement.continuesAfter,
  }));
  return { placements, rowCount: fit.laneCount };
}

/** All-day and multi-day events stacked into rows over a range. */
export function layoutAllDay<E extends LayoutEvent>(events: readonly E[], range: DateRange, zone: string): AllDayLayout<E> {
  const grid = dayGrid(range, zone);
  const entries: { event: E; times: ReadTimes }[] = [];
  for (const event of events) {
    const times = readTimesOrSkip(event);
    if (times) entries.push({ event, times });
  }
  return stackAllDay(placeAll(entries, grid), grid);
}

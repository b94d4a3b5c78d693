// Which events belong to a local day (month popover, agenda), and their order.
import { addDays } from "../layout/dates";
import type { GridEvent } from "./gridEvent";
import { localDate } from "./texts";

function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Start as epoch ms; all-day events at midnight UTC of their date. */
export function sortStartMs(e: GridEvent): number {
  return e.allDay ? Date.parse(`${e.start.slice(0, 10)}T00:00:00Z`) : Date.parse(e.start);
}

export function compareDayEvents(a: GridEvent, b: GridEvent): number {
  return Number(b.allDay) - Number(a.allDay) || sortStartMs(a) - sortStartMs(b) || compareIds(a.id, b.id);
}

export function allDayCovers(e: GridEvent, date: string): boolean {
  const start = e.start.slice(0, 10);
  const endRaw = e.end.slice(0, 10);
  const end = endRaw > start ? endRaw : addDays(start, 1);
  return date >= start && date < end;
}

/** Where an event starts and ends, as the grid and the month panel read it. */
export type DatedSpan = Pick<GridEvent, "allDay" | "start" | "end">;

/**
 * Calls `visit` for each local date from `first` to `last` that an event touches: an all-day
 * event from its date up to its exclusive end (one day when the end is not after the start),
 * a timed event up to the day of the moment before its end.
 */
export function forEachDayTouched(e: DatedSpan, first: string, last: string, zone: string, visit: (date: string) => void): void {
  let from: string;
  let to: string;
  if (e.allDay) {
    from = e.start.slice(0, 10);
    const endRaw = e.end.slice(0, 10);
    to = addDays(endRaw > from ? endRaw : addDays(from, 1), -1);
  } else {
    const s = Date.parse(e.start);
    const t = Date.parse(e.end);
    from = localDate(s, zone);
    // A zero-length event keeps its start day.
    to = t > s ? localDate(t - 1, zone) : from;
  }
  for (let d = from < first ? first : from; d <= to && d <= last; d = addDays(d, 1)) visit(d);
}

/** Events per date over a list of dates, each list sorted. */
export function eventsByDay(events: readonly GridEvent[], dates: readonly string[], zone: string): Map<string, GridEvent[]> {
  const out = new Map<string, GridEvent[]>(dates.map((d) => [d, []]));
  if (dates.length === 0) return out;
  const first = dates[0] as string;
  const last = dates[dates.length - 1] as string;
  for (const e of events) forEachDayTouched(e, first, last, zone, (d) => out.get(d)?.push(e));
  for (const list of out.values()) list.sort(compareDayEvents);
  return out;
}

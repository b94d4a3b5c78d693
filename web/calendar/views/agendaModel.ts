// The agenda's rows: a header per date with events (today always), then one row per event and day.
import { dayBounds } from "../layout/days";
import { datesOf } from "../layout/ranges";
import type { DateRange } from "../layout/types";
import { eventsByDay } from "./dayEvents";
import type { GridEvent } from "./gridEvent";
import { clockTime, compactRange } from "./texts";

export type AgendaRow =
  | { kind: "date"; key: string; date: string; isToday: boolean; empty: boolean }
  | { kind: "event"; key: string; date: string; event: GridEvent; timeText: string };

export const agendaHeaderHeight = 34;

export function agendaEventRowHeight(densityRowHeight: number): number {
  return Math.max(36, densityRowHeight + 6);
}

export function agendaTimeText(e: GridEvent, date: string, zone: string, locale: string): string {
  if (e.allDay) return "All day";
  const day = dayBounds(date, zone);
  const s = Date.parse(e.start);
  const t = Date.parse(e.end);
  if (s <= day.startEpochMs && t >= day.endEpochMs) return "All day";
  if (s < day.startEpochMs) return `Until ${clockTime(t, zone, locale)}`;
  if (t > day.endEpochMs) return `From ${clockTime(s, zone, locale)}`;
  return compactRange(s, t, zone, locale);
}

export function agendaRows(events: readonly GridEvent[], range: DateRange, zone: string, locale: string, today: string): AgendaRow[] {
  const dates = datesOf(range);
  const byDay = eventsByDay(events, dates, zone);
  const rows: AgendaRow[] = [];
  for (const date of dates) {
    const list = byDay.get(date) ?? [];
    const isToday = date === today;
    if (list.length === 0 && !isToday) continue;
    rows.push({ kind: "date", key: `d:${date}`, date, isToday, empty: list.length === 0 });
    for (const event of list) {
      rows.push({ kind: "event", key: `e:${event.id}@${date}`, date, event, timeText: agendaTimeText(event, date, zone, locale) });
    }
  }
  return rows;
}

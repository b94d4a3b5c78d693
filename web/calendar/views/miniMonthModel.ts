// The month panel's dates and its keyboard model, kept apart from drawing so both are plain functions.
import { addDays, daysInMonth, fromEpochDay, toEpochDay, weekdayOfEpochDay } from "../layout/dates";
import type { DateRange } from "../time/range";
import { forEachDayTouched, type DatedSpan } from "./dayEvents";

export const MINI_MONTH_DAYS = 42;

/** "YYYY-MM" moved by whole months. */
export function shiftYearMonth(yearMonth: string, delta: number): string {
  const index = Number(yearMonth.slice(0, 4)) * 12 + Number(yearMonth.slice(5, 7)) - 1 + delta;
  const year = Math.floor(index / 12);
  return `${String(year).padStart(4, "0")}-${String(index - year * 12 + 1).padStart(2, "0")}`;
}

/** The 42 dates shown for a month: six weeks from the start of the week holding its 1st. */
export function miniMonthDates(yearMonth: string, weekStartsOn: 0 | 1): string[] {
  const first = toEpochDay(`${yearMonth}-01`);
  const start = first - ((weekdayOfEpochDay(first) - weekStartsOn + 7) % 7);
  return Array.from({ length: MINI_MONTH_DAYS }, (_, i) => fromEpochDay(start + i));
}

/** The same day of the month `delta` months away, clamped to that month's length. */
export function shiftDateByMonths(date: string, delta: number): string {
  const yearMonth = shiftYearMonth(date.slice(0, 7), delta);
  const length = daysInMonth(Number(yearMonth.slice(0, 4)), Number(yearMonth.slice(5, 7)));
  const day = Math.min(Number(date.slice(8, 10)), length);
  return `${yearMonth}-${String(day).padStart(2, "0")}`;
}

/** Where focus starts in a month: today when it lies in the month, else the 1st. */
export function initialFocusDate(yearMonth: string, today: string): string {
  return today.slice(0, 7) === yearMonth ? today : `${yearMonth}-01`;
}

/** The date a key moves the focus to, or null for a key the panel does not handle. */
export function focusAfterKey(date: string, key: string, weekStartsOn: 0 | 1): string | null {
  const column = (weekdayOfEpochDay(toEpochDay(date)) - weekStartsOn + 7) % 7;
  switch (key) {
    case "ArrowLeft":
      return addDays(date, -1);
    case "ArrowRight":
      return addDays(date, 1);
    case "ArrowUp":
      return addDays(date, -7);
    case "ArrowDown":
      return addDays(date, 7);
    case "Home":
      return addDays(date, -column);
    case "End":
      return addDays(date, 6 - column);
    case "PageUp":
      return shiftDateByMonths(date, -1);
    case "PageDown":
      return shiftDateByMonths(date, 1);
    default:
      return null;
  }
}

/** The set of the dates of a range. */
export function datesOfRange(range: DateRange | null | undefined): Set<string> {
  const out = new Set<string>();
  if (!range) return out;
  for (let i = 0; i < range.days; i++) out.add(addDays(range.start, i));
  return out;
}

/** The dates among `dates` (in order) that at least one event touches in the zone. */
export function datesWithEvents(events: readonly DatedSpan[], dates: readonly string[], zone: string): Set<string> {
  const out = new Set<string>();
  const first = dates[0];
  const last = dates[dates.length - 1];
  if (first === undefined || last === undefined) return out;
  for (const e of events) forEachDayTouched(e, first, last, zone, (d) => out.add(d));
  return out;
}

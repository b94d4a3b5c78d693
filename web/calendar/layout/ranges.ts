import { addDays, civilToEpochDay, daysInMonth, fromEpochDay, toEpochDay, weekdayOfEpochDay } from "./dates";
import type { DateRange } from "./types";

export type WeekStart = 0 | 1;

function weekStartEpochDay(epochDay: number, weekStartsOn: number): number {
  return epochDay - ((weekdayOfEpochDay(epochDay) - weekStartsOn + 7) % 7);
}

/** The seven days of the week that contains the date. */
export function weekRange(date: string, weekStartsOn: WeekStart = 1): DateRange {
  return { start: fromEpochDay(weekStartEpochDay(toEpochDay(date), weekStartsOn)), days: 7 };
}

const YEAR_MONTH_RE = /^(\d{4})-(0[1-9]|1[0-2])$/;

/** The whole weeks covering a month given as YYYY-MM (28, 35 or 42 days). */
export function monthRange(yearMonth: string, weekStartsOn: WeekStart = 1): DateRange {
  const m = YEAR_MONTH_RE.exec(yearMonth);
  if (!m) throw new RangeError(`not a year-month: ${yearMonth}`);
  const year = Number(m[1]);
  const month = Number(m[2]);
  const first = civilToEpochDay(year, month, 1);
  const last = first + daysInMonth(year, month) - 1;
  const startWeek = weekStartEpochDay(first, weekStartsOn);
  const endWeek = weekStartEpochDay(last, weekStartsOn);
  return { start: fromEpochDay(startWeek), days: endWeek - startWeek + 7 };
}

/** Every date of a range, in order. */
export function datesOf(range: DateRange): string[] {
  const out: string[] = [];
  const first = toEpochDay(range.start);
  for (let i = 0; i < range.days; i++) out.push(fromEpochDay(first + i));
  return out;
}

/** The last day of a half-open range. */
export function lastDayOf(range: DateRange): string {
  return addDays(range.start, range.days - 1);
}

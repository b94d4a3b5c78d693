import { addDays, daysBetween, weekStartOf, type WeekStart } from "@pellory/contract";

export type { WeekStart };

/** A run of days: the first date and how many days (the last is start + days − 1). */
export interface DayRange {
  start: string;
  days: number;
}

/** The first day of the week holding a date. */
export function weekKeyOf(date: string, weekStartsOn: WeekStart): string {
  return weekStartOf(date, weekStartsOn);
}

/** The week keys covering a range: from the week holding its start, every 7 days, while before its end. */
export function weekKeysForRange(range: DayRange, weekStartsOn: WeekStart): string[] {
  const end = addDays(range.start, range.days);
  const keys: string[] = [];
  for (let key = weekKeyOf(range.start, weekStartsOn); daysBetween(key, end) > 0; key = addDays(key, 7)) keys.push(key);
  return keys;
}

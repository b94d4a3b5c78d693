import { addDays, daysBetween } from "../layout/dates";
import { monthRange, weekRange, type WeekStart } from "../layout/ranges";
import { formatDay, formatLongDay, formatMonth, noonUtc, zonedFormat } from "./format";
import type { DateRange } from "./range";

export type { DateRange, WeekStart };

export const viewIds = ["day", "3day", "week", "month", "agenda"] as const;
export type ViewId = (typeof viewIds)[number];
/** The grid also lays out one day split into lanes per person. */
export type GridViewId = ViewId | "lanes";

export interface ViewInfo {
  label: string;
  short: string;
  key: string | null;
}

export const viewInfo: Readonly<Record<ViewId, ViewInfo>> = Object.freeze({
  day: { label: "Day", short: "D", key: "D" },
  "3day": { label: "3 days", short: "3D", key: null },
  week: { label: "Week", short: "W", key: "W" },
  month: { label: "Month", short: "M", key: "M" },
  agenda: { label: "Agenda", short: "A", key: "A" },
});

export function isViewId(value: unknown): value is ViewId {
  return typeof value === "string" && (viewIds as readonly string[]).includes(value);
}

/** What the calendar shows: a view and a date it is anchored on. */
export interface CalendarLocation {
  view: ViewId;
  anchor: string;
}

const AGENDA_DAYS = 30;

export function rangeFor(view: GridViewId, anchor: string, weekStartsOn: WeekStart = 1): DateRange {
  switch (view) {
    case "day":
    case "lanes":
      return { start: anchor, days: 1 };
    case "3day":
      return { start: anchor, days: 3 };
    case "week":
      return weekRange(anchor, weekStartsOn);
    case "month":
      return monthRange(anchor.slice(0, 7), weekStartsOn);
    case "agenda":
      return { start: anchor, days: AGENDA_DAYS };
  }
}

export function stepDays(_view: GridViewId, range: DateRange): number {
  return Math.max(1, range.days);
}

/** The year-month of a range's middle day. */
export function anchorMonth(range: DateRange): string {
  return addDays(range.start, Math.floor((range.days - 1) / 2)).slice(0, 7);
}

function shiftMonth(yearMonth: string, delta: number): string {
  const year = Number(yearMonth.slice(0, 4));
  const month = Number(yearMonth.slice(5, 7));
  const index = year * 12 + (month - 1) + Math.trunc(delta);
  const y = Math.floor(index / 12);
  const m = index - y * 12 + 1;
  return `${String(y).padStart(4, "0")}-${String(m).padStart(2, "0")}`;
}

export function stepRange(view: GridViewId, range: DateRange, delta: number, weekStartsOn: WeekStart = 1): DateRange {
  if (view === "month") return monthRange(shiftMonth(anchorMonth(range), delta), weekStartsOn);
  return { start: addDays(range.start, delta * stepDays(view, range)), days: range.days };
}

export function isTimeGridView(view: GridViewId): boolean {
  return view !== "month" && view !== "agenda";
}

export function periodRange(location: CalendarLocation, weekStartsOn: WeekStart = 1): DateRange {
  return rangeFor(location.view, location.anchor, weekStartsOn);
}

/** The location one period (delta periods) earlier or later. */
export function stepPeriod(location: CalendarLocation, delta: number, weekStartsOn: WeekStart = 1): CalendarLocation {
  if (location.view === "month") {
    return { view: "month", anchor: `${shiftMonth(location.anchor.slice(0, 7), delta)}-01` };
  }
  const current = periodRange(location, weekStartsOn);
  const stepped = stepRange(location.view, current, delta, weekStartsOn);
  return { view: location.view, anchor: addDays(location.anchor, daysBetween(current.start, stepped.start)) };
}

/** The location in another view; leaving a month goes to today when today lies in that month. */
export function switchView(location: CalendarLocation, view: ViewId, today: string): CalendarLocation {
  if (location.view === "month" && view !== "month") {
    const anchor = today.slice(0, 7) === location.anchor.slice(0, 7) ? today : location.anchor;
    return { view, anchor };
  }
  return { view, anchor: location.anchor };
}

/** "Tuesday, March 17, 2026" for one day, "Mar 16 – Mar 22, 2026" for several. */
export function rangeTitle(range: DateRange, locale: string): string {
  if (range.days <= 1) return formatLongDay(range.start, locale);
  const last = addDays(range.start, range.days - 1);
  const monthDay = zonedFormat(locale, "UTC", { month: "short", day: "numeric" });
  const year = zonedFormat(locale, "UTC", { year: "numeric" }).format(noonUtc(last));
  return `${monthDay.format(noonUtc(range.start))} – ${monthDay.format(noonUtc(last))}, ${year}`;
}

/** The header title of a period, in a long or a short form. */
export function periodTitle(location: CalendarLocation, range: DateRange, locale: string, short = false): string {
  if (location.view === "month") {
    const yearMonth = location.anchor.slice(0, 7);
    if (!short) return formatMonth(yearMonth, locale);
    return zonedFormat(locale, "UTC", { month: "short", year: "numeric" }).format(noonUtc(`${yearMonth}-15`));
  }
  if (range.days <= 1) return short ? formatDay(range.start, locale) : rangeTitle(range, locale);
  if (!short) return rangeTitle(range, locale);
  const last = addDays(range.start, range.days - 1);
  const f = zonedFormat(locale, "UTC", { month: "short", day: "numeric" });
  return f.formatRange(noonUtc(range.start), noonUtc(last)).replace(/[\u2009\u202f]/g, " ");
}

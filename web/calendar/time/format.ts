// The calendar's date and time texts. The short forms live with the app-wide
// formatters; the long day and month names are added here.
import { dateTimeFormat, formatDay, formatTime, formatTimeRange, normalizeSpaces } from "../../design/format/dates";
import { instantParts } from "./instants";

export { normalizeSpaces, formatDay, formatTime, formatTimeRange };

/** Noon UTC of a date: the same calendar day in every rendering with zone UTC. */
export function noonUtc(date: string): Date {
  return new Date(`${date}T12:00:00.000Z`);
}

/** A cached formatter for a locale in a zone. */
export function zonedFormat(locale: string, zone: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return dateTimeFormat(locale, { ...options, timeZone: zone });
}

export function formatLongDay(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { weekday: "long", month: "long", day: "numeric", year: "numeric" }).format(noonUtc(date));
}

/** A year-month (YYYY-MM) as its long name with the year. */
export function formatMonth(yearMonth: string, locale: string): string {
  return zonedFormat(locale, "UTC", { month: "long", year: "numeric" }).format(noonUtc(`${yearMonth}-15`));
}

export interface SpanInput {
  start: string;
  end: string;
  allDay: boolean;
}

function lastDayOf(endDate: string): string {
  const d = new Date(`${endDate}T00:00:00.000Z`);
  d.setUTCDate(d.getUTCDate() - 1);
  return d.toISOString().slice(0, 10);
}

/** How an event's span reads in panels and lists. */
export function eventSpanText(event: SpanInput, zone: string, locale: string): string {
  if (event.allDay) {
    const first = event.start.slice(0, 10);
    const last = lastDayOf(event.end.slice(0, 10));
    if (!(last > first)) return `${formatDay(first, locale)} · All day`;
    return `${formatDay(first, locale)} – ${formatDay(last, locale)} · All day`;
  }
  const startMs = new Date(event.start).getTime();
  const endMs = new Date(event.end).getTime();
  const day = instantParts(event.start, zone).date;
  if (day === instantParts(new Date(endMs - 1).toISOString(), zone).date) {
    // An end at the next midnight would make the range formatter repeat both dates
    // after the day already named, so the two times are joined instead.
    const times =
      instantParts(event.end, zone).date === day
        ? formatTimeRange(event.start, event.end, zone, locale)
        : `${formatTime(startMs, zone, locale)} – ${formatTime(endMs, zone, locale)}`;
    return `${formatDay(day, locale)} · ${times}`;
  }
  const f = zonedFormat(locale, zone, { weekday: "short", month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
  return normalizeSpaces(f.formatRange(startMs, endMs));
}

import { dateInZone, daysBetween, isIsoDate } from "@pellory/contract";
import { eventSpanText, formatDay, formatTimeRange, plainSpaces } from "./dates";

/** An event time value: a calendar date (all-day) or an instant. */
export type EventTime = string;

function isDate(value: EventTime): boolean {
  return isIsoDate(value);
}

function asInstant(value: EventTime): string {
  return isDate(value) ? `${value}T00:00:00.000Z` : new Date(Date.parse(value)).toISOString();
}

/** "just now", "5 min. ago", "Yesterday, 4:30 PM", "Tue, 9:00 AM" or a short date, by distance. */
export function formatRelativeTime(isoInstant: string, nowMs: number, locale: string, zone: string): string {
  const at = Date.parse(isoInstant);
  if (Number.isNaN(at)) return "";
  // Less than a whole minute either way is "just now"; 30 s must not round up to "1 min".
  const exactMinutes = (nowMs - at) / 60_000;
  if (exactMinutes > -1 && exactMinutes < 1) return "just now";
  const minutes = Math.round(exactMinutes);
  const relative = new Intl.RelativeTimeFormat(locale, { numeric: "auto", style: "narrow" });
  if (Math.abs(minutes) < 60) return relative.format(-minutes, "minute");

  const instant = new Date(at).toISOString();
  const today = dateInZone(new Date(nowMs).toISOString(), zone);
  const day = dateInZone(instant, zone);
  const time = plainSpaces(new Intl.DateTimeFormat(locale, { hour: "numeric", minute: "2-digit", timeZone: zone }).format(at));

  if (day === today) return relative.format(-Math.round(minutes / 60), "hour");
  const daysBefore = daysBetween(day, today);
  if (daysBefore === 1) return `Yesterday, ${time}`;
  if (daysBefore >= 2 && daysBefore <= 6) {
    const weekday = new Intl.DateTimeFormat(locale, { weekday: "short", timeZone: "UTC" }).format(new Date(`${day}T12:00:00.000Z`));
    return `${weekday}, ${time}`;
  }
  return formatDay(day, locale, day.slice(0, 4) !== today.slice(0, 4));
}

export function formatEventRange(start: EventTime, end: EventTime, locale: string, zone: string): string {
  return eventSpanText({ start: asInstant(start), end: asInstant(end), allDay: isDate(start) }, zone, locale);
}

/** Like `formatEventRange`, but a timed event within one local day gives only its times. */
export function formatCompactRange(start: EventTime, end: EventTime, locale: string, zone: string): string {
  if (!isDate(start) && !isDate(end)) {
    const s = asInstant(start);
    const e = asInstant(end);
    if (dateInZone(s, zone) === dateInZone(new Date(Date.parse(e) - 1).toISOString(), zone)) {
      return formatTimeRange(s, e, zone, locale);
    }
  }
  return formatEventRange(start, end, locale, zone);
}

export function isSameLocalDate(a: EventTime, b: EventTime, zone: string): boolean {
  const local = (v: EventTime) => (isDate(v) ? v : dateInZone(asInstant(v), zone));
  return local(a) === local(b);
}

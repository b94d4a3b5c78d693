// Date and time texts shared by toasts, lists and panels. Intl output is
// normalised so thin and no-break spaces never leak into labels and tests.
import { dateInZone, parseInstant } from "@pellory/contract";

const odd = /[\u2009\u202f\u00a0]/g;

/** Thin, narrow no-break and no-break spaces → plain spaces, runs of white space → one. */
export function normalizeSpaces(text: string): string {
  return text.replace(odd, " ").replace(/\s+/g, " ");
}

/** Only the odd spaces become plain spaces. */
export function plainSpaces(text: string): string {
  return text.replace(odd, " ");
}

const formatters = new Map<string, Intl.DateTimeFormat>();

export function dateTimeFormat(locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${locale}|${JSON.stringify(options)}`;
  let f = formatters.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, f);
  }
  return f;
}

function noonUtc(date: string): Date {
  return new Date(`${date}T12:00:00.000Z`);
}

/** Short day label of a calendar date, e.g. "Mon, Sep 28" (with the year on request). */
export function formatDay(date: string, locale: string, withYear = false): string {
  const f = dateTimeFormat(locale, {
    weekday: "short",
    month: "short",
    day: "numeric",
    ...(withYear ? { year: "numeric" } : {}),
    timeZone: "UTC",
  });
  return normalizeSpaces(f.format(noonUtc(date)));
}

export function formatTimeRange(start: string, end: string, zone: string, locale: string): string {
  const f = dateTimeFormat(locale, { hour: "numeric", minute: "2-digit", timeZone: zone });
  const startMs = parseInstant(start);
  const endMs = parseInstant(end);
  // A range of times alone must stay times alone; Intl adds dates when the
  // end falls on another local day (an event ending at midnight).
  if (dateInZone(new Date(startMs).toISOString(), zone) !== dateInZone(new Date(endMs).toISOString(), zone)) {
    return normalizeSpaces(`${f.format(startMs)} – ${f.format(endMs)}`);
  }
  return normalizeSpaces(f.formatRange(startMs, endMs));
}

export function formatTime(ms: number, zone: string, locale: string): string {
  return normalizeSpaces(dateTimeFormat(locale, { hour: "numeric", minute: "2-digit", timeZone: zone }).format(ms));
}

export interface SpanInput {
  start: string;
  end: string;
  allDay: boolean;
}

/** The full text of an event's span, e.g. "Mon, Sep 28 · 1:00 – 2:00 PM" or "… · All day". */
export function eventSpanText({ start, end, allDay }: SpanInput, zone: string, locale: string): string {
  if (allDay) {
    const first = new Date(parseInstant(start)).toISOString().slice(0, 10);
    const lastMs = parseInstant(end) - 86_400_000;
    const last = new Date(lastMs).toISOString().slice(0, 10);
    if (last <= first) return `${formatDay(first, locale)} · All day`;
    return `${formatDay(first, locale)} – ${formatDay(last, locale)} · All day`;
  }
  const startMs = parseInstant(start);
  const endMs = parseInstant(end);
  const day = dateInZone(new Date(startMs).toISOString(), zone);
  if (day === dateInZone(new Date(endMs - 1).toISOString(), zone)) {
    return `${formatDay(day, locale)} · ${formatTimeRange(start, end, zone, locale)}`;
  }
  const f = dateTimeFormat(locale, {
    weekday: "short",
    month: "short",
    day: "numeric",
    hour: "numeric",
    minute: "2-digit",
    timeZone: zone,
  });
  return normalizeSpaces(f.formatRange(startMs, endMs));
}

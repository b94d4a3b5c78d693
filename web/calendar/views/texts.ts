// The grid's time texts and the accessible descriptions of its items.
import { zonedFormat, noonUtc } from "../time/format";
import { addDays } from "../layout/dates";
import type { GridCapabilities, GridEvent } from "./gridEvent";

const twelveHourCache = new Map<string, boolean>();

export function isTwelveHourLocale(locale: string): boolean {
  let hit = twelveHourCache.get(locale);
  if (hit === undefined) {
    const cycle = new Intl.DateTimeFormat(locale, { hour: "numeric" }).resolvedOptions().hourCycle;
    hit = cycle === "h11" || cycle === "h12";
    twelveHourCache.set(locale, hit);
  }
  return hit;
}

const wallFormats = new Map<string, Intl.DateTimeFormat>();

// Grids format the same few hundred instants and dates over and over; Intl is slow per call.
function memo<R>(limit = 20_000): (key: string, make: () => R) => R {
  const cache = new Map<string, R>();
  return (key, make) => {
    let hit = cache.get(key);
    if (hit === undefined) {
      if (cache.size >= limit) cache.clear();
      hit = make();
      cache.set(key, hit);
    }
    return hit;
  };
}

const wallMemo = memo<{ date: string; hour: number; minute: number }>();
const textMemo = memo<string>();

/** The wall clock of an instant in a zone. */
export function zonedWall(instantMs: number, zone: string): { date: string; hour: number; minute: number } {
  return wallMemo(`${zone}|${instantMs}`, () => readWall(instantMs, zone));
}

function formatterFor(zone: string): Intl.DateTimeFormat {
  let f = wallFormats.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", second: "2-digit", hourCycle: "h23",
    });
    wallFormats.set(zone, f);
  }
  return f;
}

/** The zone's offset from UTC at an instant, in milliseconds (to the second). */
function offsetAt(instantMs: number, zone: string): number {
  let y = 0, mo = 1, d = 1, h = 0, mi = 0, sec = 0;
  for (const p of formatterFor(zone).formatToParts(instantMs)) {
    if (p.type === "year") y = Number(p.value);
    else if (p.type === "month") mo = Number(p.value);
    else if (p.type === "day") d = Number(p.value);
    else if (p.type === "hour") h = Number(p.value) % 24;
    else if (p.type === "minute") mi = Number(p.value);
    else if (p.type === "second") sec = Number(p.value);
  }
  const wall = Date.UTC(y, mo - 1, d, h, mi, sec);
  // Date.UTC reads years 0–99 as 1900–1999.
  const exact = y < 100 ? new Date(wall).setUTCFullYear(y) : wall;
  return exact - Math.floor(instantMs / 1000) * 1000;
}

const DAY_MS = 86_400_000;
const dayOffsets = memo<number | null>();

/**
 * One formatting per zone and UTC day instead of one per instant (Intl is the slowest part of
 * drawing a week's new blocks): a day whose first and last second share an offset has no change
 * of offset in it; a day with one formats its instants one by one.
 */
function readWall(instantMs: number, zone: string): { date: string; hour: number; minute: number } {
  const dayStart = Math.floor(instantMs / DAY_MS) * DAY_MS;
  const offset = dayOffsets(`${zone}|${dayStart}`, () => {
    const first = offsetAt(dayStart, zone);
    return offsetAt(dayStart + DAY_MS - 1000, zone) === first ? first : null;
  });
  const wall = new Date(Math.floor(instantMs / 1000) * 1000 + (offset ?? offsetAt(instantMs, zone)));
  const y = wall.getUTCFullYear();
  const date = `${String(y).padStart(4, "0")}-${String(wall.getUTCMonth() + 1).padStart(2, "0")}-${String(wall.getUTCDate()).padStart(2, "0")}`;
  return { date, hour: wall.getUTCHours(), minute: wall.getUTCMinutes() };
}

function wallOf(instantMs: number, zone: string): { hour: number; minute: number } {
  return zonedWall(instantMs, zone);
}

export function localDate(instantMs: number, zone: string): string {
  return zonedWall(instantMs, zone).date;
}

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

function hour12(hour: number): number {
  return hour % 12 === 0 ? 12 : hour % 12;
}

/** "9", "9:30" (12-hour locales, no AM/PM) or "09:30". */
export function compactTime(instantMs: number, zone: string, locale: string): string {
  const { hour, minute } = wallOf(instantMs, zone);
  if (!isTwelveHourLocale(locale)) return `${twoDigits(hour)}:${twoDigits(minute)}`;
  return minute === 0 ? String(hour12(hour)) : `${hour12(hour)}:${twoDigits(minute)}`;
}

export function compactRange(startMs: number, endMs: number, zone: string, locale: string): string {
  return `${compactTime(startMs, zone, locale)} – ${compactTime(endMs, zone, locale)}`;
}

/** The now line's label: always with minutes. */
export function nowTime(instantMs: number, zone: string, locale: string): string {
  const { hour, minute } = wallOf(instantMs, zone);
  if (!isTwelveHourLocale(locale)) return `${twoDigits(hour)}:${twoDigits(minute)}`;
  return `${hour12(hour)}:${twoDigits(minute)}`;
}

export function clockTime(instantMs: number, zone: string, locale: string): string {
  return textMemo(`c|${locale}|${zone}|${instantMs}`, () => zonedFormat(locale, zone, { hour: "numeric", minute: "2-digit" }).format(instantMs).replace(/[\u202f\u2009]/g, " "));
}

export function hourLabel(hour: number, locale: string): string {
  if (!isTwelveHourLocale(locale)) return `${twoDigits(hour)}:00`;
  if (hour === 12) return "Noon";
  return `${hour12(hour)} ${hour < 12 ? "AM" : "PM"}`;
}

/** The time in another zone beside a gutter label. */
export function secondaryLabel(instantMs: number, zone: string, locale: string): string {
  const { hour, minute } = wallOf(instantMs, zone);
  if (minute === 0) return hourLabel(hour, locale);
  if (!isTwelveHourLocale(locale)) return `${twoDigits(hour)}:${twoDigits(minute)}`;
  return `${hour12(hour)}:${twoDigits(minute)} ${hour < 12 ? "AM" : "PM"}`;
}

export function zoneShortName(zone: string, instantMs: number, locale: string): string {
  try {
    const part = zonedFormat(locale, zone, { timeZoneName: "short" })
      .formatToParts(instantMs)
      .find((p) => p.type === "timeZoneName");
    return part?.value ?? zone;
  } catch {
    return zone;
  }
}

export function longDay(date: string, locale: string): string {
  return textMemo(`l|${locale}|${date}`, () => zonedFormat(locale, "UTC", { weekday: "long", month: "long", day: "numeric" }).format(noonUtc(date)));
}

export function longDayWithYear(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { weekday: "long", month: "long", day: "numeric", year: "numeric" }).format(noonUtc(date));
}

export function shortDay(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { month: "short", day: "numeric" }).format(noonUtc(date));
}

export function shortWeekday(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { weekday: "short" }).format(noonUtc(date));
}

export function narrowWeekday(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { weekday: "narrow" }).format(noonUtc(date));
}

export function longWeekday(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { weekday: "long" }).format(noonUtc(date));
}

export function monthTitle(date: string, locale: string): string {
  return zonedFormat(locale, "UTC", { month: "long", year: "numeric" }).format(noonUtc(date));
}

export function dayNumber(date: string): string {
  return String(Number(date.slice(8, 10)));
}

/** "All day, Monday, March 16" or "10:00 AM to 11:00 AM, Monday, March 16". */
export function itemTimeText(item: Pick<GridEvent, "allDay" | "start" | "end">, zone: string, locale: string): string {
  if (item.allDay) {
    const first = item.start.slice(0, 10);
    const last = addDays(item.end.slice(0, 10), -1);
    return last > first ? `All day, ${longDay(first, locale)} to ${longDay(last, locale)}` : `All day, ${longDay(first, locale)}`;
  }
  const startMs = Date.parse(item.start);
  const endMs = Date.parse(item.end);
  const startDay = localDate(startMs, zone);
  const lastDay = localDate(Math.max(startMs, endMs - 1), zone);
  const from = clockTime(startMs, zone, locale);
  const to = clockTime(endMs, zone, locale);
  if (startDay === lastDay) return `${from} to ${to}, ${longDay(startDay, locale)}`;
  const endDay = localDate(endMs, zone);
  return `${longDay(startDay, locale)}, ${from} to ${longDay(endDay, locale)}, ${to}`;
}

export function itemStatusText(item: Pick<GridEvent, "status" | "proposedBy">): string {
  switch (item.status) {
    case "proposed":
      return item.proposedBy ? `Proposed by ${item.proposedBy}, awaiting approval` : "Proposed, awaiting approval";
    case "tentative":
      return "Tentative";
    case "declined":
      return "Declined";
    case "cancelled":
      return "Cancelled";
    default:
      return "Confirmed";
  }
}

/** The accessible description of an item. */
export function itemDescription(item: GridEvent, capabilities: GridCapabilities, zone: string, locale: string): string {
  const parts = [itemTimeText(item, zone, locale)];
  if (item.calendarName) parts.push(`${item.calendarName} calendar`);
  if (item.principalName) parts.push(item.principalName);
  parts.push(itemStatusText(item));
  if (item.visibility === "busy") parts.push("Free/busy only");
  if (item.visibility === "full" && item.location) parts.push(item.location);
  if (item.readOnly) parts.push("Read-only");
  else if (!capabilities.move && !capabilities.resize) parts.push("Cannot be changed");
  else if (!capabilities.move) parts.push("Cannot be moved");
  return `${parts.join(". ")}.`;
}

export function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

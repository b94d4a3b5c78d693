const DAY_MS = 86_400_000;

export function toInstant(ms: number): string {
  return new Date(ms).toISOString();
}

export function parseInstant(text: string): number {
  return Date.parse(text);
}

/** Adds n days to a YYYY-MM-DD date on the UTC calendar. */
export function addDays(date: string, n: number): string {
  const d = new Date(`${date}T00:00:00.000Z`);
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
}

export function daysBetween(a: string, b: string): number {
  return Math.round((Date.parse(`${b}T00:00:00.000Z`) - Date.parse(`${a}T00:00:00.000Z`)) / DAY_MS);
}

/** 0 = Sunday … 6 = Saturday. */
export function weekdayOf(date: string): number {
  return new Date(`${date}T00:00:00.000Z`).getUTCDay();
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(zone: string): Intl.DateTimeFormat {
  let f = formatters.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit",
      hour: "2-digit", minute: "2-digit", second: "2-digit",
    });
    formatters.set(zone, f);
  }
  return f;
}

export interface WallClock { date: string; minutesOfDay: number; second: number }

function formattedWallClock(ms: number, zone: string): WallClock {
  const parts: Record<string, number> = {};
  for (const p of formatterFor(zone).formatToParts(new Date(ms))) {
    if (p.type !== "literal") parts[p.type] = Number(p.value);
  }
  const year = String(parts.year ?? 0).padStart(4, "0");
  const month = String(parts.month ?? 1).padStart(2, "0");
  const day = String(parts.day ?? 1).padStart(2, "0");
  const hour = (parts.hour ?? 0) % 24;
  return { date: `${year}-${month}-${day}`, minutesOfDay: hour * 60 + (parts.minute ?? 0), second: parts.second ?? 0 };
}

function wallMs(w: WallClock): number {
  return Date.parse(`${w.date}T00:00:00.000Z`) + w.minutesOfDay * 60_000 + w.second * 1000;
}

// Formatting in a zone is slow and a search or a week expands thousands of occurrences, so a zone's
// offset is found once per quarter hour asked for. Where the offset differs between a quarter
// hour's first and last second (a change inside it) nothing is kept and every instant is formatted.
const OFFSET_SPAN_MS = 15 * 60_000;
const MAX_KEPT_OFFSETS = 200_000;
const offsets = new Map<string, Map<number, number | null>>();
let keptOffsets = 0;
// Within years 1000 to 9999 an ISO text has the same four-digit year as the formatted one.
const FIRST_CACHED_MS = Date.parse("1000-01-02T00:00:00.000Z");
const LAST_CACHED_MS = Date.parse("9999-12-30T00:00:00.000Z");

function offsetOf(ms: number, zone: string): number | null {
  const span = Math.floor(ms / OFFSET_SPAN_MS);
  let byZone = offsets.get(zone);
  const known = byZone?.get(span);
  if (known !== undefined) return known;
  if (keptOffsets >= MAX_KEPT_OFFSETS) { offsets.clear(); keptOffsets = 0; byZone = undefined; }
  const first = span * OFFSET_SPAN_MS;
  const last = first + OFFSET_SPAN_MS - 1000;
  const a = wallMs(formattedWallClock(first, zone)) - first;
  const b = wallMs(formattedWallClock(last, zone)) - last;
  const offset = a === b ? a : null;
  if (!byZone) { byZone = new Map(); offsets.set(zone, byZone); }
  byZone.set(span, offset);
  keptOffsets += 1;
  return offset;
}

export function wallClock(ms: number, zone: string): WallClock {
  const offset = ms >= FIRST_CACHED_MS && ms <= LAST_CACHED_MS ? offsetOf(ms, zone) : null;
  if (offset === null) return formattedWallClock(ms, zone);
  // Whole seconds, as the formatted clock reads them.
  const wall = Math.floor(ms / 1000) * 1000 + offset;
  const d = new Date(wall);
  return { date: d.toISOString().slice(0, 10), minutesOfDay: d.getUTCHours() * 60 + d.getUTCMinutes(), second: d.getUTCSeconds() };
}

export function dateInZone(ms: number, zone: string): string {
  return wallClock(ms, zone).date;
}

/** The instant at which the wall clock in `zone` reads `date` plus `minutes`. */
export function zonedInstant(date: string, minutes: number, zone: string): number {
  const target = Date.parse(`${date}T00:00:00.000Z`) + minutes * 60_000;
  let estimate = target;
  for (let i = 0; i < 4; i++) {
    const w = wallMs(wallClock(estimate, zone));
    if (w === target) break;
    estimate += target - w;
  }
  return estimate;
}

/** The zone's wall clock as the formatter reads it, without the kept offsets (for tests). */
export { formattedWallClock };

export function isValidTimeZone(zone: string): boolean {
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

/** A real calendar date written YYYY-MM-DD (not 2026-02-30). */
export function isCalendarDate(text: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return false;
  const ms = Date.parse(`${text}T00:00:00Z`);
  return Number.isFinite(ms) && new Date(ms).toISOString().slice(0, 10) === text;
}

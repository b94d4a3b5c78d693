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

export function wallClock(ms: number, zone: string): WallClock {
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

export function dateInZone(ms: number, zone: string): string {
  return wallClock(ms, zone).date;
}

/** The instant at which the wall clock in `zone` reads `date` plus `minutes`. */
export function zonedInstant(date: string, minutes: number, zone: string): number {
  const target = Date.parse(`${date}T00:00:00.000Z`) + minutes * 60_000;
  let estimate = target;
  for (let i = 0; i < 4; i++) {
    const w = wallClock(estimate, zone);
    const wallMs = Date.parse(`${w.date}T00:00:00.000Z`) + w.minutesOfDay * 60_000 + w.second * 1000;
    if (wallMs === target) break;
    estimate += target - wallMs;
  }
  return estimate;
}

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

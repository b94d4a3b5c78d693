import { addDays, daysBetween, parseInstant, toInstant, wallClock, weekdayOf, zonedInstant } from "../lib/time";
import type { EventTime } from "./types";

// Expands the subset of RFC 5545 rules that calendars commonly carry:
// FREQ DAILY/WEEKLY/MONTHLY/YEARLY with INTERVAL, COUNT, UNTIL, BYDAY and
// BYMONTHDAY. Sub-daily frequencies yield only the first occurrence.

const DAY_CODES = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"] as const;
const MAX_STEPS = 20_000;

export interface Occurrence {
  start: EventTime;
  end: EventTime;
  /** The occurrence's place in the series, as the rule produced it. */
  originalStart: EventTime;
}

interface ParsedRule {
  freq: string;
  interval: number;
  count: number | null;
  untilMs: number | null;
  untilDate: string | null;
  byDay: { ordinal: number | null; weekday: number }[];
  byMonthDay: number[];
}

export function parseRule(rule: string): ParsedRule {
  const parts = new Map<string, string>();
  for (const kv of rule.split(";")) {
    const i = kv.indexOf("=");
    if (i > 0) parts.set(kv.slice(0, i), kv.slice(i + 1));
  }
  const until = parts.get("UNTIL") ?? null;
  let untilMs: number | null = null;
  let untilDate: string | null = null;
  if (until) {
    const m = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})Z?)?$/.exec(until);
    if (m) {
      untilDate = `${m[1]}-${m[2]}-${m[3]}`;
      untilMs = m[4] ? Date.parse(`${untilDate}T${m[4]}:${m[5]}:${m[6]}.000Z`) : Date.parse(`${untilDate}T23:59:59.999Z`);
    }
  }
  const byDay = (parts.get("BYDAY") ?? "").split(",").filter(Boolean).flatMap((d) => {
    const m = /^([+-]?\d{1,2})?(SU|MO|TU|WE|TH|FR|SA)$/.exec(d);
    return m ? [{ ordinal: m[1] ? Number(m[1]) : null, weekday: DAY_CODES.indexOf(m[2] as (typeof DAY_CODES)[number]) }] : [];
  });
  const byMonthDay = (parts.get("BYMONTHDAY") ?? "").split(",").filter(Boolean).map(Number).filter((n) => Number.isInteger(n) && n !== 0);
  const count = parts.has("COUNT") ? Math.max(0, Number(parts.get("COUNT"))) : null;
  return {
    freq: parts.get("FREQ") ?? "DAILY",
    interval: Math.max(1, Number(parts.get("INTERVAL") ?? 1) || 1),
    count, untilMs, untilDate, byDay, byMonthDay,
  };
}

function daysInMonth(year: number, month: number): number {
  return [31, isLeap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]!;
}

function isLeap(y: number): boolean {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

function ymd(y: number, m: number, d: number): string {
  return `${String(y).padStart(4, "0")}-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`;
}

/** Candidate dates of one period (a day, a week, a month or a year), in order. */
function periodDates(rule: ParsedRule, startDate: string, k: number): string[] {
  const [sy, sm, sd] = startDate.split("-").map(Number) as [number, number, number];
  switch (rule.freq) {
    case "WEEKLY": {
      const mondayOffset = (weekdayOf(startDate) + 6) % 7;
      const weekStart = addDays(startDate, -mondayOffset + 7 * rule.interval * k);
      const days = rule.byDay.length > 0 ? rule.byDay.map((b) => b.weekday) : [weekdayOf(startDate)];
      return [...new Set(days)].map((wd) => addDays(weekStart, (wd + 6) % 7)).sort();
    }
    case "MONTHLY": {
      const total = sm - 1 + rule.interval * k;
      const y = sy + Math.floor(total / 12);
      const m = (total % 12) + 1;
      const n = daysInMonth(y, m);
      const out: string[] = [];
      if (rule.byDay.length > 0) {
        for (const b of rule.byDay) {
          const matches: number[] = [];
          for (let d = 1; d <= n; d++) if (weekdayOf(ymd(y, m, d)) === b.weekday) matches.push(d);
          const picked = b.ordinal === null ? matches : [b.ordinal > 0 ? matches[b.ordinal - 1] : matches[matches.length + b.ordinal]];
          for (const d of picked) if (d !== undefined) out.push(ymd(y, m, d));
        }
      } else {
        for (const md of rule.byMonthDay.length > 0 ? rule.byMonthDay : [sd]) {
          const d = md > 0 ? md : n + md + 1;
          if (d >= 1 && d <= n) out.push(ymd(y, m, d));
        }
      }
      return [...new Set(out)].sort();
    }
    case "YEARLY": {
      const y = sy + rule.interval * k;
      return sd <= daysInMonth(y, sm) ? [ymd(y, sm, sd)] : [];
    }
    default:
      return [addDays(startDate, rule.interval * k)];
  }
}

/**
 * Occurrences of a series whose span overlaps [fromMs, toMs). Exdates are
 * left out; COUNT still counts them, as the standard asks.
 */
export function expand(
  start: EventTime, end: EventTime, rrule: string, exdates: EventTime[], fromMs: number, toMs: number,
): Occurrence[] {
  const rule = parseRule(rrule);
  const allDay = "date" in start;
  const zone = "timeZone" in start ? start.timeZone : "UTC";
  const startMs = "instant" in start ? parseInstant(start.instant) : Date.parse(`${start.date}T00:00:00.000Z`);
  const startWall = "instant" in start ? wallClock(startMs, zone) : { date: start.date, minutesOfDay: 0, second: 0 };
  const durationMs = "instant" in start && "instant" in end ? parseInstant(end.instant) - startMs : 0;
  const durationDays = "date" in start && "date" in end ? daysBetween(start.date, end.date) : 1;
  const endZone = "timeZone" in end ? end.timeZone : zone;
  const excluded = new Set(exdates.map((t) => ("date" in t ? t.date : toInstant(parseInstant(t.instant)))));
  const subDaily = ["HOURLY", "MINUTELY", "SECONDLY"].includes(rule.freq);

  const out: Occurrence[] = [];
  let produced = 0;
  for (let k = 0; k < MAX_STEPS; k++) {
    const dates = subDaily ? (k === 0 ? [startWall.date] : []) : periodDates(rule, startWall.date, k);
    if (subDaily && k > 0) break;
    let pastEnd = false;
    for (const date of dates) {
      if (date < startWall.date) continue;
      if (rule.untilDate !== null && date > rule.untilDate) { pastEnd = true; break; }
      const occStartMs = allDay ? Date.parse(`${date}T00:00:00.000Z`) : zonedInstant(date, startWall.minutesOfDay, zone) + startWall.second * 1000;
      if (rule.untilMs !== null && occStartMs > rule.untilMs) { pastEnd = true; break; }
      if (rule.count !== null && produced >= rule.count) { pastEnd = true; break; }
      produced += 1;
      if (occStartMs >= toMs) { pastEnd = true; break; }
      const occStart: EventTime = allDay ? { date } : { instant: toInstant(occStartMs), timeZone: zone };
      const occEnd: EventTime = allDay ? { date: addDays(date, durationDays) } : { instant: toInstant(occStartMs + durationMs), timeZone: endZone };
      const key = allDay ? date : toInstant(occStartMs);
      if (excluded.has(key)) continue;
      const occEndMs = allDay ? Date.parse(`${addDays(date, durationDays)}T00:00:00.000Z`) : occStartMs + durationMs;
      if (occEndMs > fromMs || occStartMs >= fromMs) out.push({ start: occStart, end: occEnd, originalStart: occStart });
    }
    if (pastEnd) break;
  }
  return out;
}

/** The rule with an UNTIL just before the given occurrence start (and without COUNT). */
export function truncateRule(rrule: string, beforeStart: EventTime): string {
  const parts = rrule.split(";").filter((p) => !p.startsWith("UNTIL=") && !p.startsWith("COUNT="));
  const until = "date" in beforeStart
    ? addDays(beforeStart.date, -1).replaceAll("-", "")
    : toInstant(parseInstant(beforeStart.instant) - 1000).replace(/[-:]/g, "").replace(/\.\d{3}/, "");
  return [...parts, `UNTIL=${until}`].join(";");
}

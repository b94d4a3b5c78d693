// Repeat presets and the recurrence-rule text they stand for, both ways, and
// the plain-language texts of a rule.

export const repeatPresets = ["none", "daily", "weekdays", "weekly", "monthly", "yearly", "custom"] as const;
export type RepeatPreset = (typeof repeatPresets)[number];

export interface RulePart {
  key: string;
  value: string;
}

/** "KEY=VALUE" parts separated by ";", both in upper case; parts without "=" are dropped. */
export function parseRule(rule: string): RulePart[] {
  const out: RulePart[] = [];
  for (const part of rule.split(";")) {
    const at = part.indexOf("=");
    if (at < 0) continue;
    out.push({ key: part.slice(0, at).toUpperCase(), value: part.slice(at + 1).toUpperCase() });
  }
  return out;
}

function ruleMap(rule: string): Map<string, string> {
  const map = new Map<string, string>();
  for (const { key, value } of parseRule(rule)) if (!map.has(key)) map.set(key, value);
  return map;
}

const dayCodes = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"] as const;
const dayNames: Record<string, string> = {
  MO: "Monday",
  TU: "Tuesday",
  WE: "Wednesday",
  TH: "Thursday",
  FR: "Friday",
  SA: "Saturday",
  SU: "Sunday",
};
const WEEKDAYS = "MO,TU,WE,TH,FR";

/** Noon UTC of a date, the instant every name of the date is taken from. */
function noonUtc(date: string): Date {
  return new Date(`${date}T12:00:00Z`);
}

/** The two-letter day code of a calendar date. */
export function weekdayCode(date: string): string {
  return dayCodes[noonUtc(date).getUTCDay()] as string;
}

function dayOfMonth(date: string): number {
  return Number(date.slice(8, 10));
}

function monthOf(date: string): number {
  return Number(date.slice(5, 7));
}

/** The custom rule as the form saves it: trimmed, without a leading "RRULE:"; null when nothing is left. */
export function customRuleText(custom: string): string | null {
  const trimmed = custom.trim().replace(/^rrule:/i, "").trim();
  return trimmed === "" ? null : trimmed;
}

/** The rule a preset gives on a start date; the ending (UNTIL= or COUNT=) is kept for every preset but custom. */
export function presetRule(preset: RepeatPreset, startDate: string, custom = "", ending = ""): string | null {
  let rule: string;
  switch (preset) {
    case "none":
      return null;
    case "custom":
      return customRuleText(custom);
    case "daily":
      rule = "FREQ=DAILY";
      break;
    case "weekdays":
      rule = `FREQ=WEEKLY;BYDAY=${WEEKDAYS}`;
      break;
    case "weekly":
      rule = `FREQ=WEEKLY;BYDAY=${weekdayCode(startDate)}`;
      break;
    case "monthly":
      rule = `FREQ=MONTHLY;BYMONTHDAY=${dayOfMonth(startDate)}`;
      break;
    case "yearly":
      rule = `FREQ=YEARLY;BYMONTH=${monthOf(startDate)};BYMONTHDAY=${dayOfMonth(startDate)}`;
      break;
  }
  return ending ? `${rule};${ending}` : rule;
}

const presetKeys = new Set(["FREQ", "BYDAY", "BYMONTHDAY", "BYMONTH", "WKST", "UNTIL", "COUNT", "INTERVAL"]);

/** Which preset a rule is on a start date; anything the presets cannot say is custom. */
export function presetOfRule(rule: string | null, startDate: string): RepeatPreset {
  if (rule === null) return "none";
  const parts = parseRule(rule);
  if (parts.some((p) => !presetKeys.has(p.key))) return "custom";
  const map = ruleMap(rule);
  const interval = map.get("INTERVAL");
  if (interval !== undefined && interval !== "1") return "custom";
  const byDay = map.get("BYDAY");
  const byMonthDay = map.get("BYMONTHDAY");
  const byMonth = map.get("BYMONTH");
  const day = String(dayOfMonth(startDate));
  switch (map.get("FREQ")) {
    case "DAILY":
      return byDay === undefined && byMonthDay === undefined && byMonth === undefined ? "daily" : "custom";
    case "WEEKLY":
      if (byMonthDay !== undefined || byMonth !== undefined) return "custom";
      if (byDay === WEEKDAYS) return "weekdays";
      return byDay === undefined || byDay === weekdayCode(startDate) ? "weekly" : "custom";
    case "MONTHLY":
      return byDay === undefined && byMonth === undefined && (byMonthDay === undefined || byMonthDay === day) ? "monthly" : "custom";
    case "YEARLY":
      return byDay === undefined &&
        (byMonth === undefined || byMonth === String(monthOf(startDate))) &&
        (byMonthDay === undefined || byMonthDay === day)
        ? "yearly"
        : "custom";
    default:
      return "custom";
  }
}

/** The ending part of a rule: "UNTIL=…", else "COUNT=…", else "". */
export function ruleEnding(rule: string | null): string {
  if (rule === null) return "";
  const map = ruleMap(rule);
  const until = map.get("UNTIL");
  if (until !== undefined) return `UNTIL=${until}`;
  const count = map.get("COUNT");
  return count !== undefined ? `COUNT=${count}` : "";
}

function formatNoon(date: string, locale: string, options: Intl.DateTimeFormatOptions): string {
  return new Intl.DateTimeFormat(locale, { ...options, timeZone: "UTC" }).format(noonUtc(date));
}

/** The label of every preset for a start date. */
export function presetLabels(startDate: string, locale: string): Record<RepeatPreset, string> {
  return {
    none: "Does not repeat",
    daily: "Every day",
    weekdays: "Every weekday (Monday to Friday)",
    weekly: `Every week on ${formatNoon(startDate, locale, { weekday: "long" })}`,
    monthly: `Every month on day ${dayOfMonth(startDate)}`,
    yearly: `Every year on ${formatNoon(startDate, locale, { month: "long", day: "numeric" })}`,
    custom: "Custom rule…",
  };
}

/** The date of an UNTIL value ("YYYYMMDD…"), or null when it has fewer than eight digits. */
function untilDate(value: string, locale: string): string | null {
  const digits = /^(\d{4})(\d{2})(\d{2})/.exec(value);
  if (!digits) return null;
  const date = `${digits[1]}-${digits[2]}-${digits[3]}`;
  const at = noonUtc(date);
  if (Number.isNaN(at.getTime()) || at.toISOString().slice(0, 10) !== date) return null;
  return formatNoon(date, locale, { month: "short", day: "numeric", year: "numeric" });
}

/** The description of a rule's ending, or null when there is none to tell. */
export function endingText(ending: string, locale: string): string | null {
  const until = /^UNTIL=(.*)$/.exec(ending);
  if (until) {
    const date = untilDate(until[1] as string, locale);
    return date === null ? null : `Ends ${date}`;
  }
  const count = /^COUNT=(\d+)$/.exec(ending);
  return count ? `Ends after ${count[1]} times` : null;
}

const units: Record<string, string> = { DAILY: "day", WEEKLY: "week", MONTHLY: "month", YEARLY: "year" };
const ordinalWords: Record<string, string> = { "1": "first", "2": "second", "3": "third", "4": "fourth", "5": "fifth", "-1": "last", "-2": "second to last" };

function ordinal(n: number): string {
  const tens = n % 100;
  const suffix = tens >= 11 && tens <= 13 ? "th" : ({ 1: "st", 2: "nd", 3: "rd" } as Record<number, string>)[n % 10] ?? "th";
  return `${n}${suffix}`;
}

/** A day code in words, keeping its position in the period: "-1FR" is "the last Friday". */
function dayText(code: string): string {
  const m = /^([+-]?\d+)?([A-Z]{2})$/.exec(code);
  const name = m ? dayNames[m[2] as string] : undefined;
  if (!m || name === undefined) return code;
  if (m[1] === undefined) return name;
  const n = Number(m[1]);
  if (n === 0) return code;
  const key = String(n);
  const word = ordinalWords[key] ?? (n > 0 ? ordinal(n) : `${ordinal(-n)} to last`);
  return `the ${word} ${name}`;
}

/** A rule in words, as the details of an event show it. */
export function ruleText(rule: string, locale: string): string {
  const map = ruleMap(rule);
  const unit = units[map.get("FREQ") ?? ""];
  if (unit === undefined) return "Repeats";
  const parsedInterval = Number(map.get("INTERVAL"));
  const n = Number.isInteger(parsedInterval) && parsedInterval > 0 ? parsedInterval : 1;
  const byDay = map.get("BYDAY");
  let text: string;
  if (map.get("FREQ") === "WEEKLY" && byDay === WEEKDAYS && n === 1) {
    text = "Every weekday";
  } else {
    text = n === 1 ? `Every ${unit}` : `Every ${n} ${unit}s`;
    if (byDay !== undefined) {
      text += ` on ${byDay.split(",").map(dayText).join(", ")}`;
    }
  }
  const until = map.get("UNTIL");
  const untilText = until === undefined ? null : untilDate(until, locale);
  if (untilText !== null) return `${text} until ${untilText}`;
  const count = map.get("COUNT");
  return count !== undefined ? `${text}, ${count} times` : text;
}

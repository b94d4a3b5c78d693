import type { CalendarItem } from "@pellory/contract";
import { calendarAliases } from "./aliases";

export type HintCalendar = Pick<CalendarItem, "id" | "name" | "provider" | "isDefault">;

export interface CalendarHint<C extends HintCalendar> {
  /** The text without the hint word. */
  text: string;
  calendar: C | null;
  /** The word as typed, with its "@" or "#". */
  hint: string | null;
}

// A marked word stands at the start or after white space; only its first occurrence is tried.
const MARKED_RE = /(^|\s)([@#][\p{L}\p{N}_.-]+)/u;
// A bare last word needs white space before it, so a one-word text never loses its only word.
const LAST_WORD_RE = /\s([\p{L}\p{N}_.-]+)$/u;

function hasOwn(record: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

/** The calendar a hint word names: a calendar of that name first, else the provider's default or first calendar. */
export function resolveCalendarWord<C extends HintCalendar>(word: string, calendars: readonly C[]): C | null {
  const key = word.toLowerCase().replace(/^[@#]/, "");
  if (!key) return null;
  const named = calendars.find((c) => c.name.toLowerCase() === key);
  if (named) return named;
  if (!hasOwn(calendarAliases, key)) return null;
  const provider = calendarAliases[key];
  const ofProvider = calendars.filter((c) => c.provider === provider);
  return ofProvider.find((c) => c.isDefault) ?? ofProvider[0] ?? null;
}

/** Finds the word that picks a calendar (a marked "@word"/"#word", else the last word) and takes it out of the text. */
export function extractCalendarHint<C extends HintCalendar>(text: string, calendars: readonly C[]): CalendarHint<C> {
  const marked = MARKED_RE.exec(text);
  if (marked) {
    const token = marked[2]!;
    const calendar = resolveCalendarWord(token, calendars);
    if (calendar) {
      const before = text.slice(0, marked.index);
      const after = text.slice(marked.index + marked[0].length);
      return { text: `${before} ${after}`.replace(/\s+/g, " ").trim(), calendar, hint: token };
    }
  }
  const last = LAST_WORD_RE.exec(text);
  if (last) {
    const calendar = resolveCalendarWord(last[1]!, calendars);
    if (calendar) return { text: text.slice(0, last.index), calendar, hint: last[1]! };
  }
  return { text, calendar: null, hint: null };
}

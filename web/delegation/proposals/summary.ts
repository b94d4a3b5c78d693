// A proposal in words: what it does, to what, and how its time changes.
import type { EventTime, ProposalView } from "@pellory/contract";
import { formatDay } from "../../design/format/dates";
import { formatCompactRange, formatEventRange, isSameLocalDate } from "../../design/format/relative";
import { dateInZone } from "@pellory/contract";
import { proposalVerbs } from "./labels";

export interface Span { start: EventTime; end: EventTime }
export interface TimeChange { before: string | null; after: string }
export interface ProposalSummary {
  verb: string;
  ownVerb: string;
  title: string;
  when: string | null;
  timeChange: TimeChange | null;
  day: string | null;
  changes: string[];
  span: Span | null;
}
export interface SummaryContext { timeZone: string; locale: string }

type Payload = Record<string, unknown>;

/** The text form the formatters take: a date, or an instant. */
export function timeValue(t: EventTime): string {
  return "date" in t ? t.date : t.instant;
}
function isEventTime(v: unknown): v is EventTime {
  if (v === null || typeof v !== "object") return false;
  const o = v as Record<string, unknown>;
  return typeof o.date === "string" || (typeof o.instant === "string" && typeof o.timeZone === "string");
}
function localDate(t: EventTime, zone: string): string {
  return "date" in t ? t.date : dateInZone(t.instant, zone);
}

export function rangeText(span: Span, ctx: SummaryContext): string {
  return formatEventRange(timeValue(span.start), timeValue(span.end), ctx.locale, ctx.timeZone);
}
function compactText(span: Span, ctx: SummaryContext): string {
  return formatCompactRange(timeValue(span.start), timeValue(span.end), ctx.locale, ctx.timeZone);
}

function sameTime(a: EventTime, b: EventTime): boolean {
  if ("date" in a || "date" in b) return "date" in a && "date" in b && a.date === b.date;
  return Date.parse(a.instant) === Date.parse(b.instant);
}

/** The change from an old span to a new one, and the day to name beside it. */
export function timeChangeOf(old: Span | null, next: Span, ctx: SummaryContext): { timeChange: TimeChange; day: string | null } {
  const full = rangeText(next, ctx);
  if (!old || (sameTime(old.start, next.start) && sameTime(old.end, next.end))) return { timeChange: { before: null, after: full }, day: null };
  const sameDay = isSameLocalDate(timeValue(old.start), timeValue(next.start), ctx.timeZone);
  const before = sameDay ? compactText(old, ctx) : rangeText(old, ctx);
  const after = sameDay ? compactText(next, ctx) : full;
  return { timeChange: { before, after }, day: after === full ? null : formatDay(localDate(next.start, ctx.timeZone), ctx.locale) };
}

function guestNames(list: unknown): string[] {
  if (!Array.isArray(list)) return [];
  return list.map((g) => {
    const o = (g ?? {}) as { name?: unknown; email?: unknown };
    return typeof o.name === "string" && o.name.trim() !== "" ? o.name : String(o.email ?? "");
  });
}
const empty = (v: unknown) => v === null || v === undefined || v === "" || (Array.isArray(v) && v.length === 0);
const has = (p: Payload, key: string) => Object.hasOwn(p, key) && p[key] !== undefined;

/** The field changes of an update, in their fixed order. */
export function fieldChanges(p: Payload): string[] {
  const out: string[] = [];
  if (has(p, "location")) out.push(empty(p.location) ? "Removes the location" : `Location → ${String(p.location)}`);
  if (has(p, "description")) out.push(empty(p.description) ? "Removes the description" : "New description");
  if (has(p, "attendees")) out.push(empty(p.attendees) ? "Removes every guest" : `Guests → ${guestNames(p.attendees).join(", ")}`);
  if (has(p, "visibility")) out.push(`Visibility → ${String(p.visibility)}`);
  if (has(p, "status")) out.push(`Status → ${String(p.status)}`);
  if (has(p, "transparency")) out.push(p.transparency === "transparent" ? "Shows as free" : "Shows as busy");
  if (has(p, "rrule")) out.push(empty(p.rrule) ? "Stops repeating" : "Changes how it repeats");
  if (has(p, "categories")) out.push(`Categories → ${Array.isArray(p.categories) && p.categories.length > 0 ? p.categories.join(", ") : "none"}`);
  if (has(p, "conferenceUrl")) out.push(empty(p.conferenceUrl) ? "Removes the video call link" : "Adds a video call link");
  return out;
}

function spanOf(start: unknown, end: unknown): Span | null {
  return isEventTime(start) && isEventTime(end) ? { start, end } : null;
}

export function proposalSummary(view: ProposalView, ctx: SummaryContext): ProposalSummary {
  const { op } = view.proposal;
  const p = (view.proposal.payload ?? {}) as Payload;
  const verbs = proposalVerbs[op];
  const target = view.targetSpan ? { start: view.targetSpan.start, end: view.targetSpan.end } : null;
  const titleOr = view.targetTitle && view.targetTitle !== "" ? view.targetTitle : "an event";
  const base = { ...verbs, timeChange: null, day: null, changes: [] as string[] };
  switch (op) {
    case "create": {
      const span = spanOf(p.start, p.end);
      const title = typeof p.title === "string" && p.title.trim() !== "" ? p.title : "(No title)";
      return { ...base, title, when: span ? rangeText(span, ctx) : null, span };
    }
    case "move": {
      const span = spanOf(p.start, p.end);
      if (!span) return { ...base, title: titleOr, when: null, span: null };
      return { ...base, title: titleOr, when: rangeText(span, ctx), ...timeChangeOf(target, span, ctx), span };
    }
    case "update": {
      const setsTime = has(p, "start") || has(p, "end");
      const next = setsTime ? spanOf(has(p, "start") ? p.start : target?.start, has(p, "end") ? p.end : target?.end) : null;
      const changes = [...(typeof p.title === "string" ? [`Title → “${p.title}”`] : []), ...fieldChanges(p)];
      const shown = next ?? target;
      return {
        ...base, title: titleOr, when: shown ? rangeText(shown, ctx) : null,
        ...(next ? timeChangeOf(target, next, ctx) : {}), changes, span: shown,
      };
    }
    case "delete":
      return { ...base, title: titleOr, when: target ? rangeText(target, ctx) : null, span: null };
  }
}

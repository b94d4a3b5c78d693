// Log entries as sentences: a verb, a subject, the changes and a detail.
import type { AuditEvent, EventTime } from "@pellory/contract";
import { dateTimeFormat, normalizeSpaces } from "../../design/format/dates";
import { formatCompactRange, formatEventRange, isSameLocalDate } from "../../design/format/relative";
import { timeValue } from "../proposals/summary";
import { categoryOf, type AuditCategory } from "./categories";
import { changeText, describeAccessEntry, type AccessDescribeContext, type AuditChange } from "./describeAccess";

export interface AuditDescription {
  verb: string;
  subject: string | null;
  changes: AuditChange[];
  detail: string | null;
  kind: AuditCategory;
}

export interface AuditDescribeContext extends AccessDescribeContext {
  proposalTitle: (proposalId: string) => string | null;
  proposalAuthor: (proposalId: string) => string | null;
}

export type DescribedEntry = Pick<AuditEvent, "action" | "delegationId" | "before" | "after" | "proposalId" | "target">;
type Plain = Record<string, unknown>;

function plain(value: unknown): Plain | null {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Plain) : null;
}
function text(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}
function eventTime(value: unknown): EventTime | null {
  const o = plain(value);
  if (!o) return null;
  if (typeof o.date === "string") return { date: o.date } as EventTime;
  if (typeof o.instant === "string" && typeof o.timeZone === "string") return { instant: o.instant, timeZone: o.timeZone } as EventTime;
  return null;
}
const quoted = (t: string) => `“${t}”`;

function range(side: Plain | null, ctx: AuditDescribeContext): string | null {
  const s = eventTime(side?.start);
  const e = eventTime(side?.end);
  return s && e ? formatEventRange(timeValue(s), timeValue(e), ctx.locale, ctx.timeZone) : null;
}

const eventFields: [string, string][] = [
  ["title", "Title"], ["location", "Location"], ["description", "Description"], ["attendees", "Guests"], ["visibility", "Visibility"],
  ["status", "Status"], ["transparency", "Shows as"], ["categories", "Categories"], ["rrule", "Repeats"], ["conferenceUrl", "Video call"],
];

function valueText(key: string, v: unknown): string | null {
  if (v === undefined || v === null) return null;
  if (key === "attendees" || key === "categories") {
    if (!Array.isArray(v)) return JSON.stringify(v);
    if (v.length === 0) return "none";
    return v.map((x) => {
      if (typeof x === "string") return x;
      const o = plain(x);
      return text(o?.name) ?? text(o?.email) ?? "";
    }).join(", ");
  }
  if (key === "description" && typeof v === "string") {
    if (v === "") return null;
    return v.length > 80 ? `${v.slice(0, 79)}…` : v;
  }
  if (key === "transparency") return v === "transparent" ? "free" : "busy";
  if (typeof v === "string") return v;
  return JSON.stringify(v);
}

/** The time change and field changes between an event's state before and after. */
export function eventChanges(beforeValue: unknown, afterValue: unknown, ctx: AuditDescribeContext): AuditChange[] {
  const before = plain(beforeValue);
  const after = plain(afterValue);
  if (!after) return [];
  const out: AuditChange[] = [];
  if (Object.hasOwn(after, "start") || Object.hasOwn(after, "end")) {
    const os = eventTime(before?.start);
    const oe = eventTime(before?.end);
    const old = os && oe ? { start: os, end: oe } : null;
    const ns = eventTime(after.start) ?? old?.start ?? null;
    const ne = eventTime(after.end) ?? old?.end ?? null;
    if (ns && ne) {
      const compact = old !== null && isSameLocalDate(timeValue(old.start), timeValue(ns), ctx.timeZone);
      const fmt = compact ? formatCompactRange : formatEventRange;
      const a = fmt(timeValue(ns), timeValue(ne), ctx.locale, ctx.timeZone);
      const b = old ? fmt(timeValue(old.start), timeValue(old.end), ctx.locale, ctx.timeZone) : null;
      if (a !== b) out.push({ label: "When", before: b, after: a });
    }
  }
  for (const [key, label] of eventFields) {
    if (!Object.hasOwn(after, key)) continue;
    const b = before ? valueText(key, before[key]) : null;
    const a = valueText(key, after[key]);
    if (a !== b) out.push({ label, before: b, after: a });
  }
  return out;
}

function mediumDateTime(value: unknown, ctx: AuditDescribeContext): string | null {
  const t = text(value);
  if (!t || Number.isNaN(Date.parse(t))) return null;
  return normalizeSpaces(dateTimeFormat(ctx.locale, { dateStyle: "medium", timeStyle: "short", timeZone: ctx.timeZone }).format(Date.parse(t)));
}
const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;
const calendarFields: [string, string][] = [["name", "Name"], ["color", "Colour"], ["syncEnabled", "Syncing"], ["isDefault", "Default calendar"]];

export function describeAuditEntry(entry: DescribedEntry, ctx: AuditDescribeContext): AuditDescription {
  const kind = categoryOf(entry.action);
  if (kind === "access") return { ...describeAccessEntry(entry, ctx), kind };
  const before = plain(entry.before);
  const after = plain(entry.after);
  const title = text(before?.title) ?? text(after?.title);
  const eventSubject = title ? quoted(title) : null;
  const pTitle = entry.proposalId ? ctx.proposalTitle(entry.proposalId) : null;
  const proposalSubject = pTitle ? quoted(pTitle) : "a proposal";
  let verb = "";
  let subject: string | null = null;
  let changes: AuditChange[] = [];
  let detail: string | null = null;
  switch (entry.action) {
    case "event.create": verb = "added"; subject = eventSubject; detail = range(after, ctx); break;
    case "event.update": verb = "edited"; subject = eventSubject; changes = eventChanges(before, after, ctx); break;
    case "event.move": verb = "moved"; subject = eventSubject; changes = eventChanges(before, after, ctx); break;
    case "event.delete": verb = "deleted"; subject = eventSubject; detail = range(before, ctx); break;
    case "event.restore":
      verb = before ? "undid a change to" : "restored a copy of"; subject = eventSubject;
      changes = before ? eventChanges(before, after, ctx) : [];
      break;
    case "proposal.create": {
      const op = after?.op;
      verb = after?.restore === true ? "proposed restoring a copy of"
        : op === "create" ? "proposed adding" : op === "delete" ? "proposed deleting" : op === "move" ? "proposed moving" : "proposed changing";
      const t = text(after?.title) ?? pTitle;
      subject = t ? quoted(t) : null;
      break;
    }
    case "proposal.approve": verb = after?.amended === true ? "edited and approved" : "approved"; subject = proposalSubject; break;
    case "proposal.reject": {
      verb = "declined"; subject = proposalSubject;
      const note = text(after?.note);
      if (note) detail = quoted(note);
      break;
    }
    case "proposal.withdraw": verb = "withdrew"; subject = proposalSubject; break;
    case "proposal.expire": verb = "let expire"; subject = proposalSubject; break;
    case "proposal.apply": verb = "applied the approved proposal"; subject = pTitle ? quoted(pTitle) : null; break;
    case "proposal.apply_failed":
      verb = "couldn't apply"; subject = proposalSubject;
      detail = after?.reason === "not_found" ? "The event was deleted meanwhile." : "The event changed meanwhile.";
      break;
    case "connection.connect": verb = "connected an account"; break;
    case "connection.reauth": verb = "reconnected an account"; break;
    case "connection.pause":
      verb = "paused syncing an account";
      if (after?.reason === "account_deletion") detail = "An account deletion is pending.";
      break;
    case "connection.resume":
      verb = "resumed syncing an account";
      if (before?.reason === "account_deletion") detail = "The account deletion was cancelled.";
      break;
    case "connection.disconnect":
      if (after?.phase === "purged") {
        verb = "deleted the calendar data cached from"; subject = "a disconnected account";
        if (typeof after.calendars === "number" && typeof after.events === "number") {
          detail = `${plural(after.calendars, "calendar")}, ${plural(after.events, "event")}`;
        }
      } else verb = "disconnected an account";
      break;
    case "calendar.update": {
      verb = "changed calendar settings for";
      subject = (entry.target.type === "calendar" ? ctx.calendarName(entry.target.id) : null) ?? text(before?.name);
      if (after) {
        changes = calendarFields.filter(([key]) => Object.hasOwn(after, key)).map(([key, label]) => ({
          label, before: before ? valueText(key, before[key]) : null, after: valueText(key, after[key]),
        }));
      }
      break;
    }
    case "agent.register": verb = "set up the Mac app connector"; break;
    case "agent.revoke": verb = "removed the Mac app connector"; break;
    case "account.export": verb = "asked for a copy of the account data"; break;
    case "account.delete": {
      const phase = after?.phase;
      if (phase === "sign_in_revocation") {
        const revoked = after?.outcome === "revoked";
        verb = revoked ? "ended Sign in with Apple for Pellory" : "could not end Sign in with Apple for Pellory";
        detail = revoked ? "Pellory no longer appears under Sign in with Apple in the Apple Account."
          : "Remove Pellory under Sign in with Apple in the Apple Account settings.";
      } else if (phase === "scheduled") {
        verb = "asked to delete the account";
        const when = mediumDateTime(after?.scheduledFor, ctx);
        if (when) detail = `Scheduled for ${when}.`;
      } else if (phase === "cancelled") {
        verb = "cancelled the account deletion"; detail = "Signed in again before the date.";
      } else verb = "deleted the account";
      break;
    }
    default: verb = entry.action;
  }
  if (detail === null && changes.length === 1) detail = changeText(changes[0]!);
  if (kind === "events" && entry.proposalId) {
    const author = ctx.proposalAuthor(entry.proposalId);
    if (author) detail = detail ? `${detail} · proposed by ${author}` : `proposed by ${author}`;
  }
  return { verb, subject, changes, detail, kind };
}

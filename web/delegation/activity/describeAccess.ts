// Sentences for the log entries about who may see and do what.
import type { AuditEvent, GrantPolicy } from "@pellory/contract";
import { dateTimeFormat, normalizeSpaces } from "../../design/format/dates";
import { choiceLabel, deleteLevel, editLevel, visibilityLabel } from "../policy";

export const accessActions = [
  "delegation.invite", "delegation.accept", "delegation.suspend", "delegation.resume", "delegation.revoke", "delegation.expire",
  "delegation.relabel", "delegation.set_expiry", "delegation.leave", "grant.create", "grant.update", "grant.delete",
] as const;

export interface AuditChange {
  label: string;
  before: string | null;
  after: string | null;
}
export interface AccessDescription {
  verb: string;
  subject: string | null;
  changes: AuditChange[];
  detail: string | null;
  kind: "access";
}
export interface AccessDescribeContext {
  timeZone: string;
  locale: string;
  calendarName: (id: string) => string | null;
  delegateName: (delegationId: string) => string | null;
}

type Entry = Pick<AuditEvent, "action" | "delegationId" | "before" | "after">;
type Plain = Record<string, unknown>;

function plain(value: unknown): Plain | null {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Plain) : null;
}
function text(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

function mediumDate(instant: unknown, ctx: AccessDescribeContext): string {
  const t = text(instant);
  if (!t || Number.isNaN(Date.parse(t))) return "never";
  return normalizeSpaces(dateTimeFormat(ctx.locale, { dateStyle: "medium", timeZone: ctx.timeZone }).format(Date.parse(t)));
}

const yesNo = (v: boolean) => (v ? "Yes" : "No");
const terms = (list: readonly string[]) => (list.length === 0 ? "none" : list.join(", "));
const levelWord = { all: "All", own: "Own", none: "None" } as const;

/** The policy rows of a log entry, or null for a side the entry does not carry. */
function policyRows(side: Plain | null): (string | null)[] {
  const labels = grantChangeLabels.length;
  if (!side || typeof side.visibility !== "string") return new Array<string | null>(labels).fill(null);
  const p = side as unknown as GrantPolicy;
  const list = (v: unknown) => terms(Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
  return [
    visibilityLabel(p.visibility), yesNo(p.canCreate === true), levelWord[editLevel(p)], levelWord[deleteLevel(p)],
    yesNo(p.canInvite === true), p.mode === "propose" ? "Propose" : "Direct", yesNo(p.requiresApprovalForInvites === true),
    yesNo(p.hidePrivate === true), list(p.hideKeywords), list(p.hideCategories),
  ];
}
const grantChangeLabels = ["Visibility", "Create", "Edit", "Delete", "Invite", "Mode", "Invitations need approval", "Hide private", "Hidden keywords", "Hidden categories"];

function grantChanges(before: Plain | null, after: Plain | null): AuditChange[] {
  const b = policyRows(before);
  const a = policyRows(after);
  return grantChangeLabels.flatMap((label, i) => (b[i] !== a[i] ? [{ label, before: b[i] ?? null, after: a[i] ?? null }] : []));
}

export function changeText(change: AuditChange): string {
  return `${change.label}: ${change.before !== null ? `${change.before} → ` : ""}${change.after ?? "none"}`;
}

export function describeAccessEntry(entry: Entry, ctx: AccessDescribeContext): AccessDescription {
  const before = plain(entry.before);
  const after = plain(entry.after);
  const name = entry.delegationId ? ctx.delegateName(entry.delegationId) : null;
  const accessOf = name ? `${name}'s access` : "a delegate’s access";
  let verb = "";
  let subject: string | null = null;
  let changes: AuditChange[] = [];
  let detail: string | null = null;
  switch (entry.action) {
    case "delegation.invite": {
      verb = "invited";
      subject = text(after?.email);
      const preset = text(after?.preset);
      if (preset) detail = `as ${choiceLabel(preset)}${after?.mode === "propose" ? ", with approval" : ""}`;
      break;
    }
    case "delegation.accept": verb = "accepted the invitation"; break;
    case "delegation.suspend":
      verb = "suspended"; subject = accessOf;
      if (after?.reason === "account_deletion") detail = "An account deletion is pending.";
      break;
    case "delegation.resume":
      verb = "restored"; subject = accessOf;
      if (before?.reason === "account_deletion") detail = "The account deletion was cancelled.";
      break;
    case "delegation.revoke":
      if (after?.reason === "declined") verb = "declined the invitation";
      else { verb = "revoked"; subject = accessOf; }
      break;
    case "delegation.expire": verb = "access expired for"; subject = name; break;
    case "delegation.relabel":
      verb = "renamed"; subject = accessOf;
      changes = [{ label: "Label", before: text(before?.label) ?? "none", after: text(after?.label) }];
      break;
    case "delegation.set_expiry":
      verb = "changed when access ends for"; subject = name;
      changes = [{ label: "Ends", before: mediumDate(before?.expiresAt, ctx), after: mediumDate(after?.expiresAt, ctx) }];
      break;
    case "delegation.leave": verb = "stopped helping"; break;
    case "grant.create": case "grant.update": case "grant.delete": {
      const done = entry.action === "grant.create" ? "set" : entry.action === "grant.update" ? "changed" : "removed";
      verb = `${done} ${name ? `${name}'s` : "delegate"} access to`;
      const calendarId = text(before?.calendarId) ?? text(after?.calendarId);
      subject = calendarId ? (ctx.calendarName(calendarId) ?? "a calendar") : "calendars connected later";
      changes = grantChanges(before, after);
      break;
    }
    default: verb = entry.action;
  }
  if (detail === null && changes.length === 1) detail = changeText(changes[0]!);
  return { verb, subject, changes, detail, kind: "access" };
}

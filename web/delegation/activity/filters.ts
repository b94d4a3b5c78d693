// The activity page's search keys, the log query they make, and the export they ask for.
import type { AuditAction } from "@pellory/contract";
import { auditCategories, type AuditCategory } from "./categories";

export type Since = "7d" | "30d" | "90d" | "all";
export interface AuditSearch {
  p?: string;
  who?: string;
  delegate?: string;
  what?: AuditCategory;
  since?: Since;
  target?: string;
}

const sinceDays: Record<Exclude<Since, "all">, number> = { "7d": 7, "30d": 30, "90d": 90 };
export const sinceOptions: { id: Since; label: string }[] = [
  { id: "7d", label: "Last 7 days" }, { id: "30d", label: "Last 30 days" }, { id: "90d", label: "Last 90 days" }, { id: "all", label: "All time" },
];
export const whatOptions: { id: AuditCategory | "all"; label: string }[] = [
  { id: "all", label: "Everything" }, { id: "events", label: "Events" }, { id: "proposals", label: "Proposals" },
  { id: "access", label: "People and access" }, { id: "accounts", label: "Accounts and calendars" },
];
const defaults: Partial<Record<keyof AuditSearch, string>> = { who: "all", delegate: "any", what: "all", since: "30d" };

/** The search after one filter changed: a default value or an empty one drops its key. */
export function withFilter(search: AuditSearch, key: keyof AuditSearch, value: string | null): AuditSearch {
  const next: Record<string, string> = {};
  for (const [k, v] of Object.entries(search)) if (typeof v === "string") next[k] = v;
  if (value === null || value === "" || defaults[key] === value) delete next[key];
  else next[key] = value;
  return next as AuditSearch;
}

/** Known keys only, with values the page understands; anything else in the address is dropped. */
export function parseAuditSearch(raw: Record<string, unknown>): AuditSearch {
  const out: AuditSearch = {};
  const str = (v: unknown) => (typeof v === "string" && v !== "" && v.length <= 1024 ? v : undefined);
  if (str(raw.p)) out.p = str(raw.p)!;
  if (str(raw.who)) out.who = str(raw.who)!;
  if (str(raw.delegate)) out.delegate = str(raw.delegate)!;
  if (typeof raw.what === "string" && raw.what in auditCategories) out.what = raw.what as AuditCategory;
  if (raw.since === "7d" || raw.since === "90d" || raw.since === "all") out.since = raw.since;
  if (str(raw.target)) out.target = str(raw.target)!;
  return out;
}

export function periodStart(since: Since | undefined, pageStartMs: number): string | null {
  const s = since ?? "30d";
  if (s === "all") return null;
  return new Date(pageStartMs - sinceDays[s] * 86_400_000).toISOString();
}

export interface AuditQuery {
  principalId: string;
  limit: number;
  actorId?: string;
  delegationId?: string;
  actions?: AuditAction[];
  from?: string;
  targetType?: "event";
  targetId?: string;
}

export function auditQuery(search: AuditSearch, ctx: { principalId: string; userId: string; pageStartMs: number }): AuditQuery {
  const own = ctx.principalId === ctx.userId;
  const q: AuditQuery = { principalId: ctx.principalId, limit: 50 };
  if (own && search.who) q.actorId = search.who === "me" ? ctx.userId : search.who;
  if (own && search.delegate) q.delegationId = search.delegate;
  if (search.what) q.actions = [...auditCategories[search.what]];
  const from = periodStart(search.since, ctx.pageStartMs);
  if (from) q.from = from;
  if (search.target) { q.targetType = "event"; q.targetId = search.target; }
  return q;
}

export const allTimeStart = "2020-01-01T00:00:00.000Z";

export function exportInput(search: AuditSearch, principalId: string, pageStartMs: number) {
  return {
    principalId, format: "csv" as const,
    from: periodStart(search.since, pageStartMs) ?? allTimeStart,
    to: new Date(pageStartMs + 60_000).toISOString(),
  };
}

/** An export address is opened only when it is https, or on the service's own origin (the local stand-in serves plain http). */
export function safeExportUrl(url: unknown, apiBaseUrl: string): string | null {
  if (typeof url !== "string") return null;
  let parsed: URL;
  try { parsed = new URL(url); } catch { return null; }
  if (parsed.username || parsed.password) return null;
  if (parsed.protocol === "https:") return parsed.href;
  let api: URL;
  try { api = new URL(apiBaseUrl); } catch { return null; }
  return parsed.origin === api.origin ? parsed.href : null;
}

// Input schemas of the procedures. Each one is taken from the shared contract
// where the contract defines it; the local ones below stand in until it does.
import { z } from "zod";

const id = z.uuid();
const instantRe = /^(\d{4})-(\d{2})-(\d{2})T([01]\d|2[0-3]):([0-5]\d):([0-5]\d)(\.\d+)?Z$/;
function realDate(y: number, m: number, d: number): boolean {
  const dt = new Date(0);
  dt.setUTCFullYear(y, m - 1, d);
  return dt.getUTCFullYear() === y && dt.getUTCMonth() === m - 1 && dt.getUTCDate() === d;
}
export const Instant = z.string().refine((s) => {
  const m = instantRe.exec(s);
  return !!m && realDate(Number(m[1]), Number(m[2]), Number(m[3]));
}, "Invalid instant");
export const CalendarDate = z.string().refine((s) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(s);
  return !!m && realDate(Number(m[1]), Number(m[2]), Number(m[3]));
}, "Invalid date");
export const TimeZoneId = z.string().min(1).max(64).refine((z_) => {
  try { new Intl.DateTimeFormat("en-US", { timeZone: z_ }); return true; } catch { return false; }
}, "Unknown IANA time zone");
export const Email = z.email().max(320);
export const ColorHex = z.string().regex(/^#[0-9a-fA-F]{6}$/);
export const Etag = z.string().min(1).max(1024);
export const Cursor = z.string().min(1).max(512);
export const RecurrenceScope = z.enum(["instance", "following", "series"]);
export const ConnectProvider = z.enum(["google", "microsoft", "zoho"]);
export const ZohoDataCenter = z.enum(["us", "eu", "in", "au", "jp", "ca", "sa", "uk", "cn"]);
export const ClientKind = z.enum(["web", "desktop"]);
export const Rrule = z.string().min(6).max(2048).regex(/^FREQ=(?:SECONDLY|MINUTELY|HOURLY|DAILY|WEEKLY|MONTHLY|YEARLY)(?:;[A-Z]+=[^;]+)*$/,
  "RRULE must start with FREQ= and contain only KEY=VALUE parts");

export const EventTime = z.union([
  z.object({ instant: Instant, timeZone: TimeZoneId }),
  z.object({ date: CalendarDate }),
]);
type EventTimeT = z.infer<typeof EventTime>;

function span(v: { start?: EventTimeT; end?: EventTimeT }, ctx: z.RefinementCtx) {
  if (!v.start || !v.end) return;
  const sd = "date" in v.start;
  const ed = "date" in v.end;
  if (sd !== ed) ctx.addIssue({ code: "custom", message: "start and end must both be timed or both be all-day", path: ["end"] });
  else if (sd && ed && (v.end as { date: string }).date <= (v.start as { date: string }).date) {
    ctx.addIssue({ code: "custom", message: "all-day end date is exclusive and must be after the start date", path: ["end", "date"] });
  } else if (!sd && !ed && Date.parse((v.end as { instant: string }).instant) < Date.parse((v.start as { instant: string }).instant)) {
    ctx.addIssue({ code: "custom", message: "end precedes start", path: ["end", "instant"] });
  }
}

export const GuestInput = z.object({
  email: Email, name: z.string().max(200).optional(), isOptional: z.boolean().optional(),
  response: z.enum(["needs_action", "accepted", "declined", "tentative"]).optional(),
});
const draftFields = {
  title: z.string().max(1024),
  description: z.string().max(65_536).optional(),
  location: z.string().max(2048).optional(),
  start: EventTime,
  end: EventTime,
  status: z.enum(["confirmed", "tentative", "cancelled"]).optional(),
  visibility: z.enum(["default", "public", "private", "confidential"]).optional(),
  transparency: z.enum(["opaque", "transparent"]).optional(),
  categories: z.array(z.string().min(1).max(100)).optional(),
  attendees: z.array(GuestInput).optional(),
  rrule: Rrule.optional(),
  conferenceUrl: z.url().optional(),
};
export const EventDraft = z.object(draftFields).superRefine(span);
export const EventPatch = z.object({
  ...draftFields,
  title: draftFields.title.optional(),
  start: EventTime.optional(),
  end: EventTime.optional(),
  description: z.string().max(65_536).nullable().optional(),
  location: z.string().max(2048).nullable().optional(),
  rrule: Rrule.nullable().optional(),
  conferenceUrl: z.url().nullable().optional(),
}).superRefine((v, ctx) => {
  if (Object.keys(v).length === 0) ctx.addIssue({ code: "custom", message: "patch must change at least one field" });
  span(v, ctx);
});
export type EventDraftT = z.infer<typeof EventDraft>;
export type EventPatchT = z.infer<typeof EventPatch>;

function utcDays(from: string, to: string) {
  return Math.round((Date.parse(`${to.slice(0, 10)}T00:00:00Z`) - Date.parse(`${from.slice(0, 10)}T00:00:00Z`)) / 86_400_000);
}
function rangeRule(v: { from: string; to: string }, ctx: z.RefinementCtx) {
  if (Date.parse(v.to) <= Date.parse(v.from)) ctx.addIssue({ code: "custom", message: "to must be after from", path: ["to"] });
  else if (utcDays(v.from, v.to) > 45) ctx.addIssue({ code: "custom", message: "range exceeds 45 days", path: ["to"] });
}
export const EventRangeInput = z.object({
  principalId: id, from: Instant, to: Instant, setId: id.optional(), calendarIds: z.array(id).max(100).optional(),
}).superRefine(rangeRule);
export const GrantsPreviewInput = z.object({ delegationId: id, from: Instant, to: Instant }).superRefine(rangeRule);

export const EventGetInput = z.object({ principalId: id, instanceId: id });
export const SearchInput = z.object({
  principalId: id, query: z.string().trim().min(1).max(200), from: Instant.optional(), to: Instant.optional(),
  calendarIds: z.array(id).max(100).optional(), limit: z.int().min(1).max(100).optional(),
});

const targetFields = {
  principalId: id, clientRequestId: id, eventId: id, instanceId: id.nullable(), scope: RecurrenceScope, baseEtag: Etag.nullable(),
};
function targetRule(v: { scope: string; instanceId: string | null }, ctx: z.RefinementCtx) {
  if (v.scope !== "series" && v.instanceId === null) ctx.addIssue({ code: "custom", message: "instanceId required for this scope", path: ["instanceId"] });
}
export const WriteCreateInput = z.object({ principalId: id, clientRequestId: id, calendarId: id, draft: EventDraft });
export const WriteUpdateInput = z.object({ ...targetFields, patch: EventPatch }).superRefine(targetRule);
export const WriteDeleteInput = z.object(targetFields).superRefine(targetRule);
export const WriteMoveInput = z.object({ ...targetFields, start: EventTime, end: EventTime }).superRefine(targetRule);
export const WriteUndoInput = z.object({ principalId: id, auditEventId: id, clientRequestId: id });

export const GrantPolicy = z.object({
  visibility: z.enum(["none", "free_busy", "titles", "full"]),
  hidePrivate: z.boolean(),
  hideKeywords: z.array(z.string().min(1).max(100)).max(50),
  hideCategories: z.array(z.string().min(1).max(100)).max(50),
  canCreate: z.boolean(), canEditOwn: z.boolean(), canEditAll: z.boolean(),
  canDeleteOwn: z.boolean(), canDeleteAll: z.boolean(), canInvite: z.boolean(),
  mode: z.enum(["direct", "propose"]), requiresApprovalForInvites: z.boolean(),
}).superRefine((p, ctx) => {
  if (p.canEditAll && !p.canEditOwn) ctx.addIssue({ code: "custom", message: "canEditAll implies canEditOwn", path: ["canEditOwn"] });
  if (p.canDeleteAll && !p.canDeleteOwn) ctx.addIssue({ code: "custom", message: "canDeleteAll implies canDeleteOwn", path: ["canDeleteOwn"] });
  if (p.visibility === "none" || p.visibility === "free_busy") {
    for (const flag of ["canCreate", "canEditOwn", "canEditAll", "canDeleteOwn", "canDeleteAll", "canInvite"] as const) {
      if (p[flag]) ctx.addIssue({ code: "custom", message: `${flag} requires visibility titles or full`, path: [flag] });
    }
  }
});
export const InviteInput = z.object({
  email: Email, label: z.string().max(100).optional(), preset: z.enum(["viewer", "scheduler", "assistant", "manager"]),
  mode: z.enum(["direct", "propose"]).optional(), expiresAt: Instant.optional(), calendarIds: z.array(id).optional(),
});
export const TokenInput = z.object({ token: z.string().min(1) });
export const DelegationIdInput = z.object({ delegationId: id });
export const DelegationUpdateInput = z.object({
  delegationId: id, label: z.string().max(100).nullable().optional(), expiresAt: Instant.nullable().optional(),
});
export const UpsertManyInput = z.object({
  delegationId: id,
  upserts: z.array(z.object({ calendarId: id.nullable(), policy: GrantPolicy, expectedVersion: z.int().min(0) })).max(200),
  removals: z.array(z.object({ grantId: id, expectedVersion: z.int().min(1) })).max(200),
  notifyDelegate: z.boolean().optional(),
}).superRefine((v, ctx) => {
  const cals = v.upserts.map((u) => u.calendarId ?? "default");
  if (new Set(cals).size !== cals.length) ctx.addIssue({ code: "custom", message: "one row per calendar", path: ["upserts"] });
  const ids = v.removals.map((r) => r.grantId);
  if (new Set(ids).size !== ids.length) ctx.addIssue({ code: "custom", message: "each grant removed once", path: ["removals"] });
});

const proposalStates = z.enum(["pending", "approved", "applied", "apply_failed", "rejected", "withdrawn", "expired"]);
export const ProposalListInput = z.object({
  principalId: id, states: z.array(proposalStates).optional(), cursor: Cursor.optional(), limit: z.int().min(1).max(200).optional(),
});
export const ProposalIdInput = z.object({ proposalId: id });
export const DecideInput = z.object({
  proposalId: id, decision: z.enum(["approve", "reject"]), note: z.string().max(2000).optional(),
  amendedPayload: z.union([EventDraft, EventPatch, z.object({ start: EventTime, end: EventTime })]).optional(),
});
export const DecideManyInput = z.object({ proposalIds: z.array(id).min(1).max(100), decision: z.enum(["approve", "reject"]) });

const categories = z.enum(["proposal", "decision", "delegation", "invite", "sync_error", "agent", "system"]);
const channelChoice = z.object({ inApp: z.boolean(), push: z.boolean(), email: z.boolean() });
export const NotificationListInput = z.object({
  unreadOnly: z.boolean().optional(), cursor: Cursor.optional(), limit: z.int().min(1).max(200).optional(),
});
export const MarkReadInput = z.union([
  z.object({ ids: z.array(id).min(1).max(500) }),
  z.object({ all: z.literal(true) }),
]);
export const UpdatePrefsInput = z.object({
  categories: z.partialRecord(categories, channelChoice).optional(),
  emailDigest: z.enum(["off", "daily", "weekly"]).optional(),
  quietHours: z.object({ startMinute: z.int().min(0).max(1439), endMinute: z.int().min(0).max(1439) }).nullable().optional(),
});
export const PushSubscriptionInput = z.object({
  endpoint: z.url(), keys: z.object({ p256dh: z.string().min(1), auth: z.string().min(1) }), userAgent: z.string().max(512).optional(),
});
export const UnregisterPushInput = z.object({ endpoint: z.url() });

export const AuditListInput = z.object({
  principalId: id, targetType: z.enum(["event", "proposal", "delegation", "grant", "connection", "calendar", "agent", "user", "command"]).optional(),
  targetId: z.string().max(1024).optional(), actorId: z.string().max(1024).optional(), delegationId: id.optional(),
  actions: z.array(z.string().min(1)).optional(), from: Instant.optional(), to: Instant.optional(),
  cursor: Cursor.optional(), limit: z.int().min(1).max(200).optional(),
});
export const AuditExportInput = z.object({ principalId: id, from: Instant, to: Instant, format: z.enum(["csv", "json"]) });

export const ProfileUpdate = z.object({
  name: z.string().max(200).nullable().optional(), timeZone: TimeZoneId.optional(), secondaryTimeZone: TimeZoneId.nullable().optional(),
  weekStartsOn: z.union([z.literal(0), z.literal(1)]).optional(), locale: z.string().min(2).max(35).optional(),
});
export const DesktopCodeExchange = z.object({ code: z.string().min(1), codeVerifier: z.string().regex(/^[A-Za-z0-9._~-]{43,128}$/) });

export const PrincipalInput = z.object({ principalId: id });
export const CalendarUpdateInput = z.object({
  calendarId: id,
  patch: z.object({ name: z.string().min(1).max(200).optional(), color: ColorHex.nullable().optional(), syncEnabled: z.boolean().optional(), isDefault: z.boolean().optional() }),
});
export const BeginConnectInput = z.object({ provider: ConnectProvider, dcLocation: ZohoDataCenter.optional(), client: ClientKind });
export const ReauthorizeInput = z.object({ connectionId: id, client: ClientKind });
export const ConnectionIdInput = z.object({ connectionId: id });
export const SetUpsertInput = z.object({
  id: id.optional(), principalId: id, name: z.string().min(1).max(100), calendarIds: z.array(id), hotkey: z.int().min(0).max(9).nullable(),
});
export const IdInput = z.object({ id });

import { z } from "zod";
import { Email, Etag } from "./common";
import { AccessVisibility, DelegationStatus, GrantMode } from "./enums";
import {
  Attendee,
  EventKind,
  EventStatus,
  EventTime,
  EventVisibility,
  Organizer,
  Rrule,
  Transparency,
  checkQueryRange,
  type IssueSink,
  type StoredEvent,
} from "./events";
import { CalendarId, DelegationId, EventId, GrantId, UserId } from "./ids";
import { PersonRef } from "./people";
import { Instant, addDuration } from "./time";


// ---- delegations ------------------------------------------------------------

export const Delegation = z.object({
  id: DelegationId,
  tenantId: UserId,
  delegateUserId: UserId.nullable(),
  invitedEmail: Email,
  status: DelegationStatus,
  label: z.string().max(100).nullable(),
  expiresAt: Instant.nullable(),
  invitedAt: Instant,
  acceptedAt: Instant.nullable(),
  suspendedAt: Instant.nullable(),
  revokedAt: Instant.nullable(),
  createdAt: Instant,
  updatedAt: Instant,
});
export type Delegation = z.infer<typeof Delegation>;

const RANKS: Readonly<Record<string, number>> = { none: 0, free_busy: 1, titles: 2, full: 3 };

/** 0 for `none` and for anything unknown. */
export function visibilityRank(visibility: string | null | undefined): number {
  return (visibility != null && Object.hasOwn(RANKS, visibility) ? RANKS[visibility] : 0) ?? 0;
}

export const Preset = z.enum(["viewer", "scheduler", "assistant", "manager", "custom"]);
export type Preset = z.infer<typeof Preset>;

/** The four named presets (every `Preset` but `custom`). */
export const AccessPreset = z.enum(["viewer", "scheduler", "assistant", "manager"]);
export type AccessPreset = z.infer<typeof AccessPreset>;

const FilterEntry = z.string().min(1).max(100);

export const GrantPolicy = z.object({
  visibility: AccessVisibility,
  hidePrivate: z.boolean(),
  hideKeywords: z.array(FilterEntry).max(50),
  hideCategories: z.array(FilterEntry).max(50),
  canCreate: z.boolean(),
  canEditOwn: z.boolean(),
  canEditAll: z.boolean(),
  canDeleteOwn: z.boolean(),
  canDeleteAll: z.boolean(),
  canInvite: z.boolean(),
  mode: GrantMode,
  requiresApprovalForInvites: z.boolean(),
});
export type GrantPolicy = z.infer<typeof GrantPolicy>;
export const grantPolicySchema = GrantPolicy;

const ACTION_FLAGS = ["canCreate", "canEditOwn", "canEditAll", "canDeleteOwn", "canDeleteAll", "canInvite"] as const;

/** The cross-field rules of a stored grant; every broken rule is reported. */
export function checkGrantRules(policy: GrantPolicy, ctx: IssueSink): boolean {
  let ok = true;
  const fail = (message: string, path: string) => {
    ctx.addIssue({ code: "custom", message, path: [path] });
    ok = false;
  };
  if (policy.canEditAll && !policy.canEditOwn) fail("canEditAll implies canEditOwn", "canEditOwn");
  if (policy.canDeleteAll && !policy.canDeleteOwn) fail("canDeleteAll implies canDeleteOwn", "canDeleteOwn");
  if (visibilityRank(policy.visibility) < 2) {
    for (const flag of ACTION_FLAGS) if (policy[flag]) fail(`${flag} requires visibility titles or full`, flag);
  }
  return ok;
}

export const Grant = z
  .object({
    id: GrantId,
    tenantId: UserId,
    delegationId: DelegationId,
    calendarId: CalendarId.nullable(),
    preset: Preset,
    ...GrantPolicy.shape,
    version: z.int().min(1),
    createdAt: Instant,
    updatedAt: Instant,
  })
  .superRefine((g, ctx) => {
    checkGrantRules(g, ctx);
  });
export type Grant = z.infer<typeof Grant>;

export const EditScope = z.enum(["none", "own", "all"]);
export type EditScope = z.infer<typeof EditScope>;

export const CalendarAccess = z.object({
  role: z.enum(["owner", "delegate"]),
  visibility: AccessVisibility,
  canCreate: z.boolean(),
  edit: EditScope,
  delete: EditScope,
  canInvite: z.boolean(),
  mode: GrantMode.nullable(),
  grantId: GrantId.nullable(),
  preset: Preset.nullable(),
});
export type CalendarAccess = z.infer<typeof CalendarAccess>;

export const Suspension = z.object({ reason: z.enum(["owner", "account_deletion"]) });
export type Suspension = z.infer<typeof Suspension>;

export const DelegationView = z.object({
  delegation: Delegation,
  owner: PersonRef,
  delegate: PersonRef.nullable(),
  grants: z.array(Grant),
  suspension: Suspension.nullable(),
});
export type DelegationView = z.infer<typeof DelegationView>;

// ---- refusals ---------------------------------------------------------------

export const DenyReason = z.enum([
  "no_grant",
  "hidden",
  "not_own",
  "no_create",
  "no_edit",
  "no_delete",
  "no_invite",
  "expired",
  "suspended",
  "owner_only",
]);
export type DenyReason = z.infer<typeof DenyReason>;

export const AccessDecision = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("allow") }),
  z.object({ kind: z.literal("requires_approval") }),
  z.object({ kind: z.literal("deny"), reason: DenyReason }),
]);
export type AccessDecision = z.infer<typeof AccessDecision>;

export const ALLOW: Readonly<{ kind: "allow" }> = Object.freeze({ kind: "allow" });
export const REQUIRES_APPROVAL: Readonly<{ kind: "requires_approval" }> = Object.freeze({ kind: "requires_approval" });
const DENIALS = Object.freeze(
  Object.fromEntries(DenyReason.options.map((reason) => [reason, Object.freeze({ kind: "deny", reason })])),
) as Readonly<Record<DenyReason, Readonly<{ kind: "deny"; reason: DenyReason }>>>;

/** The one shared refusal value for a reason. */
export function deny(reason: DenyReason): Readonly<{ kind: "deny"; reason: DenyReason }> {
  return DENIALS[reason];
}

// ---- presets ----------------------------------------------------------------

export const accessPresets: readonly AccessPreset[] = Object.freeze(["viewer", "scheduler", "assistant", "manager"]);

export const presetModes: Readonly<Record<AccessPreset, readonly GrantMode[]>> = Object.freeze({
  viewer: Object.freeze<GrantMode[]>(["direct"]),
  scheduler: Object.freeze<GrantMode[]>(["direct", "propose"]),
  assistant: Object.freeze<GrantMode[]>(["direct", "propose"]),
  manager: Object.freeze<GrantMode[]>(["direct"]),
});

type ActionFlags = Pick<GrantPolicy, (typeof ACTION_FLAGS)[number]>;
const PRESET_ACTIONS: Readonly<Record<AccessPreset, ActionFlags>> = {
  viewer: { canCreate: false, canEditOwn: false, canEditAll: false, canDeleteOwn: false, canDeleteAll: false, canInvite: false },
  scheduler: { canCreate: true, canEditOwn: true, canEditAll: false, canDeleteOwn: true, canDeleteAll: false, canInvite: false },
  assistant: { canCreate: true, canEditOwn: true, canEditAll: true, canDeleteOwn: true, canDeleteAll: false, canInvite: true },
  manager: { canCreate: true, canEditOwn: true, canEditAll: true, canDeleteOwn: true, canDeleteAll: true, canInvite: true },
};

/** A fresh copy of a preset's policy in the given mode (default `direct`). */
export function presetPolicy(preset: AccessPreset, mode: GrantMode = "direct"): GrantPolicy {
  const modes = presetModes[preset];
  if (!modes || !modes.includes(mode)) {
    throw new RangeError(`preset "${preset}" does not allow mode "${mode}"`);
  }
  return {
    visibility: "full",
    hidePrivate: false,
    hideKeywords: [],
    hideCategories: [],
    ...PRESET_ACTIONS[preset],
    mode,
    requiresApprovalForInvites: false,
  };
}

const COMPARED = [
  "visibility",
  "hidePrivate",
  ...ACTION_FLAGS,
  "requiresApprovalForInvites",
] as const satisfies readonly (keyof GrantPolicy)[];

/** The named preset a policy equals, or `custom`. */
export function detectPreset(policy: GrantPolicy): Preset {
  if (policy.hideKeywords.length > 0 || policy.hideCategories.length > 0) return "custom";
  for (const preset of accessPresets) {
    const model = presetPolicy(preset);
    if (COMPARED.every((key) => model[key] === policy[key]) && presetModes[preset].includes(policy.mode)) {
      return preset;
    }
  }
  return "custom";
}

/** Invitation links are valid for 14 days of elapsed time. */
export function inviteExpiresAt(invitedAt: string): string {
  return addDuration(invitedAt, { days: 14 });
}

// ---- filters and redaction ---------------------------------------------------

/** NFKC, then lower case; filter entries are also trimmed. */
export function normalizeFilterText(text: string): string {
  return text.normalize("NFKC").toLowerCase();
}

export interface CompiledFilter {
  readonly hidePrivate: boolean;
  readonly keywords: readonly string[];
  readonly categories: ReadonlySet<string>;
}

/** The shared filter that hides nothing. */
export const EMPTY_FILTER: CompiledFilter = Object.freeze({
  hidePrivate: false,
  keywords: Object.freeze([]) as readonly string[],
  categories: new Set<string>() as ReadonlySet<string>,
});

/** The filter fields as a grant may carry them; a missing `hidePrivate` counts as on. */
export interface FilterPolicy {
  hidePrivate?: boolean | null | undefined;
  hideKeywords?: readonly string[] | null | undefined;
  hideCategories?: readonly string[] | null | undefined;
}

export function compileGrantFilter(policy: FilterPolicy): CompiledFilter {
  const hidePrivate = policy.hidePrivate !== false;
  const keywords = [
    ...new Set((policy.hideKeywords ?? []).map((k) => normalizeFilterText(k).trim()).filter((k) => k !== "")),
  ];
  const categories = new Set(
    (policy.hideCategories ?? []).map((c) => normalizeFilterText(c).trim()).filter((c) => c !== ""),
  );
  if (!hidePrivate && keywords.length === 0 && categories.size === 0) return EMPTY_FILTER;
  return Object.freeze({ hidePrivate, keywords: Object.freeze(keywords), categories });
}

const compiled = new WeakMap<object, CompiledFilter>();

function filterOf(grant: FilterPolicy & object): CompiledFilter {
  let filter = compiled.get(grant);
  if (!filter) {
    filter = compileGrantFilter(grant);
    compiled.set(grant, filter);
  }
  return filter;
}

export interface FilterableEvent {
  visibility: string;
  title: string;
  description: string | null;
  location: string | null;
  categories: readonly string[];
}

export function isHiddenByFilter(event: FilterableEvent, filter: CompiledFilter): boolean {
  if (filter.hidePrivate && event.visibility !== "default" && event.visibility !== "public") return true;
  if (filter.keywords.length > 0) {
    const texts = [event.title, event.description, event.location]
      .filter((t): t is string => typeof t === "string")
      .map(normalizeFilterText);
    if (filter.keywords.some((k) => texts.some((t) => t.includes(k)))) return true;
  }
  if (filter.categories.size > 0) {
    if (event.categories.some((c) => filter.categories.has(normalizeFilterText(c).trim()))) return true;
  }
  return false;
}

export const FullRedactedEvent = z.object({
  redaction: z.literal("full"),
  id: EventId,
  calendarId: CalendarId,
  kind: EventKind,
  masterId: EventId.nullable(),
  rrule: Rrule.nullable(),
  etag: Etag.nullable(),
  title: z.string(),
  description: z.string().nullable(),
  location: z.string().nullable(),
  start: EventTime,
  end: EventTime,
  status: EventStatus,
  visibility: EventVisibility,
  transparency: Transparency,
  categories: z.array(z.string()),
  organizer: Organizer.nullable(),
  attendees: z.array(Attendee),
  conferenceUrl: z.url().nullable(),
});
export const TitlesRedactedEvent = z.object({
  redaction: z.literal("titles"),
  id: EventId,
  calendarId: CalendarId,
  kind: EventKind,
  masterId: EventId.nullable(),
  rrule: Rrule.nullable(),
  etag: Etag.nullable(),
  title: z.string(),
  start: EventTime,
  end: EventTime,
  status: EventStatus,
  transparency: Transparency,
  categories: z.array(z.string()),
});
export const BusyRedactedEvent = z.object({
  redaction: z.literal("busy"),
  id: EventId,
  calendarId: CalendarId,
  start: EventTime,
  end: EventTime,
  status: EventStatus,
  transparency: Transparency,
});
export const RedactedEvent = z.discriminatedUnion("redaction", [FullRedactedEvent, TitlesRedactedEvent, BusyRedactedEvent]);
export type RedactedEvent = z.infer<typeof RedactedEvent>;

/** The grant fields redaction reads. */
export type RedactionGrant = FilterPolicy & { tenantId: string; visibility: string };

const copyTime = (t: EventTime): EventTime => ({ ...t });

/** What a viewer may see of a stored event, or null when it is hidden from them. */
export function redactEventView(
  event: StoredEvent,
  grant: RedactionGrant | null | undefined,
  viewerId: string,
): RedactedEvent | null {
  let level: "full" | "titles" | "busy";
  if (viewerId === event.tenantId) {
    level = "full";
  } else {
    if (!grant || grant.tenantId !== event.tenantId) return null;
    const rank = visibilityRank(grant.visibility);
    if (rank === 0) return null;
    if (rank === 1 || isHiddenByFilter(event, filterOf(grant))) level = "busy";
    else level = rank === 2 ? "titles" : "full";
  }
  const common = {
    id: event.id,
    calendarId: event.calendarId,
    start: copyTime(event.start),
    end: copyTime(event.end),
    status: event.status,
    transparency: event.transparency,
  };
  if (level === "busy") return { redaction: "busy", ...common };
  const titled = {
    ...common,
    kind: event.kind,
    masterId: event.masterId,
    rrule: event.rrule,
    etag: event.providerIds.etag,
    title: event.title,
    categories: [...event.categories],
  };
  if (level === "titles") return { redaction: "titles", ...titled };
  return {
    redaction: "full",
    ...titled,
    description: event.description,
    location: event.location,
    visibility: event.visibility,
    organizer: event.organizer ? { ...event.organizer } : null,
    attendees: event.attendees.map((a) => ({ ...a })),
    conferenceUrl: event.conferenceUrl,
  };
}

// ---- operation inputs -----------------------------------------------------------

export const InviteInput = z.object({
  email: Email,
  label: z.string().max(100).optional(),
  preset: AccessPreset,
  mode: GrantMode.optional(),
  expiresAt: Instant.optional(),
  calendarIds: z.array(CalendarId).optional(),
});
export type InviteInput = z.infer<typeof InviteInput>;

/** Accepting or declining an invitation. */
export const InvitationTokenInput = z.object({ token: z.string().min(1).max(512) });
export type InvitationTokenInput = z.infer<typeof InvitationTokenInput>;

/** Resend, suspend, resume, revoke and leave. */
export const DelegationIdInput = z.object({ delegationId: DelegationId });
export type DelegationIdInput = z.infer<typeof DelegationIdInput>;

export const DelegationUpdateInput = z.object({
  delegationId: DelegationId,
  label: z.string().max(100).nullable().optional(),
  expiresAt: Instant.nullable().optional(),
});
export type DelegationUpdateInput = z.infer<typeof DelegationUpdateInput>;

export const DelegationList = z.object({ asOwner: z.array(DelegationView), asDelegate: z.array(DelegationView) });
export type DelegationList = z.infer<typeof DelegationList>;

export const GrantUpsert = z.object({
  calendarId: CalendarId.nullable(),
  policy: GrantPolicy,
  expectedVersion: z.int().min(0),
});
export type GrantUpsert = z.infer<typeof GrantUpsert>;

export const GrantRemoval = z.object({ grantId: GrantId, expectedVersion: z.int().min(1) });
export type GrantRemoval = z.infer<typeof GrantRemoval>;

export const GrantUpsertManyInput = z
  .object({
    delegationId: DelegationId,
    upserts: z.array(GrantUpsert).max(200),
    removals: z.array(GrantRemoval).max(200),
    notifyDelegate: z.boolean().optional(),
  })
  .superRefine((input, ctx) => {
    const calendars = input.upserts.map((u) => u.calendarId ?? "default");
    if (new Set(calendars).size !== calendars.length) {
      ctx.addIssue({ code: "custom", message: "one row per calendar", path: ["upserts"] });
    }
    const grants = input.removals.map((r) => r.grantId);
    if (new Set(grants).size !== grants.length) {
      ctx.addIssue({ code: "custom", message: "each grant removed once", path: ["removals"] });
    }
  });
export type GrantUpsertManyInput = z.infer<typeof GrantUpsertManyInput>;

export const GrantUpsertOneInput = z.object({
  delegationId: DelegationId,
  calendarId: CalendarId.nullable(),
  preset: Preset,
  policy: GrantPolicy,
  expectedVersion: z.int().min(1).optional(),
});
export type GrantUpsertOneInput = z.infer<typeof GrantUpsertOneInput>;

export const ApplyPresetInput = z.object({
  delegationId: DelegationId,
  preset: AccessPreset,
  mode: GrantMode.optional(),
  calendarIds: z.union([z.literal("all"), z.array(CalendarId).min(1)]),
});
export type ApplyPresetInput = z.infer<typeof ApplyPresetInput>;

export const GrantRemoveInput = z.object({ grantId: GrantId });
export type GrantRemoveInput = z.infer<typeof GrantRemoveInput>;

export const GrantPreviewInput = z
  .object({ delegationId: DelegationId, from: Instant, to: Instant })
  .superRefine((r, ctx) => {
    checkQueryRange(r, ctx);
  });
export type GrantPreviewInput = z.infer<typeof GrantPreviewInput>;

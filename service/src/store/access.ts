import type { State } from "./state";
import type { Calendar, DenyReason, Delegation, Grant, GrantPolicy, Preset, StoredEvent } from "./types";

export const VISIBILITY_RANK = { none: 0, free_busy: 1, titles: 2, full: 3 } as const;

export const PRESET_POLICIES: Record<Exclude<Preset, "custom">, GrantPolicy> = {
  viewer: policy(false, false, false, false, false, false),
  scheduler: policy(true, true, false, true, false, false),
  assistant: policy(true, true, true, true, false, true),
  manager: policy(true, true, true, true, true, true),
};
export const PRESET_MODES: Record<Exclude<Preset, "custom">, ("direct" | "propose")[]> = {
  viewer: ["direct"], scheduler: ["direct", "propose"], assistant: ["direct", "propose"], manager: ["direct"],
};

function policy(canCreate: boolean, canEditOwn: boolean, canEditAll: boolean, canDeleteOwn: boolean,
  canDeleteAll: boolean, canInvite: boolean): GrantPolicy {
  return {
    visibility: "full", hidePrivate: false, hideKeywords: [], hideCategories: [], canCreate, canEditOwn,
    canEditAll, canDeleteOwn, canDeleteAll, canInvite, mode: "direct", requiresApprovalForInvites: false,
  };
}

export function presetPolicy(preset: Exclude<Preset, "custom">, mode?: "direct" | "propose"): GrantPolicy {
  const m = mode ?? "direct";
  if (!PRESET_MODES[preset].includes(m)) throw new RangeError(`preset "${preset}" does not allow mode "${m}"`);
  return { ...PRESET_POLICIES[preset], hideKeywords: [], hideCategories: [], mode: m };
}

export function detectPreset(p: GrantPolicy): Preset {
  if (p.hideKeywords.length > 0 || p.hideCategories.length > 0) return "custom";
  for (const id of ["viewer", "scheduler", "assistant", "manager"] as const) {
    const q = PRESET_POLICIES[id];
    if (q.visibility === p.visibility && q.hidePrivate === p.hidePrivate && q.canCreate === p.canCreate &&
      q.canEditOwn === p.canEditOwn && q.canEditAll === p.canEditAll && q.canDeleteOwn === p.canDeleteOwn &&
      q.canDeleteAll === p.canDeleteAll && q.canInvite === p.canInvite &&
      q.requiresApprovalForInvites === p.requiresApprovalForInvites && PRESET_MODES[id].includes(p.mode)) return id;
  }
  return "custom";
}

const norm = (t: string) => t.normalize("NFKC").toLowerCase();

export function hiddenByFilters(grant: GrantPolicy, e: Pick<StoredEvent, "visibility" | "title" | "description" | "location" | "categories">): boolean {
  if (grant.hidePrivate !== false && e.visibility !== "default" && e.visibility !== "public") return true;
  const keywords = grant.hideKeywords.map((k) => norm(k).trim()).filter(Boolean);
  const texts = [e.title, e.description ?? "", e.location ?? ""].map(norm);
  if (keywords.some((k) => texts.some((t) => t.includes(k)))) return true;
  const cats = new Set(grant.hideCategories.map((c) => norm(c).trim()).filter(Boolean));
  return e.categories.some((c) => cats.has(norm(c).trim()));
}

/** What one viewer may do on the calendars of one principal. */
export type PrincipalAccess =
  | { kind: "owner" }
  | { kind: "delegate"; delegation: Delegation }
  | { kind: "denied"; reason: DenyReason };

export function principalAccess(state: State, viewerId: string, principalId: string, nowMs: number): PrincipalAccess {
  if (viewerId === principalId) return { kind: "owner" };
  const delegations = [...state.delegations.values()].filter(
    (d) => d.tenantId === principalId && d.delegateUserId === viewerId && d.status !== "revoked" && d.status !== "invited");
  const active = delegations.find((d) => d.status === "active");
  if (!active) return { kind: "denied", reason: delegations.length > 0 ? "suspended" : "no_grant" };
  if (active.expiresAt !== null && Date.parse(active.expiresAt) <= nowMs) return { kind: "denied", reason: "expired" };
  return { kind: "delegate", delegation: active };
}

export function grantFor(state: State, delegationId: string, calendarId: string): Grant | null {
  let fallback: Grant | null = null;
  for (const g of state.grants.values()) {
    if (g.delegationId !== delegationId) continue;
    if (g.calendarId === calendarId) return g;
    if (g.calendarId === null) fallback = g;
  }
  return fallback;
}

export interface CalendarAccess {
  role: "owner" | "delegate"; visibility: "none" | "free_busy" | "titles" | "full"; canCreate: boolean;
  edit: "none" | "own" | "all"; delete: "none" | "own" | "all"; canInvite: boolean;
  mode: "direct" | "propose" | null; grantId: string | null; preset: Preset | null;
}

export function calendarAccess(access: PrincipalAccess, grant: Grant | null, calendar: Calendar): CalendarAccess | null {
  if (access.kind === "owner") {
    const w = calendar.capabilities.writable;
    return {
      role: "owner", visibility: "full", canCreate: w, edit: w ? "all" : "none", delete: w ? "all" : "none",
      canInvite: w && calendar.capabilities.canInvite, mode: null, grantId: null, preset: null,
    };
  }
  if (access.kind !== "delegate" || !grant || grant.visibility === "none") return null;
  return {
    role: "delegate", visibility: grant.visibility, canCreate: grant.canCreate,
    edit: grant.canEditAll ? "all" : grant.canEditOwn ? "own" : "none",
    delete: grant.canDeleteAll ? "all" : grant.canDeleteOwn ? "own" : "none",
    canInvite: grant.canInvite, mode: grant.mode, grantId: grant.id, preset: grant.preset,
  };
}

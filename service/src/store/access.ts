import type { State } from "./state";
import type { Calendar, DenyReason, Delegation, Grant, GrantPolicy, Preset, StoredEvent } from "./types";
import { compileGrantFilter, isHiddenByFilter, visibilityRank } from "@pellory/contract";

export { detectPreset, presetPolicy } from "@pellory/contract";

/** Whether a grant's filters reduce an event to busy time; the same rule the contract's redaction uses. */
export function hiddenByGrantFilter(grant: GrantPolicy, e: Pick<StoredEvent, "visibility" | "title" | "description" | "location" | "categories">): boolean {
  return isHiddenByFilter(e, compileGrantFilter(grant));
}

/** Free / busy and below show no more than busy time. */
export function showsOnlyBusy(visibility: string): boolean {
  return visibilityRank(visibility) <= 1;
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

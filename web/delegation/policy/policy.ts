// The grant policy as the owner edits it: capability flags, visibility words, normalisation,
// filter terms and the memory that lets a lowered row get its capabilities back.
import { grantPolicySchema, type Grant, type GrantPolicy } from "@pellory/contract";

export type Visibility = GrantPolicy["visibility"];
export type Level = "none" | "own" | "all";

export const capabilityFlags = ["canCreate", "canEditOwn", "canEditAll", "canDeleteOwn", "canDeleteAll", "canInvite"] as const;
export type CapabilityFlag = (typeof capabilityFlags)[number];

export const visibilityLevels: readonly { value: Visibility; label: string; description: string }[] = Object.freeze([
  { value: "none", label: "None", description: "The calendar is invisible to them" },
  { value: "free_busy", label: "Free / busy", description: "Busy blocks only, no titles" },
  { value: "titles", label: "Titles", description: "Titles and times; no details or guests" },
  { value: "full", label: "Full", description: "Everything, including details and guests" },
]);

export function visibilityLabel(visibility: Visibility): string {
  return visibilityLevels.find((v) => v.value === visibility)?.label ?? "None";
}

export const noAccessPolicy: Readonly<GrantPolicy> = Object.freeze({
  visibility: "none",
  hidePrivate: false,
  hideKeywords: [],
  hideCategories: [],
  canCreate: false,
  canEditOwn: false,
  canEditAll: false,
  canDeleteOwn: false,
  canDeleteAll: false,
  canInvite: false,
  mode: "direct",
  requiresApprovalForInvites: false,
});

/** A fresh, editable copy; the shared constants are frozen. */
export function copyPolicy(policy: GrantPolicy): GrantPolicy {
  return { ...policy, hideKeywords: [...policy.hideKeywords], hideCategories: [...policy.hideCategories] };
}

export function allowsChanges(visibility: Visibility): boolean {
  return visibility === "titles" || visibility === "full";
}

export function hasAnyCapability(policy: GrantPolicy): boolean {
  return capabilityFlags.some((flag) => policy[flag]);
}

export function hasFilters(policy: GrantPolicy): boolean {
  return policy.hidePrivate || policy.hideKeywords.length > 0 || policy.hideCategories.length > 0;
}

export function editLevel(policy: GrantPolicy): Level {
  return policy.canEditAll ? "all" : policy.canEditOwn ? "own" : "none";
}

export function deleteLevel(policy: GrantPolicy): Level {
  return policy.canDeleteAll ? "all" : policy.canDeleteOwn ? "own" : "none";
}

export function policyOf(grant: Grant): GrantPolicy {
  return {
    visibility: grant.visibility,
    hidePrivate: grant.hidePrivate,
    hideKeywords: [...grant.hideKeywords],
    hideCategories: [...grant.hideCategories],
    canCreate: grant.canCreate,
    canEditOwn: grant.canEditOwn,
    canEditAll: grant.canEditAll,
    canDeleteOwn: grant.canDeleteOwn,
    canDeleteAll: grant.canDeleteAll,
    canInvite: grant.canInvite,
    mode: grant.mode,
    requiresApprovalForInvites: grant.requiresApprovalForInvites,
  };
}

export const MAX_TERM_LENGTH = 100;
export const MAX_TERMS = 50;

/** Trimmed, cut to 100 characters, each once (ignoring case and width), at most 50. */
export function cleanFilterTerms(terms: readonly string[]): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const term of terms) {
    if (out.length >= MAX_TERMS) break;
    const cut = term.trim().slice(0, MAX_TERM_LENGTH);
    const key = cut.normalize("NFKC").toLowerCase();
    if (cut === "" || seen.has(key)) continue;
    seen.add(key);
    out.push(cut);
  }
  return out;
}

export function normalizePolicy(policy: GrantPolicy): GrantPolicy {
  const changes = allowsChanges(policy.visibility);
  const canInvite = changes && policy.canInvite;
  return {
    visibility: policy.visibility,
    hidePrivate: policy.hidePrivate,
    hideKeywords: cleanFilterTerms(policy.hideKeywords),
    hideCategories: cleanFilterTerms(policy.hideCategories),
    canCreate: changes && policy.canCreate,
    canEditOwn: changes && (policy.canEditOwn || policy.canEditAll),
    canEditAll: changes && policy.canEditAll,
    canDeleteOwn: changes && (policy.canDeleteOwn || policy.canDeleteAll),
    canDeleteAll: changes && policy.canDeleteAll,
    canInvite,
    mode: policy.mode,
    requiresApprovalForInvites: canInvite && policy.requiresApprovalForInvites,
  };
}

/** The capabilities a row keeps while its visibility is below Titles. */
export type CapabilityMemory = Pick<GrantPolicy, CapabilityFlag | "requiresApprovalForInvites">;

export function memoryOf(policy: GrantPolicy): CapabilityMemory {
  return {
    canCreate: policy.canCreate,
    canEditOwn: policy.canEditOwn,
    canEditAll: policy.canEditAll,
    canDeleteOwn: policy.canDeleteOwn,
    canDeleteAll: policy.canDeleteAll,
    canInvite: policy.canInvite,
    requiresApprovalForInvites: policy.requiresApprovalForInvites,
  };
}

export function setVisibility(policy: GrantPolicy, visibility: Visibility, memory: CapabilityMemory | null): GrantPolicy {
  const restore = memory !== null && !allowsChanges(policy.visibility) && allowsChanges(visibility);
  return normalizePolicy({ ...policy, ...(restore ? memory : {}), visibility });
}

export function setEditLevel(policy: GrantPolicy, level: Level): GrantPolicy {
  return normalizePolicy({ ...policy, canEditOwn: level !== "none", canEditAll: level === "all" });
}

export function setDeleteLevel(policy: GrantPolicy, level: Level): GrantPolicy {
  return normalizePolicy({ ...policy, canDeleteOwn: level !== "none", canDeleteAll: level === "all" });
}

function sameTerms(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((term, i) => term === b[i]);
}

export function policiesEqual(a: GrantPolicy, b: GrantPolicy): boolean {
  return (
    a.visibility === b.visibility &&
    a.hidePrivate === b.hidePrivate &&
    capabilityFlags.every((flag) => a[flag] === b[flag]) &&
    a.mode === b.mode &&
    a.requiresApprovalForInvites === b.requiresApprovalForInvites &&
    sameTerms(a.hideKeywords, b.hideKeywords) &&
    sameTerms(a.hideCategories, b.hideCategories)
  );
}

/** The first reason the service would refuse the policy, in the owner's words; null when it is sound. */
export function validatePolicy(policy: GrantPolicy): string | null {
  const parsed = grantPolicySchema.safeParse(policy);
  if (!parsed.success) return parsed.error.issues[0]?.message ?? "invalid permissions";
  if (policy.canEditAll && !policy.canEditOwn) return "Edit all needs edit own";
  if (policy.canDeleteAll && !policy.canDeleteOwn) return "Delete all needs delete own";
  if (hasAnyCapability(policy) && !allowsChanges(policy.visibility)) return "Changes need Titles or Full visibility";
  return null;
}

// Why a control of a matrix row is disabled, in words the owner can act on.
import type { GrantPolicy } from "@pellory/contract";
import { allowsChanges, hasAnyCapability } from "./policy";

export interface CalendarFacts {
  name: string;
  providerName: string;
  writable: boolean;
  canInvite: boolean;
}

export type ReasonField = "filters" | "create" | "edit" | "delete" | "invite" | "mode" | "inviteApproval";

export function disabledReason(field: ReasonField, policy: GrantPolicy, calendar: CalendarFacts | null): string | null {
  if (field === "filters") return policy.visibility === "none" ? "Nothing is shared, so there is nothing to filter." : null;
  if (policy.visibility === "none") return "Nothing is shared: changes need Titles or Full visibility.";
  if (policy.visibility === "free_busy") return "Free / busy only: changes need Titles or Full visibility.";
  if (calendar && !calendar.writable && field !== "mode") {
    return `${calendar.name} is read-only at ${calendar.providerName}, so nobody can change it here.`;
  }
  if (field === "invite" && calendar && !calendar.canInvite) {
    return `${calendar.providerName} can't send invitations from ${calendar.name}.`;
  }
  if (field === "mode" && !hasAnyCapability(policy)) return "They can’t change anything here, so there is nothing to approve.";
  if (field === "inviteApproval") {
    if (!policy.canInvite) return "Only matters when they can invite guests.";
    if (policy.mode === "propose") return "Every change already needs your approval.";
  }
  return null;
}

export function createDisabledReason(policy: GrantPolicy, calendar: CalendarFacts | null): string | null {
  if (!allowsChanges(policy.visibility) || (calendar !== null && !calendar.writable)) {
    return disabledReason("create", policy, calendar);
  }
  return null;
}

// What a suspension means, in words, on each side of a delegation.
import type { DelegationView } from "@pellory/contract";
import { delegateName } from "../people/people";

export type SuspensionReason = "owner" | "account_deletion" | "unknown";

/** None unless suspended; `unknown` when the service sent no reason. */
export function suspensionOf(view: DelegationView): SuspensionReason | null {
  if (view.delegation.status !== "suspended") return null;
  return view.suspension?.reason ?? "unknown";
}

export function isOwnerSuspension(reason: SuspensionReason | null): boolean {
  return reason === "unknown" || reason === "owner";
}

export function suspensionSummary(view: DelegationView): string | null {
  const reason = suspensionOf(view);
  const owner = view.owner.displayName;
  if (reason === null) return null;
  if (reason === "owner") return `suspended by ${owner}`;
  if (reason === "account_deletion") return `suspended: ${owner} is deleting their account`;
  return "suspended";
}

function shortDate(instant: string, timeZone: string, locale: string): string {
  return new Intl.DateTimeFormat(locale, { month: "short", day: "numeric", timeZone }).format(new Date(instant));
}

export function suspensionOwnerText(view: DelegationView, timeZone: string, locale: string): string | null {
  const reason = suspensionOf(view);
  const delegate = delegateName(view);
  if (reason === null) return null;
  if (reason === "owner") {
    const on = view.delegation.suspendedAt ? ` on ${shortDate(view.delegation.suspendedAt, timeZone, locale)}` : "";
    return `You suspended ${delegate}’s access${on}. It comes back as it was when you resume it.`;
  }
  if (reason === "account_deletion") return `${delegate} asked to delete their Pellory account. Their access comes back as it was if they sign in again before the deletion.`;
  return `${delegate} can’t see or change your calendars until it’s resumed.`;
}

/** The delegate's side; a delegation that is not suspended reads as the unknown reason. */
export function suspensionDelegateText(view: DelegationView): string {
  const owner = view.owner.displayName;
  const reason = suspensionOf(view) ?? "unknown";
  if (reason === "owner") return `${owner} suspended your access, so you can’t see or change their calendars for now. Nothing was deleted: it comes back as it was when ${owner} resumes it.`;
  if (reason === "account_deletion") return `${owner} asked to delete their Pellory account, so your access is suspended. If ${owner} signs in again before the deletion, it comes back as it was; otherwise it ends when the account is deleted.`;
  return `Your access is suspended, so you can’t see or change ${owner}’s calendars for now. Nothing was deleted: it comes back as it was when ${owner} resumes it.`;
}

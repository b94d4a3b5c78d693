import type { DelegationView } from "@pellory/contract";
import type { ToastContent } from "../../design/toast";
import { suspensionOf } from "../invitations/suspension";

const showingOwn = "Showing your own calendars.";

/** The toast when a link names an owner whose calendars the user can no longer see. */
export function lostPrincipalNotice(ownerId: string, delegations: readonly DelegationView[]): ToastContent {
  const suspended = delegations.find((v) => (v.owner.userId ?? v.delegation.tenantId) === ownerId && v.delegation.status === "suspended");
  if (!suspended) return { title: "Those calendars aren't shared with you anymore", description: showingOwn };
  const owner = suspended.owner.displayName;
  const reason = suspensionOf(suspended);
  if (reason === "owner") return { title: `${owner} suspended your access`, description: showingOwn };
  if (reason === "account_deletion") return { title: `${owner} is deleting their Pellory account`, description: `Your access is suspended. ${showingOwn}` };
  return { title: `Your access to ${owner}’s calendars is suspended`, description: showingOwn };
}

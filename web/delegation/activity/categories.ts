// The groups of log actions that the "What" filter and the describer use.
import type { AuditAction } from "@pellory/contract";
import { accessActions } from "./describeAccess";

export type AuditCategory = "events" | "proposals" | "access" | "accounts";

export const auditCategories: Record<AuditCategory, readonly AuditAction[]> = {
  events: ["event.create", "event.update", "event.move", "event.delete", "event.restore"],
  proposals: ["proposal.create", "proposal.approve", "proposal.reject", "proposal.withdraw", "proposal.expire", "proposal.apply", "proposal.apply_failed"],
  access: accessActions,
  accounts: ["connection.connect", "connection.reauth", "connection.pause", "connection.resume", "connection.disconnect", "calendar.update",
    "agent.register", "agent.revoke", "account.export", "account.delete"],
};

/** An action's category; anything unlisted counts as an account matter. */
export function categoryOf(action: string): AuditCategory {
  for (const [category, actions] of Object.entries(auditCategories) as [AuditCategory, readonly string[]][]) {
    if (actions.includes(action)) return category;
  }
  return "accounts";
}

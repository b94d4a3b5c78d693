import { z } from "zod";
import { ContentHash, JsonValue, PageInput } from "./common";
import { AuditEventId, CommandId, DelegationId, ProposalId, UserId } from "./ids";
import { Instant } from "./time";

export const ActorType = z.enum(["user", "agent", "system", "provider"]);
export type ActorType = z.infer<typeof ActorType>;

export const AuditAction = z.enum([
  "event.create",
  "event.update",
  "event.move",
  "event.delete",
  "event.restore",
  "proposal.create",
  "proposal.approve",
  "proposal.reject",
  "proposal.withdraw",
  "proposal.expire",
  "proposal.apply",
  "proposal.apply_failed",
  "delegation.invite",
  "delegation.accept",
  "delegation.suspend",
  "delegation.resume",
  "delegation.revoke",
  "delegation.expire",
  "grant.create",
  "grant.update",
  "grant.delete",
  "connection.connect",
  "connection.reauth",
  "connection.pause",
  "connection.resume",
  "connection.disconnect",
  "calendar.update",
  "agent.register",
  "agent.revoke",
  "account.export",
  "account.delete",
  "delegation.relabel",
  "delegation.set_expiry",
  "delegation.leave",
]);
export type AuditAction = z.infer<typeof AuditAction>;

export const AuditTargetType = z.enum(["event", "proposal", "delegation", "grant", "connection", "calendar", "agent", "user", "command"]);
export type AuditTargetType = z.infer<typeof AuditTargetType>;

export const AuditTarget = z.object({ type: AuditTargetType, id: z.string().min(1).max(1024) });
export type AuditTarget = z.infer<typeof AuditTarget>;

export const AuditEvent = z.object({
  id: AuditEventId,
  tenantId: UserId,
  seq: z.int().min(0),
  at: Instant,
  actorType: ActorType,
  actorId: z.string().max(1024).nullable(),
  delegationId: DelegationId.nullable(),
  action: AuditAction,
  target: AuditTarget,
  before: JsonValue.nullable(),
  after: JsonValue.nullable(),
  commandId: CommandId.nullable(),
  proposalId: ProposalId.nullable(),
  undoOfAuditEventId: AuditEventId.nullable(),
  ip: z.string().max(45).nullable(),
  userAgent: z.string().max(512).nullable(),
  prevHash: ContentHash.nullable(),
  hash: ContentHash,
});
export type AuditEvent = z.infer<typeof AuditEvent>;

const UNDOABLE: ReadonlySet<string> = new Set(["event.update", "event.move", "event.delete"]);

/** Only event changes, moves and deletions can be undone. */
export function isUndoableAction(action: string): boolean {
  return UNDOABLE.has(action);
}

export const AuditListInput = z.object({
  principalId: UserId,
  targetType: AuditTargetType.optional(),
  targetId: z.string().max(1024).optional(),
  actorId: z.string().max(1024).optional(),
  delegationId: DelegationId.optional(),
  actions: z.array(AuditAction).optional(),
  from: Instant.optional(),
  to: Instant.optional(),
  ...PageInput.shape,
});
export type AuditListInput = z.infer<typeof AuditListInput>;

export const AuditExportFormat = z.enum(["csv", "json"]);
export type AuditExportFormat = z.infer<typeof AuditExportFormat>;

export const AuditExportInput = z.object({ principalId: UserId, from: Instant, to: Instant, format: AuditExportFormat });
export type AuditExportInput = z.infer<typeof AuditExportInput>;

/** `url` is any absolute URL; offer it only through `safeLinkUrl`. */
export const ExportLink = z.object({ url: z.url(), expiresAt: Instant });
export type ExportLink = z.infer<typeof ExportLink>;

export const AuditGetInput = z.object({ auditEventId: AuditEventId });
export type AuditGetInput = z.infer<typeof AuditGetInput>;

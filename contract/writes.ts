import { z } from "zod";
import { Etag, RecurrenceScope } from "./common";
import { EventDraft, EventMove, EventPatch, EventTime, StoredEvent, type IssueSink } from "./events";
import {
  AuditEventId,
  CalendarId,
  ClientRequestId,
  CommandAttemptId,
  CommandId,
  ConnectionId,
  DelegationId,
  EventId,
  IdempotencyKey,
  InstanceId,
  ProposalId,
  UserId,
} from "./ids";
import { Instant } from "./time";

export const WriteOp = z.enum(["create", "update", "delete", "move"]);
export type WriteOp = z.infer<typeof WriteOp>;

const targeted = {
  scope: RecurrenceScope,
  targetEventId: EventId,
  targetInstanceId: InstanceId.nullable(),
};

/** The per-operation fields shared by write commands and proposals. */
export const commandFieldShapes = {
  create: {
    op: z.literal("create"),
    scope: z.literal("series"),
    targetEventId: z.null(),
    targetInstanceId: z.null(),
    payload: EventDraft,
  },
  update: { op: z.literal("update"), ...targeted, payload: EventPatch },
  delete: { op: z.literal("delete"), ...targeted, payload: z.null() },
  move: { op: z.literal("move"), ...targeted, payload: EventMove },
} as const;

/** A change of one occurrence, or of it and the following ones, must name that occurrence. */
export function checkCommandTarget(
  fields: { op: string; scope: string; targetInstanceId: string | null },
  ctx: IssueSink,
): boolean {
  if (fields.op !== "create" && fields.scope !== "series" && fields.targetInstanceId === null) {
    ctx.addIssue({
      code: "custom",
      message: `scope "${fields.scope}" requires targetInstanceId`,
      path: ["targetInstanceId"],
    });
    return false;
  }
  return true;
}

/** A record made of `base` plus the command fields of its `op`, with the target rule. */
export function withCommandFields<S extends z.core.$ZodLooseShape>(base: S) {
  return z
    .discriminatedUnion("op", [
      z.object({ ...base, ...commandFieldShapes.create }),
      z.object({ ...base, ...commandFieldShapes.update }),
      z.object({ ...base, ...commandFieldShapes.delete }),
      z.object({ ...base, ...commandFieldShapes.move }),
    ])
    .superRefine((value, ctx) => {
      checkCommandTarget(value as { op: string; scope: string; targetInstanceId: string | null }, ctx);
    });
}

export const EventCommandFields = withCommandFields({});
export type EventCommandFields = z.infer<typeof EventCommandFields>;

export const CommandState = z.enum(["queued", "leased", "applied", "failed", "conflict", "cancelled"]);
export type CommandState = z.infer<typeof CommandState>;

/** "server", or "agent:" and the UUID of the local connector that executes it. */
export const Executor = z.union([z.literal("server"), z.templateLiteral(["agent:", z.uuid()])]);
export type Executor = z.infer<typeof Executor>;

export const ProviderErrorKind = z.enum([
  "auth_expired",
  "rate_limited",
  "conflict",
  "not_found",
  "gone_resync",
  "provider",
  "invalid_request",
  "forbidden",
]);
export type ProviderErrorKind = z.infer<typeof ProviderErrorKind>;

export const CommandError = z.object({
  kind: ProviderErrorKind,
  message: z.string().max(2000),
  at: Instant,
  status: z.int().min(100).max(599).nullable(),
  retryAfter: Instant.nullable(),
  remoteEtag: Etag.nullable(),
});
export type CommandError = z.infer<typeof CommandError>;

export const WriteReceipt = z.object({
  providerEventId: z.string().min(1).max(1024),
  etag: Etag.nullable(),
  iCalUid: z.string().max(1024).nullable(),
  splitMasterProviderEventId: z.string().max(1024).nullable(),
});
export type WriteReceipt = z.infer<typeof WriteReceipt>;

export const CommandActor = z.object({
  userId: UserId,
  delegationId: DelegationId.nullable(),
  proposalId: ProposalId.nullable(),
});
export type CommandActor = z.infer<typeof CommandActor>;

export const WriteCommand = withCommandFields({
  id: CommandId,
  tenantId: UserId,
  connectionId: ConnectionId,
  calendarId: CalendarId,
  idempotencyKey: IdempotencyKey,
  executor: Executor,
  actor: CommandActor,
  baseEtag: Etag.nullable(),
  state: CommandState,
  attempts: z.int().min(0),
  leaseUntil: Instant.nullable(),
  nextAttemptAt: Instant.nullable(),
  beforeImage: StoredEvent.nullable(),
  result: WriteReceipt.nullable(),
  lastError: CommandError.nullable(),
  appliedAt: Instant.nullable(),
  createdAt: Instant,
  updatedAt: Instant,
});
export type WriteCommand = z.infer<typeof WriteCommand>;

export const AttemptOutcome = z.enum(["applied", "retry", "failed", "conflict", "lease_expired"]);
export type AttemptOutcome = z.infer<typeof AttemptOutcome>;

export const CommandAttempt = z.object({
  id: CommandAttemptId,
  commandId: CommandId,
  attempt: z.int().min(1),
  executor: Executor,
  startedAt: Instant,
  finishedAt: Instant.nullable(),
  outcome: AttemptOutcome.nullable(),
  error: CommandError.nullable(),
});
export type CommandAttempt = z.infer<typeof CommandAttempt>;

// ---- write inputs and results ----------------------------------------------

const writeTargetShape = {
  principalId: UserId,
  clientRequestId: ClientRequestId,
  eventId: EventId,
  instanceId: InstanceId.nullable(),
  scope: RecurrenceScope,
  baseEtag: Etag.nullable(),
};

export function checkWriteTarget(target: { scope: string; instanceId: string | null }, ctx: IssueSink): boolean {
  if (target.scope !== "series" && target.instanceId === null) {
    ctx.addIssue({ code: "custom", message: "instanceId required for this scope", path: ["instanceId"] });
    return false;
  }
  return true;
}

const targetRule = (t: { scope: string; instanceId: string | null }, ctx: IssueSink) => {
  checkWriteTarget(t, ctx);
};

/** Also the delete input. */
export const WriteTarget = z.object(writeTargetShape).superRefine(targetRule);
export type WriteTarget = z.infer<typeof WriteTarget>;

export const WriteCreateInput = z.object({
  principalId: UserId,
  clientRequestId: ClientRequestId,
  calendarId: CalendarId,
  draft: EventDraft,
});
export type WriteCreateInput = z.infer<typeof WriteCreateInput>;

export const WriteUpdateInput = z.object({ ...writeTargetShape, patch: EventPatch }).superRefine(targetRule);
export type WriteUpdateInput = z.infer<typeof WriteUpdateInput>;

export const WriteDeleteInput = WriteTarget;
export type WriteDeleteInput = z.infer<typeof WriteDeleteInput>;

/** Moves and resizes; the service, not the contract, judges the new span. */
export const WriteMoveInput = z
  .object({ ...writeTargetShape, start: EventTime, end: EventTime })
  .superRefine(targetRule);
export type WriteMoveInput = z.infer<typeof WriteMoveInput>;

export const WriteUndoInput = z.object({
  principalId: UserId,
  auditEventId: AuditEventId,
  clientRequestId: ClientRequestId,
});
export type WriteUndoInput = z.infer<typeof WriteUndoInput>;

export const QueuedReason = z.enum(["outbox", "agent_offline"]);
export type QueuedReason = z.infer<typeof QueuedReason>;

export const WriteResult = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("applied"), id: CommandId, eventId: EventId }),
  z.object({ kind: z.literal("queued"), id: CommandId, eventId: EventId.nullable(), reason: QueuedReason }),
  z.object({ kind: z.literal("proposal"), id: ProposalId }),
  z.object({ kind: z.literal("conflict"), id: CommandId.nullable(), eventId: EventId, remoteEtag: Etag.nullable() }),
]);
export type WriteResult = z.infer<typeof WriteResult>;
export type WriteResultKind = WriteResult["kind"];

export const ConflictResolution = z.enum(["apply_anyway", "discard"]);
export type ConflictResolution = z.infer<typeof ConflictResolution>;

export const CommandLookupInput = z.object({ commandId: CommandId });
export type CommandLookupInput = z.infer<typeof CommandLookupInput>;

export const ConflictResolveInput = z.object({ commandId: CommandId, resolution: ConflictResolution });
export type ConflictResolveInput = z.infer<typeof ConflictResolveInput>;

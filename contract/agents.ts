import { z } from "zod";
import { ColorHex, ContentHash, InstantRange, RecurrenceScope } from "./common";
import { EventDraft, EventFields, EventMove, EventPatch, EventTime, Rrule } from "./events";
import { AgentId, CalendarId, CommandId, ConnectionId, IdempotencyKey, UserId, Uuid } from "./ids";
import { Instant } from "./time";
import { CommandState } from "./writes";

// Records only the service and its local calendar connectors exchange.

export const AgentPlatform = z.enum(["macos", "ios", "windows"]);
export type AgentPlatform = z.infer<typeof AgentPlatform>;
export const AgentStatus = z.enum(["online", "offline", "revoked"]);
export type AgentStatus = z.infer<typeof AgentStatus>;

export const AgentCapabilities = z.object({
  canInvite: z.boolean(),
  recurrenceScopes: z.array(RecurrenceScope),
  changeNotifications: z.boolean(),
  maxLease: z.int().min(1).max(20),
});
export type AgentCapabilities = z.infer<typeof AgentCapabilities>;

const EkId = z.string().min(1).max(256);

export const AgentCalendar = z.object({
  id: EkId,
  title: z.string().max(200),
  sourceType: z.enum(["local", "exchange", "caldav", "mobileme", "subscribed", "birthdays", "other"]),
  sourceTitle: z.string().max(200).nullable(),
  allowsModify: z.boolean(),
  color: ColorHex.nullable(),
});
export type AgentCalendar = z.infer<typeof AgentCalendar>;

const AgentName = z.string().min(1).max(100);
const AgentVersion = z.string().min(1).max(50);

export const Agent = z.object({
  id: AgentId,
  tenantId: UserId,
  connectionId: ConnectionId,
  name: AgentName,
  platform: AgentPlatform,
  version: AgentVersion,
  capabilities: AgentCapabilities,
  status: AgentStatus,
  lastSeenAt: Instant.nullable(),
  clockSkewMs: z.int().nullable(),
  revokedAt: Instant.nullable(),
  createdAt: Instant,
  updatedAt: Instant,
});
export type Agent = z.infer<typeof Agent>;

export const AgentRegistration = z.object({
  name: AgentName,
  platform: AgentPlatform,
  version: AgentVersion,
  capabilities: AgentCapabilities,
  connectionId: ConnectionId.optional(),
});
export type AgentRegistration = z.infer<typeof AgentRegistration>;

export const agentProtocolDefaults = Object.freeze({
  heartbeatIntervalSeconds: 60,
  offlineAfterSeconds: 180,
  leaseSeconds: 120,
  maxLease: 20,
  maxWaitSeconds: 25,
  changesMaxBatch: 500,
  offlineNotifyAfterSeconds: 86_400,
});

const d = agentProtocolDefaults;
export const AgentProtocol = z.object({
  heartbeatIntervalSeconds: z.int().min(1).default(d.heartbeatIntervalSeconds),
  offlineAfterSeconds: z.int().min(1).default(d.offlineAfterSeconds),
  leaseSeconds: z.int().min(1).default(d.leaseSeconds),
  maxLease: z.int().min(1).max(20).default(d.maxLease),
  maxWaitSeconds: z.int().min(0).max(25).default(d.maxWaitSeconds),
  changesMaxBatch: z.int().min(1).default(d.changesMaxBatch),
  offlineNotifyAfterSeconds: z.int().min(1).default(d.offlineNotifyAfterSeconds),
});
export type AgentProtocol = z.infer<typeof AgentProtocol>;

export const AgentRegistered = z.object({
  agent: Agent,
  token: z.string().min(43).max(128),
  connectionId: ConnectionId,
  protocol: AgentProtocol,
});
export type AgentRegistered = z.infer<typeof AgentRegistered>;

export const AgentHeartbeat = z.object({
  version: AgentVersion,
  capabilities: AgentCapabilities,
  calendars: z.array(AgentCalendar),
  sentAt: Instant,
  pendingAcks: z.int().min(0),
});
export type AgentHeartbeat = z.infer<typeof AgentHeartbeat>;

export const AgentCalendarBinding = z.object({ ekCalendarId: EkId, calendarId: CalendarId, syncEnabled: z.boolean() });
export type AgentCalendarBinding = z.infer<typeof AgentCalendarBinding>;

export const AgentHeartbeatReply = z.object({
  serverTime: Instant,
  status: AgentStatus,
  clockSkewMs: z.int(),
  window: InstantRange,
  calendars: z.array(AgentCalendarBinding),
  requestSnapshot: z.boolean(),
});
export type AgentHeartbeatReply = z.infer<typeof AgentHeartbeatReply>;

/** `wait` may arrive as numeric query text. */
export const AgentLeaseRequest = z.object({
  wait: z.preprocess(
    (v) => (typeof v === "string" && /^\d+$/.test(v) ? Number(v) : v),
    z.int().min(0).max(25).default(25),
  ),
});
export type AgentLeaseRequest = z.infer<typeof AgentLeaseRequest>;

export const EkTarget = z.object({ ekEventIdentifier: EkId, occurrenceDate: Instant.nullable() });
export type EkTarget = z.infer<typeof EkTarget>;

const leasedBase = {
  id: CommandId,
  idempotencyKey: IdempotencyKey,
  ekCalendarId: EkId,
  scope: RecurrenceScope,
  baseVersion: Instant.nullable(),
  leaseUntil: Instant,
};

export const AgentLeasedCommand = z.discriminatedUnion("op", [
  z.object({ ...leasedBase, op: z.literal("create"), target: z.null(), payload: EventDraft }),
  z.object({ ...leasedBase, op: z.literal("update"), target: EkTarget, payload: EventPatch }),
  z.object({ ...leasedBase, op: z.literal("delete"), target: EkTarget, payload: z.null() }),
  z.object({ ...leasedBase, op: z.literal("move"), target: EkTarget, payload: EventMove }),
]);
export type AgentLeasedCommand = z.infer<typeof AgentLeasedCommand>;

export const AgentLease = z.object({ commands: z.array(AgentLeasedCommand).max(20), serverTime: Instant });
export type AgentLease = z.infer<typeof AgentLease>;

export const EkEventSnapshot = z.object({
  ekEventIdentifier: EkId,
  ekExternalIdentifier: z.string().max(1024).nullable(),
  ekCalendarId: EkId,
  occurrenceDate: Instant.nullable(),
  isDetached: z.boolean(),
  rrule: Rrule.nullable(),
  exdates: z.array(EventTime),
  lastModifiedDate: Instant,
  contentHash: ContentHash,
  ...EventFields.shape,
});
export type EkEventSnapshot = z.infer<typeof EkEventSnapshot>;

export const AgentOutcome = z.discriminatedUnion("outcome", [
  z.object({
    outcome: z.literal("applied"),
    ek: z.object({
      ekEventIdentifier: EkId,
      ekExternalIdentifier: z.string().max(1024).nullable(),
      lastModifiedDate: Instant,
    }),
    splitEkEventIdentifier: z.string().max(256).nullable(),
  }),
  z.object({
    outcome: z.literal("failed"),
    error: z.object({ code: z.string().min(1).max(64), message: z.string().max(2000) }),
    retryable: z.boolean(),
  }),
  z.object({
    outcome: z.literal("conflict"),
    remote: z.object({ lastModifiedDate: Instant, snapshot: EkEventSnapshot.nullable() }),
  }),
]);
export type AgentOutcome = z.infer<typeof AgentOutcome>;

export const AgentOutcomeReply = z.object({ commandId: CommandId, state: CommandState, duplicate: z.boolean() });
export type AgentOutcomeReply = z.infer<typeof AgentOutcomeReply>;

export const AgentChanges = z.object({
  ekCalendarId: EkId,
  snapshotId: Uuid.nullable(),
  window: InstantRange,
  upserts: z.array(EkEventSnapshot).max(500),
  deletes: z.array(z.object({ ekEventIdentifier: EkId, occurrenceDate: Instant.nullable() })).max(500),
  complete: z.boolean(),
  sentAt: Instant,
});
export type AgentChanges = z.infer<typeof AgentChanges>;

export const AgentChangesReply = z.object({
  accepted: z.int().min(0),
  ignored: z.int().min(0),
  snapshotId: Uuid.nullable(),
});
export type AgentChangesReply = z.infer<typeof AgentChangesReply>;

export const AgentErrorCode = z.enum([
  "unauthorized",
  "revoked",
  "forbidden",
  "not_found",
  "invalid_request",
  "rate_limited",
  "lease_expired",
  "internal",
]);
export type AgentErrorCode = z.infer<typeof AgentErrorCode>;

export const AgentErrorBody = z.object({
  error: z.object({
    code: AgentErrorCode,
    message: z.string().max(2000),
    retryAfterSeconds: z.int().min(1).optional(),
  }),
});
export type AgentErrorBody = z.infer<typeof AgentErrorBody>;

export const AgentRenameInput = z.object({ agentId: AgentId, name: AgentName });
export type AgentRenameInput = z.infer<typeof AgentRenameInput>;

export const AgentRevokeInput = z.object({ agentId: AgentId });
export type AgentRevokeInput = z.infer<typeof AgentRevokeInput>;

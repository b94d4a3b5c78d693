import { z } from "zod";
import { ColorHex, Etag, InstantRange, JsonValue, Provider } from "./common";
import { CalendarCapabilities } from "./connections";
import { EventFields, EventTime, OriginStamp, Rrule, StoredEvent } from "./events";
import { CalendarId, CommandId, ConnectionId, JobId, ProviderSubscriptionId, UserId, Uuid } from "./ids";
import { Instant, TimeZoneId } from "./time";
import { ProviderErrorKind, WriteCommand, WriteReceipt } from "./writes";

// Records the service exchanges with calendar providers and its own job queue.

const ProviderRecordId = z.string().min(1).max(1024);

export const ProviderCalendar = z.object({
  providerCalendarId: ProviderRecordId,
  name: z.string().min(1).max(200),
  color: ColorHex.nullable(),
  timeZone: TimeZoneId.nullable(),
  isPrimary: z.boolean(),
  capabilities: CalendarCapabilities,
  raw: JsonValue.optional(),
});
export type ProviderCalendar = z.infer<typeof ProviderCalendar>;

export const ProviderEvent = z.object({
  providerEventId: ProviderRecordId,
  providerMasterId: ProviderRecordId.nullable(),
  iCalUid: z.string().max(1024).nullable(),
  etag: Etag.nullable(),
  originalStart: EventTime.nullable(),
  isException: z.boolean(),
  cancelled: z.boolean(),
  ...EventFields.shape,
  providerUpdatedAt: Instant.nullable(),
  origin: OriginStamp.nullable().optional(),
  raw: JsonValue.optional(),
});
export type ProviderEvent = z.infer<typeof ProviderEvent>;

export const ProviderMaster = z.object({
  providerEventId: ProviderRecordId,
  iCalUid: z.string().max(1024).nullable(),
  etag: Etag.nullable(),
  rrule: Rrule.nullable(),
  exdates: z.array(EventTime),
  ...EventFields.shape,
  providerUpdatedAt: Instant.nullable(),
  origin: OriginStamp.nullable().optional(),
  raw: JsonValue.optional(),
});
export type ProviderMaster = z.infer<typeof ProviderMaster>;

export const ProviderDeletion = z.object({ providerEventId: ProviderRecordId, isMaster: z.boolean() });
export type ProviderDeletion = z.infer<typeof ProviderDeletion>;

const APPLY_ORDER = "Apply deletes, then masters, then upserts (contract 1.1).";

export const ProviderSyncPage = z
  .object({
    deletes: z.array(ProviderDeletion),
    masters: z.array(ProviderMaster),
    upserts: z.array(ProviderEvent),
    cursor: JsonValue.nullable(),
    nextState: JsonValue.nullable(),
  })
  .describe(APPLY_ORDER);
export type ProviderSyncPage = z.infer<typeof ProviderSyncPage>;

export const ProviderDelta = z
  .object({
    deletes: z.array(ProviderDeletion),
    masters: z.array(ProviderMaster),
    upserts: z.array(ProviderEvent),
    nextState: JsonValue.nullable(),
    needsFullResync: z.boolean(),
  })
  .describe(APPLY_ORDER);
export type ProviderDelta = z.infer<typeof ProviderDelta>;

export const ProviderInstanceRef = z.object({
  providerInstanceId: ProviderRecordId.nullable(),
  originalStart: EventTime,
});
export type ProviderInstanceRef = z.infer<typeof ProviderInstanceRef>;

export const ProviderWatch = z.object({
  providerSubscriptionId: ProviderRecordId,
  resourceId: z.string().max(1024).nullable(),
  expiresAt: Instant,
  raw: JsonValue.optional(),
});
export type ProviderWatch = z.infer<typeof ProviderWatch>;

const WrittenEcho = z.object({
  kind: z.literal("written").optional(),
  ...WriteReceipt.shape,
  splitMasterProviderEventId: z.null(),
  echo: ProviderMaster.nullable(),
});

const SplitEcho = z
  .object({
    kind: z.literal("split"),
    ...WriteReceipt.shape,
    splitMasterProviderEventId: ProviderRecordId,
    newMasterProviderEventId: ProviderRecordId,
    echo: ProviderMaster.nullable(),
    truncatedMaster: ProviderMaster,
  })
  .superRefine((s, ctx) => {
    if (s.newMasterProviderEventId !== s.splitMasterProviderEventId) {
      ctx.addIssue({ code: "custom", message: "must equal splitMasterProviderEventId", path: ["newMasterProviderEventId"] });
    }
    if (s.newMasterProviderEventId === s.providerEventId) {
      ctx.addIssue({ code: "custom", message: "a split creates a new record", path: ["newMasterProviderEventId"] });
    }
    if (s.truncatedMaster.providerEventId !== s.providerEventId) {
      ctx.addIssue({ code: "custom", message: "must be the record at providerEventId", path: ["truncatedMaster", "providerEventId"] });
    }
    if (s.echo !== null && s.echo.providerEventId !== s.providerEventId) {
      ctx.addIssue({ code: "custom", message: "must be the record at providerEventId", path: ["echo", "providerEventId"] });
    }
    if (s.truncatedMaster.rrule === null) {
      ctx.addIssue({ code: "custom", message: "the truncated original is still a series", path: ["truncatedMaster", "rrule"] });
    }
  });

/** What a provider write returned; `kind` "written" may be left out. */
export const WriteEcho = z.union([SplitEcho, WrittenEcho]);
export type WriteEcho = z.infer<typeof WriteEcho>;

export const DeleteReceipt = z.object({
  deleted: z.boolean(),
  etag: Etag.nullable(),
  splitMasterProviderEventId: z.string().max(1024).nullable(),
});
export type DeleteReceipt = z.infer<typeof DeleteReceipt>;

export const ProviderError = z.object({
  kind: ProviderErrorKind,
  provider: Provider,
  message: z.string().max(2000),
  status: z.int().min(100).max(599).nullable(),
  retryAfter: Instant.nullable(),
  remoteEtag: Etag.nullable(),
  retryable: z.boolean(),
});
export type ProviderError = z.infer<typeof ProviderError>;

export const ConflictDetail = z.object({
  commandId: CommandId,
  base: StoredEvent.nullable(),
  remote: ProviderMaster.nullable(),
  remoteEtag: Etag.nullable(),
});
export type ConflictDetail = z.infer<typeof ConflictDetail>;

// ---- jobs -------------------------------------------------------------------

export const JobKind = z.enum([
  "backfill",
  "incremental",
  "renew",
  "reanchor",
  "poll_zoho",
  "navigation_refresh",
  "agent_liveness",
  "token_health",
  "proposal_expiry",
  "audit_export",
]);
export type JobKind = z.infer<typeof JobKind>;

const jobBase = {
  id: JobId,
  tenantId: UserId.nullable(),
  enqueuedAt: Instant,
  attempt: z.int().min(0),
  traceId: z.string().max(128).nullable(),
};
const calendarJob = { ...jobBase, connectionId: ConnectionId, calendarId: CalendarId };

export const Job = z.discriminatedUnion("kind", [
  z.object({
    ...calendarJob,
    kind: z.literal("backfill"),
    window: InstantRange,
    cursor: JsonValue.nullable(),
    reason: z.enum(["initial", "resync", "reanchor"]),
  }),
  z.object({
    ...calendarJob,
    kind: z.literal("incremental"),
    trigger: z.enum(["webhook", "poll", "safety_poll", "post_write", "manual"]),
  }),
  z.object({
    ...jobBase,
    kind: z.literal("renew"),
    connectionId: ConnectionId,
    calendarId: CalendarId.nullable(),
    providerSubscriptionId: ProviderSubscriptionId,
  }),
  z.object({ ...calendarJob, kind: z.literal("reanchor") }),
  z.object({ ...calendarJob, kind: z.literal("poll_zoho"), tier: z.enum(["hot", "warm", "cold"]) }),
  z.object({ ...calendarJob, kind: z.literal("navigation_refresh"), range: InstantRange }),
  z.object({ ...jobBase, kind: z.literal("agent_liveness") }),
  z.object({ ...jobBase, kind: z.literal("token_health"), connectionId: ConnectionId }),
  z.object({ ...jobBase, kind: z.literal("proposal_expiry") }),
  z.object({ ...jobBase, kind: z.literal("audit_export"), month: z.string().regex(/^\d{4}-(0[1-9]|1[0-2])$/) }),
]);
export type Job = z.infer<typeof Job>;

export const CommandJob = z.object({
  id: Uuid,
  tenantId: UserId,
  connectionId: ConnectionId,
  commandId: CommandId,
  enqueuedAt: Instant,
  attempt: z.int().min(0),
  traceId: z.string().max(128).nullable(),
  command: WriteCommand,
});
export type CommandJob = z.infer<typeof CommandJob>;

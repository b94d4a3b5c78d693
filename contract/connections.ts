import { z } from "zod";
import { ColorHex, Email, InstantRange, JsonValue, LastError, Provider, RecurrenceScope } from "./common";
import { CalendarAccess } from "./delegation";
import { CalendarId, CalendarSetId, ConnectionId, UserId } from "./ids";
import { Instant, TimeZoneId } from "./time";

// ---- connections ------------------------------------------------------------

export const ConnectionStatus = z.enum(["active", "needs_reauth", "rate_limited", "paused", "error", "disconnected"]);
export type ConnectionStatus = z.infer<typeof ConnectionStatus>;
export const ZohoDataCenter = z.enum(["us", "eu", "in", "au", "jp", "ca", "sa", "uk", "cn"]);
export type ZohoDataCenter = z.infer<typeof ZohoDataCenter>;
export const ChangeFeed = z.enum(["webhook", "poll", "agent"]);
export type ChangeFeed = z.infer<typeof ChangeFeed>;
export const OriginTagMode = z.enum(["native", "db_only"]);
export type OriginTagMode = z.infer<typeof OriginTagMode>;
export const ConnectProvider = z.enum(["google", "microsoft", "zoho"]);
export type ConnectProvider = z.infer<typeof ConnectProvider>;
export const ClientKind = z.enum(["web", "desktop"]);
export type ClientKind = z.infer<typeof ClientKind>;

export const ConnectionCapabilities = z.object({
  changeFeed: ChangeFeed,
  deltaSync: z.boolean(),
  etags: z.boolean(),
  canInvite: z.boolean(),
  recurrenceScopes: z.array(RecurrenceScope),
  originTag: OriginTagMode,
  supportsCategories: z.boolean(),
  supportsVisibility: z.boolean(),
  supportsTransparency: z.boolean(),
  supportsConferenceUrl: z.boolean(),
  maxBatch: z.int().min(1).nullable(),
  requestBudgetPerMinute: z.int().min(1).nullable(),
});
export type ConnectionCapabilities = z.infer<typeof ConnectionCapabilities>;

export const Connection = z.object({
  id: ConnectionId,
  tenantId: UserId,
  provider: Provider,
  providerAccountId: z.string().min(1).max(256),
  email: Email.nullable(),
  displayName: z.string().max(200).nullable(),
  dcLocation: ZohoDataCenter.nullable(),
  scopes: z.array(z.string().min(1)),
  status: ConnectionStatus,
  capabilities: ConnectionCapabilities,
  accessExpiresAt: Instant.nullable(),
  lastSyncAt: Instant.nullable(),
  lastError: LastError.nullable(),
  createdAt: Instant,
  updatedAt: Instant,
});
export type Connection = z.infer<typeof Connection>;

/** `authorizeUrl` is any absolute URL; open it only through `safeLinkUrl`. */
export const ConnectStart = z.object({ authorizeUrl: z.url(), state: z.string().min(1) });
export type ConnectStart = z.infer<typeof ConnectStart>;

// ---- calendars --------------------------------------------------------------

export const CalendarCapabilities = z.object({
  canInvite: z.boolean(),
  recurrenceScopes: z.array(RecurrenceScope),
  writable: z.boolean(),
});
export type CalendarCapabilities = z.infer<typeof CalendarCapabilities>;

export const CalendarSyncState = JsonValue.nullable();
export type CalendarSyncState = z.infer<typeof CalendarSyncState>;

const calendarViewShape = {
  id: CalendarId,
  tenantId: UserId,
  connectionId: ConnectionId,
  providerCalendarId: z.string().min(1).max(1024),
  name: z.string().min(1).max(200),
  color: ColorHex.nullable(),
  timeZone: TimeZoneId.nullable(),
  isPrimary: z.boolean(),
  isDefault: z.boolean(),
  syncEnabled: z.boolean(),
  capabilities: CalendarCapabilities,
  lastSyncAt: Instant.nullable(),
  createdAt: Instant,
  updatedAt: Instant,
};

export const Calendar = z.object({
  ...calendarViewShape,
  syncState: CalendarSyncState,
  window: InstantRange.nullable(),
  anchoredAt: Instant.nullable(),
});
export type Calendar = z.infer<typeof Calendar>;

export const CalendarItem = z.object({
  ...calendarViewShape,
  provider: Provider,
  connectionStatus: ConnectionStatus,
  access: CalendarAccess,
});
export type CalendarItem = z.infer<typeof CalendarItem>;

export const CalendarRef = z.object({ id: CalendarId, name: z.string(), color: ColorHex.nullable(), provider: Provider });
export type CalendarRef = z.infer<typeof CalendarRef>;

// ---- sets -------------------------------------------------------------------

const Hotkey = z.int().min(0).max(9).nullable();

export const CalendarSet = z.object({
  id: CalendarSetId,
  userId: UserId,
  principalUserId: UserId,
  name: z.string().min(1).max(100),
  calendarIds: z.array(CalendarId),
  hotkey: Hotkey,
  createdAt: Instant,
  updatedAt: Instant,
});
export type CalendarSet = z.infer<typeof CalendarSet>;

// ---- operation inputs -------------------------------------------------------

export const BeginConnectInput = z.object({
  provider: ConnectProvider,
  dcLocation: ZohoDataCenter.optional(),
  client: ClientKind,
});
export type BeginConnectInput = z.infer<typeof BeginConnectInput>;

export const ReauthorizeInput = z.object({ connectionId: ConnectionId, client: ClientKind });
export type ReauthorizeInput = z.infer<typeof ReauthorizeInput>;

/** Pause, resume, disconnect and sync now. */
export const ConnectionIdInput = z.object({ connectionId: ConnectionId });
export type ConnectionIdInput = z.infer<typeof ConnectionIdInput>;

export const SyncNowResult = z.object({ enqueued: z.int().min(0) });
export type SyncNowResult = z.infer<typeof SyncNowResult>;

/** Calendar list and set list. */
export const PrincipalIdInput = z.object({ principalId: UserId });
export type PrincipalIdInput = z.infer<typeof PrincipalIdInput>;

export const CalendarPatch = z.object({
  name: z.string().min(1).max(200).optional(),
  color: ColorHex.nullable().optional(),
  syncEnabled: z.boolean().optional(),
  isDefault: z.boolean().optional(),
});
export type CalendarPatch = z.infer<typeof CalendarPatch>;

export const CalendarUpdateInput = z.object({ calendarId: CalendarId, patch: CalendarPatch });
export type CalendarUpdateInput = z.infer<typeof CalendarUpdateInput>;

export const SetUpsertInput = z.object({
  id: CalendarSetId.optional(),
  principalId: UserId,
  name: z.string().min(1).max(100),
  calendarIds: z.array(CalendarId),
  hotkey: Hotkey,
});
export type SetUpsertInput = z.infer<typeof SetUpsertInput>;

export const SetRemoveInput = z.object({ id: CalendarSetId });
export type SetRemoveInput = z.infer<typeof SetRemoveInput>;

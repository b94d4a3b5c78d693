// Records as the service keeps them. Field names and shapes follow the shared
// contract, so what leaves the service passes the contract's output schemas.

export type Provider = "google" | "microsoft" | "zoho" | "eventkit" | "caldav";
export type ConnectProvider = "google" | "microsoft" | "zoho";
export type ZohoDataCenter = "us" | "eu" | "in" | "au" | "jp" | "ca" | "sa" | "uk" | "cn";
export type RecurrenceScope = "instance" | "following" | "series";
export type EventTime = { instant: string; timeZone: string } | { date: string };
export type EventStatus = "confirmed" | "tentative" | "cancelled";
export type EventVisibility = "default" | "public" | "private" | "confidential";
export type Transparency = "opaque" | "transparent";
export type AttendeeResponse = "needs_action" | "accepted" | "declined" | "tentative";
export type AccessVisibility = "none" | "free_busy" | "titles" | "full";
export type GrantMode = "direct" | "propose";
export type Preset = "viewer" | "scheduler" | "assistant" | "manager" | "custom";
export type DenyReason =
  | "no_grant" | "hidden" | "not_own" | "no_create" | "no_edit" | "no_delete"
  | "no_invite" | "expired" | "suspended" | "owner_only";
export type ConnectionStatus = "active" | "needs_reauth" | "rate_limited" | "paused" | "error" | "disconnected";
export type ProposalState = "pending" | "approved" | "applied" | "apply_failed" | "rejected" | "withdrawn" | "expired";
export type NotificationCategory = "proposal" | "decision" | "delegation" | "invite" | "sync_error" | "agent" | "system";
export type WriteOp = "create" | "update" | "delete" | "move";

export interface Attendee {
  email: string; name: string | null; response: AttendeeResponse;
  isOrganizer: boolean; isOptional: boolean; isSelf: boolean;
}
export interface Organizer { email: string; name: string | null; isSelf: boolean }

export interface EventFields {
  title: string;
  description: string | null;
  location: string | null;
  start: EventTime;
  end: EventTime;
  status: EventStatus;
  visibility: EventVisibility;
  transparency: Transparency;
  categories: string[];
  organizer: Organizer | null;
  attendees: Attendee[];
  conferenceUrl: string | null;
}

export interface StoredEvent extends EventFields {
  id: string;
  tenantId: string;
  calendarId: string;
  kind: "single" | "master" | "exception";
  masterId: string | null;
  originalStart: EventTime | null;
  rrule: string | null;
  exdates: EventTime[];
  providerIds: { providerEventId: string; iCalUid: string | null; etag: string | null };
  contentHash: string;
  providerUpdatedAt: string | null;
  deletedAt: string | null;
  createdAt: string;
  updatedAt: string;
  /** Who made it through the service (null: it came from the provider). */
  createdByUserId: string | null;
}

export interface User {
  id: string; email: string; emailVerified: boolean; name: string | null; image: string | null;
  timeZone: string; secondaryTimeZone: string | null; weekStartsOn: 0 | 1; locale: string;
  createdAt: string; updatedAt: string;
}

export interface ConnectionCapabilities {
  changeFeed: "webhook" | "poll" | "agent"; deltaSync: boolean; etags: boolean; canInvite: boolean;
  recurrenceScopes: RecurrenceScope[]; originTag: "native" | "db_only";
  supportsCategories: boolean; supportsVisibility: boolean; supportsTransparency: boolean;
  supportsConferenceUrl: boolean; maxBatch: number | null; requestBudgetPerMinute: number | null;
}

export interface LastError { at: string; code: string; message: string }

export interface Connection {
  id: string; tenantId: string; provider: Provider; providerAccountId: string;
  email: string | null; displayName: string | null; dcLocation: ZohoDataCenter | null; scopes: string[];
  status: ConnectionStatus; capabilities: ConnectionCapabilities;
  accessExpiresAt: string | null; lastSyncAt: string | null; lastError: LastError | null;
  createdAt: string; updatedAt: string;
}

export interface Calendar {
  id: string; tenantId: string; connectionId: string; providerCalendarId: string; name: string;
  color: string | null; timeZone: string | null; isPrimary: boolean; isDefault: boolean; syncEnabled: boolean;
  capabilities: { canInvite: boolean; recurrenceScopes: RecurrenceScope[]; writable: boolean };
  lastSyncAt: string | null; createdAt: string; updatedAt: string;
}

export interface CalendarSet {
  id: string; userId: string; principalUserId: string; name: string; calendarIds: string[];
  hotkey: number | null; createdAt: string; updatedAt: string;
}

export interface Delegation {
  id: string; tenantId: string; delegateUserId: string | null; invitedEmail: string;
  status: "invited" | "active" | "suspended" | "revoked"; label: string | null; expiresAt: string | null;
  invitedAt: string; acceptedAt: string | null; suspendedAt: string | null; revokedAt: string | null;
  createdAt: string; updatedAt: string;
}

export interface GrantPolicy {
  visibility: AccessVisibility; hidePrivate: boolean; hideKeywords: string[]; hideCategories: string[];
  canCreate: boolean; canEditOwn: boolean; canEditAll: boolean; canDeleteOwn: boolean; canDeleteAll: boolean;
  canInvite: boolean; mode: GrantMode; requiresApprovalForInvites: boolean;
}

export interface Grant extends GrantPolicy {
  id: string; tenantId: string; delegationId: string; calendarId: string | null; preset: Preset;
  version: number; createdAt: string; updatedAt: string;
}

export interface EventCommandFields {
  op: WriteOp; scope: RecurrenceScope; targetEventId: string | null; targetInstanceId: string | null;
  payload: unknown;
}

export interface Proposal extends EventCommandFields {
  id: string; tenantId: string; delegationId: string; calendarId: string; proposedByUserId: string;
  grantVersion: number; baseEtag: string | null; state: ProposalState; note: string | null;
  decidedByUserId: string | null; decidedAt: string | null; decisionNote: string | null;
  commandId: string | null; expiresAt: string; createdAt: string; updatedAt: string;
}

export interface Notification {
  id: string; userId: string; tenantId: string | null; category: NotificationCategory; title: string;
  body: string; link: string | null; data: unknown; channels: ("in_app" | "push" | "native" | "email")[];
  readAt: string | null; expiresAt: string | null; createdAt: string;
}

export interface ChannelChoice { inApp: boolean; push: boolean; email: boolean }
export interface NotificationPrefs {
  userId: string; categories: Record<NotificationCategory, ChannelChoice>;
  emailDigest: "off" | "daily" | "weekly"; quietHours: { startMinute: number; endMinute: number } | null;
  updatedAt: string;
}

export interface PushSubscription {
  id: string; userId: string; endpoint: string; keys: { p256dh: string; auth: string };
  userAgent: string | null; lastUsedAt: string | null; createdAt: string; updatedAt: string;
}

export interface AuditEvent {
  id: string; tenantId: string; seq: number; at: string; actorType: "user" | "agent" | "system" | "provider";
  actorId: string | null; delegationId: string | null; action: string; target: { type: string; id: string };
  before: unknown; after: unknown; commandId: string | null; proposalId: string | null;
  undoOfAuditEventId: string | null; ip: string | null; userAgent: string | null;
  prevHash: string | null; hash: string;
}

export type WriteResult =
  | { kind: "applied"; id: string; eventId: string }
  | { kind: "queued"; id: string; eventId: string | null; reason: "outbox" | "agent_offline" }
  | { kind: "proposal"; id: string }
  | { kind: "conflict"; id: string | null; eventId: string; remoteEtag: string | null };

export interface AccountExport {
  id: string; userId: string; requestedAt: number; sizeBytes: number; failed: boolean;
  /** Whether the user was told that it is ready. */
  readyNotified?: boolean;
}

/** A confirmed deletion and what it paused or suspended, so a sign-in before the date can put it back. */
export interface PendingDeletion {
  userId: string; scheduledFor: string;
  pausedConnections?: Record<string, ConnectionStatus>;
  suspendedDelegations?: string[];
}

/** A provider connection started in the browser and not yet finished. */
export interface ConnectStartRecord {
  userId: string;
  provider: ConnectProvider;
  connectionId: string | null;
  client: "web" | "desktop";
  dcLocation: ZohoDataCenter | null;
  expiresAt: number;
}

/** An activity export waiting behind its one-time download address. */
export interface AuditExportFile { userId: string; principalId: string; from: string; to: string; format: "csv" | "json"; expiresAt: number }

/** A browser sign-in with a provider in flight. */
export interface SocialFlow { provider: string; callbackURL: string; errorCallbackURL: string; expiresAt: number }

import { newId, sha256Hex } from "../lib/ids";
import { toInstant } from "../lib/time";
import type {
  AccountExport, AuditEvent, Calendar, CalendarSet, Connection, Delegation, Grant, Notification,
  NotificationPrefs, PendingDeletion, Proposal, PushSubscription, StoredEvent, User, WriteResult,
} from "./types";

/** A write held back because its connection cannot reach the provider: the change and who made it. */
export interface OutboxEntry {
  commandId: string;
  connectionId: string;
  principalId: string;
  viewerId: string;
  delegationId: string | null;
  change: OutboxChange;
}

/** A change to events as the write path runs it. */
export interface OutboxChange {
  op: "create" | "update" | "move" | "delete";
  scope: "instance" | "following" | "series";
  calendarId: string;
  targetEventId: string | null;
  targetInstanceId: string | null;
  payload: unknown;
}

/** What an applied change leaves for undo: the records as they were, and the records it made. */
export interface UndoEntry {
  restore: StoredEvent[];
  created: string[];
  /** Etags the touched records carried right after the change, by record id. */
  etagsAfter: Record<string, string | null>;
}

export interface Invitation {
  token: string;
  delegationId: string;
}

export interface State {
  users: Map<string, User>;
  connections: Map<string, Connection>;
  calendars: Map<string, Calendar>;
  sets: Map<string, CalendarSet>;
  events: Map<string, StoredEvent>;
  delegations: Map<string, Delegation>;
  grants: Map<string, Grant>;
  proposals: Map<string, Proposal>;
  notifications: Map<string, Notification>;
  prefs: Map<string, NotificationPrefs>;
  push: Map<string, PushSubscription>;
  audit: AuditEvent[];
  /** Answers already given, per user and client request id (writes are idempotent). */
  writes: Map<string, WriteResult>;
  outbox: OutboxEntry[];
  invitations: Map<string, Invitation>;
  exports: AccountExport[];
  deletions: Map<string, PendingDeletion>;
  /** Audit events already undone. */
  undone: Set<string>;
  /** Why each suspended delegation is suspended. */
  suspensions: Map<string, "owner" | "account_deletion">;
  /** How to undo each applied change, by its audit event. */
  undoLog: Map<string, UndoEntry>;
  etagCounter: number;
}

export function emptyState(): State {
  return {
    users: new Map(), connections: new Map(), calendars: new Map(), sets: new Map(), events: new Map(),
    delegations: new Map(), grants: new Map(), proposals: new Map(), notifications: new Map(),
    prefs: new Map(), push: new Map(), audit: [], writes: new Map(), outbox: [], invitations: new Map(),
    exports: [], deletions: new Map(), undone: new Set(), suspensions: new Map(), undoLog: new Map(), etagCounter: 0,
  };
}

export function nextEtag(state: State): string {
  state.etagCounter += 1;
  return `"${state.etagCounter.toString(16).padStart(8, "0")}"`;
}

export type AuditInput = Omit<AuditEvent, "id" | "tenantId" | "seq" | "prevHash" | "hash" | "at" | "ip" | "userAgent"> & {
  at?: string;
};

/** Appends to the tenant's hash chain: hash = SHA-256 of the previous hash and the event's JSON. */
export function appendAudit(state: State, tenantId: string, nowMs: number, input: AuditInput): AuditEvent {
  const chain = state.audit.filter((a) => a.tenantId === tenantId);
  const prev = chain.length > 0 ? chain[chain.length - 1]! : null;
  const at = input.at ?? toInstant(nowMs);
  const body = {
    id: newId(Date.parse(at)), tenantId, seq: chain.length, at, ip: null, userAgent: null,
    actorType: input.actorType, actorId: input.actorId, delegationId: input.delegationId, action: input.action,
    target: input.target, before: input.before ?? null, after: input.after ?? null, commandId: input.commandId,
    proposalId: input.proposalId, undoOfAuditEventId: input.undoOfAuditEventId,
  };
  const prevHash = prev ? prev.hash : null;
  const hash = sha256Hex(`${prevHash ?? ""}\n${JSON.stringify(body)}`);
  const event: AuditEvent = { ...body, prevHash, hash };
  state.audit.push(event);
  return event;
}

import { newId, sha256Hex } from "../lib/ids";
import { toInstant } from "../lib/time";
import { TrackedMap, TrackedSet } from "./tracked";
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
  /** The approved proposal this write carries out, marked applied once it runs. */
  proposalId?: string | null;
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

/** An invitation link, kept by the digest of its token: a stolen store holds no working link. */
export interface Invitation {
  digest: string;
  delegationId: string;
  /** `open` until answered; `answered` once accepted or declined; `closed` when cancelled or sent again. */
  state: "open" | "answered" | "closed";
}

export interface State {
  users: Map<string, User>;
  connections: Map<string, Connection>;
  calendars: Map<string, Calendar>;
  sets: Map<string, CalendarSet>;
  events: TrackedMap<string, StoredEvent>;
  delegations: Map<string, Delegation>;
  grants: Map<string, Grant>;
  proposals: Map<string, Proposal>;
  notifications: Map<string, Notification>;
  prefs: Map<string, NotificationPrefs>;
  push: Map<string, PushSubscription>;
  audit: AuditEvent[];
  /** Answers already given, per user and client request id (writes are idempotent). */
  writes: TrackedMap<string, WriteResult>;
  outbox: OutboxEntry[];
  invitations: Map<string, Invitation>;
  exports: AccountExport[];
  deletions: Map<string, PendingDeletion>;
  /** Audit events already undone. */
  undone: TrackedSet<string>;
  /** Why each suspended delegation is suspended. */
  suspensions: Map<string, "owner" | "account_deletion">;
  /** How to undo each applied change, by its audit event. */
  undoLog: TrackedMap<string, UndoEntry>;
  etagCounter: number;
}

export function emptyState(): State {
  return {
    users: new Map(), connections: new Map(), calendars: new Map(), sets: new Map(), events: new TrackedMap(),
    delegations: new Map(), grants: new Map(), proposals: new Map(), notifications: new Map(),
    prefs: new Map(), push: new Map(), audit: [], writes: new TrackedMap(), outbox: [], invitations: new Map(),
    exports: [], deletions: new Map(), undone: new TrackedSet(), suspensions: new Map(), undoLog: new TrackedMap(), etagCounter: 0,
  };
}

export function nextEtag(state: State): string {
  state.etagCounter += 1;
  return `"${state.etagCounter.toString(16).padStart(8, "0")}"`;
}

export type AuditInput = Omit<AuditEvent, "id" | "tenantId" | "seq" | "prevHash" | "hash" | "at" | "ip" | "userAgent"> & {
  at?: string;
};

/** Where each tenant's chain ends, so an append need not walk the whole log. */
interface ChainHeads {
  length: number;
  last: AuditEvent | undefined;
  heads: Map<string, { count: number; hash: string }>;
}

// Kept beside the list, not in it: valid while the list holds what it held at the last append
// (a restore or a filtered copy puts other records or another list in place).
const chainHeads = new WeakMap<AuditEvent[], ChainHeads>();

function headsOf(audit: AuditEvent[]): ChainHeads {
  const known = chainHeads.get(audit);
  if (known && known.length === audit.length && known.last === audit[audit.length - 1]) return known;
  const heads = new Map<string, { count: number; hash: string }>();
  for (const a of audit) heads.set(a.tenantId, { count: (heads.get(a.tenantId)?.count ?? 0) + 1, hash: a.hash });
  const built = { length: audit.length, last: audit[audit.length - 1], heads };
  chainHeads.set(audit, built);
  return built;
}

/** Appends to the tenant's hash chain: hash = SHA-256 of the previous hash and the event's JSON. */
/** An event as the activity log keeps it: everything but who created it and the sync digest. */
export function auditSnapshot(e: StoredEvent | undefined | null): unknown {
  if (!e) return null;
  const { createdByUserId: _c, contentHash: _h, ...rest } = e;
  return JSON.parse(JSON.stringify(rest));
}

export function appendAudit(state: State, tenantId: string, nowMs: number, input: AuditInput): AuditEvent {
  const chain = headsOf(state.audit);
  const head = chain.heads.get(tenantId);
  const at = input.at ?? toInstant(nowMs);
  const body = {
    id: newId(Date.parse(at)), tenantId, seq: head?.count ?? 0, at, ip: null, userAgent: null,
    actorType: input.actorType, actorId: input.actorId, delegationId: input.delegationId, action: input.action,
    target: input.target, before: input.before ?? null, after: input.after ?? null, commandId: input.commandId,
    proposalId: input.proposalId, undoOfAuditEventId: input.undoOfAuditEventId,
  };
  const prevHash = head ? head.hash : null;
  const hash = sha256Hex(`${prevHash ?? ""}\n${JSON.stringify(body)}`);
  const event: AuditEvent = { ...body, prevHash, hash };
  state.audit.push(event);
  chain.heads.set(tenantId, { count: (head?.count ?? 0) + 1, hash });
  chain.length = state.audit.length;
  chain.last = event;
  return event;
}

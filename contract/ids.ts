import { z } from "zod";

/**
 * The identifier rule: 8-4-4-4-12 hex digits in either case, version 1 to 8,
 * variant 8/9/a/b, plus the nil and max UUIDs (each also in either case). zod's
 * `uuid` format takes the max UUID in lower case only, so the rule is its own
 * "uuid" format, with the same issue and message ("Invalid UUID") as zod's.
 */
const uuidPattern =
  /^(?:[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-8][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}|00000000-0000-0000-0000-000000000000|[fF]{8}-[fF]{4}-[fF]{4}-[fF]{4}-[fF]{12})$/;
const uuid = () => z.stringFormat("uuid", uuidPattern);

export const Uuid = uuid();
export type Uuid = z.infer<typeof Uuid>;

const id = <B extends string>() => uuid().brand<B>();

export const UserId = id<"UserId">();
export type UserId = z.infer<typeof UserId>;
export const ConnectionId = id<"ConnectionId">();
export type ConnectionId = z.infer<typeof ConnectionId>;
export const CalendarId = id<"CalendarId">();
export type CalendarId = z.infer<typeof CalendarId>;
export const CalendarSetId = id<"CalendarSetId">();
export type CalendarSetId = z.infer<typeof CalendarSetId>;
export const EventId = id<"EventId">();
export type EventId = z.infer<typeof EventId>;
export const InstanceId = id<"InstanceId">();
export type InstanceId = z.infer<typeof InstanceId>;
export const DelegationId = id<"DelegationId">();
export type DelegationId = z.infer<typeof DelegationId>;
export const GrantId = id<"GrantId">();
export type GrantId = z.infer<typeof GrantId>;
export const ProposalId = id<"ProposalId">();
export type ProposalId = z.infer<typeof ProposalId>;
export const CommandId = id<"CommandId">();
export type CommandId = z.infer<typeof CommandId>;
export const CommandAttemptId = id<"CommandAttemptId">();
export type CommandAttemptId = z.infer<typeof CommandAttemptId>;
export const AuditEventId = id<"AuditEventId">();
export type AuditEventId = z.infer<typeof AuditEventId>;
export const NotificationId = id<"NotificationId">();
export type NotificationId = z.infer<typeof NotificationId>;
export const PushSubscriptionId = id<"PushSubscriptionId">();
export type PushSubscriptionId = z.infer<typeof PushSubscriptionId>;
export const AgentId = id<"AgentId">();
export type AgentId = z.infer<typeof AgentId>;
export const JobId = id<"JobId">();
export type JobId = z.infer<typeof JobId>;
export const ProviderSubscriptionId = id<"ProviderSubscriptionId">();
export type ProviderSubscriptionId = z.infer<typeof ProviderSubscriptionId>;

export const IdempotencyKey = z
  .string()
  .regex(/^[0-9a-f]{64}$/)
  .brand<"IdempotencyKey">();
export type IdempotencyKey = z.infer<typeof IdempotencyKey>;

/** A write's request id: a plain (unbranded) UUID. */
export const ClientRequestId = uuid();
export type ClientRequestId = z.infer<typeof ClientRequestId>;

/** The part of the platform's crypto object the random source may use. */
export interface RandomSource {
  getRandomValues?: (array: Uint8Array) => unknown;
  randomUUID?: () => string;
}

const NO_RANDOM = "newId: no cryptographic random source available (globalThis.crypto)";

function platformCrypto(): RandomSource | undefined {
  const c = (globalThis as { crypto?: unknown }).crypto;
  return typeof c === "object" && c !== null ? (c as RandomSource) : undefined;
}

/**
 * `n` cryptographically random bytes. Falls back to the hex digits of random
 * UUIDs where `getRandomValues` is missing; never uses `Math.random`.
 * `source` exists so the fallbacks can be exercised; callers leave it out.
 */
export function newId(n: number, source: RandomSource | null | undefined = platformCrypto()): Uint8Array {
  const bytes = new Uint8Array(n);
  if (source && typeof source.getRandomValues === "function") {
    // getRandomValues refuses more than 65,536 bytes per call.
    for (let off = 0; off < n; off += 65536) {
      source.getRandomValues(bytes.subarray(off, Math.min(n, off + 65536)));
    }
    return bytes;
  }
  if (source && typeof source.randomUUID === "function") {
    let filled = 0;
    while (filled < n) {
      const hex = source.randomUUID().replace(/-/g, "");
      for (let i = 0; i + 1 < hex.length && filled < n; i += 2) {
        bytes[filled++] = parseInt(hex.slice(i, i + 2), 16);
      }
    }
    return bytes;
  }
  throw new Error(NO_RANDOM);
}

const TWO_48 = 2 ** 48;
const TWO_32 = 2 ** 32;

function hex2(b: number): string {
  return b.toString(16).padStart(2, "0");
}

/** A new version-7 UUID for the given Unix time in milliseconds (default: now). */
export function uuidv7(timestampMs: number = Date.now(), source?: RandomSource | null): string {
  if (!Number.isInteger(timestampMs) || timestampMs < 0 || timestampMs >= TWO_48) {
    throw new RangeError("uuidv7: timestamp must be an integer number of ms in [0, 2^48)");
  }
  const b = source === undefined ? newId(16) : newId(16, source);
  const high = Math.floor(timestampMs / TWO_32);
  const low = timestampMs % TWO_32;
  b[0] = (high >>> 8) & 0xff;
  b[1] = high & 0xff;
  b[2] = (low >>> 24) & 0xff;
  b[3] = (low >>> 16) & 0xff;
  b[4] = (low >>> 8) & 0xff;
  b[5] = low & 0xff;
  b[6] = ((b[6] ?? 0) & 0x0f) | 0x70;
  b[8] = ((b[8] ?? 0) & 0x3f) | 0x80;
  let hex = "";
  for (const byte of b) hex += hex2(byte);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

import { z } from "zod";
import { InstantRange } from "./common";
import { AgentStatus } from "./agents";
import { ConnectionStatus } from "./connections";
import { DelegationStatus, ProposalState } from "./enums";
import { AgentId, CalendarId, ConnectionId, DelegationId, NotificationId, ProposalId, UserId, Uuid } from "./ids";
import { NotificationCategory } from "./notifications";
import { Instant } from "./time";

export const LiveMessage = z.discriminatedUnion("type", [
  z.object({ type: z.literal("calendar.changed"), at: Instant, principalId: UserId, calendarId: CalendarId, range: InstantRange.nullable() }),
  z.object({ type: z.literal("proposal.created"), at: Instant, principalId: UserId, proposalId: ProposalId, calendarId: CalendarId }),
  z.object({ type: z.literal("proposal.decided"), at: Instant, principalId: UserId, proposalId: ProposalId, state: ProposalState }),
  z.object({
    type: z.literal("delegation.changed"),
    at: Instant,
    principalId: UserId,
    delegationId: DelegationId,
    status: DelegationStatus,
  }),
  z.object({
    type: z.literal("sync.error"),
    at: Instant,
    principalId: UserId,
    connectionId: ConnectionId,
    status: ConnectionStatus,
    code: z.string().max(64),
  }),
  z.object({
    type: z.literal("agent.status"),
    at: Instant,
    principalId: UserId,
    agentId: AgentId,
    status: AgentStatus,
    queuedCommands: z.int().min(0),
  }),
  z.object({ type: z.literal("notification.created"), at: Instant, notificationId: NotificationId, category: NotificationCategory }),
]);
export type LiveMessage = z.infer<typeof LiveMessage>;
export type LiveMessageType = LiveMessage["type"];

const STAGE = /^[a-z0-9][a-z0-9-]{0,62}$/;

/** The live-update topic of a user. */
export function liveTopic(stage: string, userId: string): string {
  if (!STAGE.test(stage)) throw new RangeError(`invalid stage "${stage}"`);
  // Topic wildcards or separators in the id would widen the subscription.
  if (!Uuid.safeParse(userId).success) throw new RangeError(`invalid user id "${userId}"`);
  return `pellory/${stage}/user/${userId}`;
}

/**
 * A live-update message from its payload (JSON text, UTF-8 bytes or a parsed
 * value), or null when it is not a well-formed message; never throws.
 */
export function parseLiveMessage(payload: unknown): LiveMessage | null {
  let value: unknown = payload;
  if (payload instanceof Uint8Array) {
    try {
      value = new TextDecoder("utf-8", { fatal: true }).decode(payload);
    } catch {
      return null;
    }
  }
  if (typeof value === "string") {
    try {
      value = JSON.parse(value) as unknown;
    } catch {
      return null;
    }
  }
  const result = LiveMessage.safeParse(value);
  return result.success ? result.data : null;
}

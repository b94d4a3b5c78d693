// Input schemas of the procedures: the shared contract's, plus the few inputs
// the contract leaves to the API (event lookup, search) and local stand-ins,
// marked below, for contract parts that have not landed yet.
import { z } from "zod";
import * as contract from "../../web/data/contract";

export {
  EventRangeInput, EventDraft, EventPatch, WriteCreateInput, WriteUpdateInput, WriteDeleteInput, WriteMoveInput,
  WriteUndoInput, InviteInput, DelegationIdInput, DelegationUpdateInput, BeginConnectInput, ReauthorizeInput,
  ConnectionIdInput, CalendarUpdateInput, SetUpsertInput, DesktopCodeExchange,
} from "../../web/data/contract";
export const GrantsPreviewInput = contract.GrantPreviewInput;
export const UpsertManyInput = contract.GrantUpsertManyInput;
export const TokenInput = contract.InvitationTokenInput;
export const PrincipalInput = contract.PrincipalIdInput;
export const IdInput = contract.SetRemoveInput;
export type EventDraftT = contract.EventDraft;
export type EventPatchT = contract.EventPatch;

// Inputs that the API defines itself (4.106's lookup and search).
export const EventGetInput = z.object({ principalId: contract.UserId, instanceId: contract.InstanceId });
export const SearchInput = z.object({
  principalId: contract.UserId, query: z.string().trim().min(1).max(200), from: contract.Instant.optional(),
  to: contract.Instant.optional(), calendarIds: z.array(contract.CalendarId).max(100).optional(), limit: z.int().min(1).max(100).optional(),
});

// ---- local: to be replaced by the contract's schemas as they land ----
const id = z.uuid();
const Cursor = contract.Cursor;
const Instant = contract.Instant;
const proposalStates = contract.ProposalState;
export const ProposalListInput = z.object({
  principalId: id, states: z.array(proposalStates).optional(), cursor: Cursor.optional(), limit: z.int().min(1).max(200).optional(),
});
export const ProposalIdInput = z.object({ proposalId: id });
export const DecideInput = z.object({
  proposalId: id, decision: z.enum(["approve", "reject"]), note: z.string().max(2000).optional(),
  amendedPayload: z.union([contract.EventDraft, contract.EventPatch, z.object({ start: contract.EventTime, end: contract.EventTime })]).optional(),
});
export const DecideManyInput = z.object({ proposalIds: z.array(id).min(1).max(100), decision: z.enum(["approve", "reject"]) });

const categories = z.enum(["proposal", "decision", "delegation", "invite", "sync_error", "agent", "system"]);
const channelChoice = z.object({ inApp: z.boolean(), push: z.boolean(), email: z.boolean() });
export const NotificationListInput = z.object({
  unreadOnly: z.boolean().optional(), cursor: Cursor.optional(), limit: z.int().min(1).max(200).optional(),
});
export const MarkReadInput = z.union([
  z.object({ ids: z.array(id).min(1).max(500) }),
  z.object({ all: z.literal(true) }),
]);
export const UpdatePrefsInput = z.object({
  categories: z.partialRecord(categories, channelChoice).optional(),
  emailDigest: z.enum(["off", "daily", "weekly"]).optional(),
  quietHours: z.object({ startMinute: z.int().min(0).max(1439), endMinute: z.int().min(0).max(1439) }).nullable().optional(),
});
export const PushSubscriptionInput = z.object({
  endpoint: z.url(), keys: z.object({ p256dh: z.string().min(1), auth: z.string().min(1) }), userAgent: z.string().max(512).optional(),
});
export const UnregisterPushInput = z.object({ endpoint: z.url() });

export const AuditListInput = z.object({
  principalId: id, targetType: z.enum(["event", "proposal", "delegation", "grant", "connection", "calendar", "agent", "user", "command"]).optional(),
  targetId: z.string().max(1024).optional(), actorId: z.string().max(1024).optional(), delegationId: id.optional(),
  actions: z.array(z.string().min(1)).optional(), from: Instant.optional(), to: Instant.optional(),
  cursor: Cursor.optional(), limit: z.int().min(1).max(200).optional(),
});
export const AuditExportInput = z.object({ principalId: id, from: Instant, to: Instant, format: z.enum(["csv", "json"]) });

export const ProfileUpdate = z.object({
  name: z.string().max(200).nullable().optional(), timeZone: contract.TimeZoneId.optional(),
  secondaryTimeZone: contract.TimeZoneId.nullable().optional(), weekStartsOn: z.union([z.literal(0), z.literal(1)]).optional(),
  locale: z.string().min(2).max(35).optional(),
});

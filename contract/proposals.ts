import { z } from "zod";
import { Etag, Page, PageInput } from "./common";
import { CalendarRef } from "./connections";
import { ProposalState } from "./enums";
import { EventDraft, EventPatch, EventTime } from "./events";
import { CalendarId, CommandId, DelegationId, ProposalId, UserId } from "./ids";
import { PersonRef } from "./people";
import { withCommandFields } from "./writes";
import { Instant } from "./time";

export const Proposal = withCommandFields({
  id: ProposalId,
  tenantId: UserId,
  delegationId: DelegationId,
  calendarId: CalendarId,
  proposedByUserId: UserId,
  grantVersion: z.int().min(1),
  baseEtag: Etag.nullable(),
  state: ProposalState,
  note: z.string().max(2000).nullable(),
  decidedByUserId: UserId.nullable(),
  decidedAt: Instant.nullable(),
  decisionNote: z.string().max(2000).nullable(),
  commandId: CommandId.nullable(),
  expiresAt: Instant,
  createdAt: Instant,
  updatedAt: Instant,
});
export type Proposal = z.infer<typeof Proposal>;

/** A start and an end, without the span rule. */
export const Span = z.object({ start: EventTime, end: EventTime });
export type Span = z.infer<typeof Span>;

export const ProposalView = z.object({
  proposal: Proposal,
  proposedBy: PersonRef,
  calendar: CalendarRef,
  targetTitle: z.string().nullable(),
  targetSpan: Span.nullable(),
});
export type ProposalView = z.infer<typeof ProposalView>;

export const ProposalDecision = z.enum(["approve", "reject"]);
export type ProposalDecision = z.infer<typeof ProposalDecision>;

export const ProposalListInput = z.object({
  principalId: UserId,
  states: z.array(ProposalState).optional(),
  ...PageInput.shape,
});
export type ProposalListInput = z.infer<typeof ProposalListInput>;

export const ProposalPage = Page(ProposalView);
export type ProposalPage = z.infer<typeof ProposalPage>;

/** Get and withdraw. */
export const ProposalIdInput = z.object({ proposalId: ProposalId });
export type ProposalIdInput = z.infer<typeof ProposalIdInput>;

/** An owner's amendment: the first shape that fits, a draft, a patch or a plain pair of times. */
export const AmendedPayload = z.union([EventDraft, EventPatch, Span]);
export type AmendedPayload = z.infer<typeof AmendedPayload>;

export const ProposalDecideInput = z.object({
  proposalId: ProposalId,
  decision: ProposalDecision,
  note: z.string().max(2000).optional(),
  amendedPayload: AmendedPayload.optional(),
});
export type ProposalDecideInput = z.infer<typeof ProposalDecideInput>;

export const ProposalDecideManyInput = z.object({
  proposalIds: z.array(ProposalId).min(1).max(100),
  decision: ProposalDecision,
});
export type ProposalDecideManyInput = z.infer<typeof ProposalDecideManyInput>;

export const ProposalDecideManyResult = z.object({ decided: z.int().min(0), failed: z.array(ProposalId) });
export type ProposalDecideManyResult = z.infer<typeof ProposalDecideManyResult>;

// How proposal states and operations are put into words.
import type { ProposalState, ProposalView } from "@pellory/contract";
import type { BadgeVariant } from "../../design/ui";

export type ProposalOp = ProposalView["proposal"]["op"];

export const proposalStateLabels: Record<ProposalState, { label: string; tone: BadgeVariant }> = {
  pending: { label: "Waiting for approval", tone: "warn" },
  approved: { label: "Approved · syncing", tone: "success" },
  applied: { label: "Approved", tone: "success" },
  apply_failed: { label: "Approved · could not be applied", tone: "danger" },
  rejected: { label: "Declined", tone: "neutral" },
  withdrawn: { label: "Withdrawn", tone: "neutral" },
  expired: { label: "Expired", tone: "neutral" },
};

/** Every state but `pending`, in the order of the labels. */
export const decidedStates = (Object.keys(proposalStateLabels) as ProposalState[]).filter((s) => s !== "pending");

/** The owner's verb ("Jordan wants to move …") and the proposer's own ("You proposed to move …"). */
export const proposalVerbs: Record<ProposalOp, { verb: string; ownVerb: string }> = {
  create: { verb: "wants to add", ownVerb: "add" },
  update: { verb: "wants to change", ownVerb: "change" },
  move: { verb: "wants to move", ownVerb: "move" },
  delete: { verb: "wants to delete", ownVerb: "delete" },
};

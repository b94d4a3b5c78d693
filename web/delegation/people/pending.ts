import type { ProposalView } from "@pellory/contract";

/** Pending proposals counted per proposer's user id. */
export function pendingByProposer(proposals: readonly ProposalView[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const view of proposals) {
    if (view.proposal.state !== "pending") continue;
    const id = view.proposal.proposedByUserId;
    counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

import type { EventView, ProposalView } from "@pellory/contract";
import { useProposal } from "../../data/api/hooks";
import { useCurrentPrincipal, useMe } from "../../data/session/useSession";
import { ProposalCard } from "./ProposalCard";
import { useProposalActions } from "./useProposalActions";

/** The proposal an event view carries, for its owner or its proposer. */
export function ProposalSection({ event }: { event: EventView }) {
  const me = useMe().data!;
  const principal = useCurrentPrincipal(me);
  const query = useProposal(event.proposal?.id ?? null);
  const actions = useProposalActions();
  const view = query.data as ProposalView | undefined;
  if (!view) return null;
  const role = view.proposal.tenantId === me.user.id ? "owner" : view.proposal.proposedByUserId === me.user.id ? "proposer" : null;
  if (!role) return null;
  return (
    <section aria-label="Proposal" className="flex flex-col gap-1 border-t border-border pt-3">
      <ProposalCard view={view} role={role} actions={actions} ownerName={principal.displayName} />
    </section>
  );
}

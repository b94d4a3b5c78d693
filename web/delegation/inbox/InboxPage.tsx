import { useEffect, useState } from "react";
import { useNavigate, useParams } from "@tanstack/react-router";
import { useProposal } from "../../data/api/hooks";
import { useCurrentPrincipal, useMe } from "../../data/session/useSession";
import { InboxPanel } from "./InboxPanel";
import type { InboxTab } from "./store";

/** "/inbox" and "/inbox/<proposal id>": the inbox as a page, with the named proposal highlighted. */
export function InboxPage() {
  const params = useParams({ strict: false }) as { proposalId?: string };
  const proposalId = params.proposalId ?? null;
  const me = useMe().data!;
  const principal = useCurrentPrincipal(me);
  const navigate = useNavigate();
  const [tab, setTab] = useState<InboxTab>("approvals");
  const proposal = useProposal(proposalId);
  const ownerId = proposal.data?.proposal.tenantId ?? null;

  // A link to a proposal on another owner's calendars switches to that owner, so its card shows.
  useEffect(() => {
    if (!ownerId || ownerId === principal.userId) return;
    const known = ownerId === me.user.id || me.principals.some((p) => p.userId === ownerId);
    if (!known) return;
    void navigate({
      to: ".", replace: true,
      search: (prev: Record<string, unknown>) => {
        const { p: _p, ...rest } = prev;
        return ownerId === me.user.id ? rest : { ...rest, p: ownerId };
      },
    } as never);
  }, [ownerId, principal.userId, me, navigate]);

  useEffect(() => { if (proposalId) setTab("approvals"); }, [proposalId]);

  return (
    <div className="mx-auto flex h-full w-full max-w-2xl flex-col gap-3 overflow-auto p-4">
      <InboxPanel variant="page" tab={tab} onTabChange={setTab} focusedProposalId={proposalId} />
      {proposalId && proposal.isError ? <p role="status" className="text-sm text-fg-muted">That proposal isn't available anymore.</p> : null}
    </div>
  );
}

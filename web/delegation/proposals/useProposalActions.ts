// Approve, decline, approve all and withdraw, each with its toast.
import { useMemo } from "react";
import type { ProposalView } from "@pellory/contract";
import { useDecideManyProposals, useDecideProposal, useWithdrawProposal } from "../../data/api/hooks";
import { errorMessage } from "../../design/messages";
import { toast } from "../../design/toast/toast";
import { firstName } from "../people/people";
import { approveAllOutcome, approvedToast, declinedToast, failedToast, withdrewToast } from "./messages";

export interface ProposalActions {
  approve: (view: ProposalView, title: string, amendedPayload?: unknown) => Promise<boolean>;
  decline: (view: ProposalView, title: string, note: string) => Promise<boolean>;
  approveAll: (views: readonly ProposalView[]) => Promise<{ decided: number; failed: string[]; message: string }>;
  withdraw: (view: ProposalView, title: string) => Promise<boolean>;
}

const proposerOf = (view: ProposalView) => firstName(view.proposedBy.displayName);

export function useProposalActions(): ProposalActions {
  const decide = useDecideProposal();
  const decideMany = useDecideManyProposals();
  const withdraw = useWithdrawProposal();
  const { mutateAsync: decideAsync } = decide;
  const { mutateAsync: manyAsync } = decideMany;
  const { mutateAsync: withdrawAsync } = withdraw;
  return useMemo<ProposalActions>(() => ({
    async approve(view, title, amendedPayload) {
      try {
        const out = await decideAsync({ proposalId: view.proposal.id, decision: "approve", ...(amendedPayload !== undefined ? { amendedPayload: amendedPayload as never } : {}) });
        toast(approvedToast(title, out.state, proposerOf(view), view.calendar.name));
        return true;
      } catch (e) {
        toast(failedToast("approve", title, errorMessage(e)));
        return false;
      }
    },
    async decline(view, title, note) {
      const trimmed = note.trim();
      try {
        await decideAsync({ proposalId: view.proposal.id, decision: "reject", ...(trimmed !== "" ? { note: trimmed } : {}) });
        toast(declinedToast(title, proposerOf(view), trimmed !== ""));
        return true;
      } catch (e) {
        toast(failedToast("decline", title, errorMessage(e)));
        return false;
      }
    },
    async approveAll(views) {
      if (views.length === 0) return { decided: 0, failed: [], message: "" };
      const ids = views.map((v) => v.proposal.id);
      try {
        const out = await manyAsync({ proposalIds: ids as never, decision: "approve" });
        const { toast: content, message } = approveAllOutcome(out.decided, out.failed.length);
        toast(content);
        return { decided: out.decided, failed: [...out.failed], message };
      } catch (e) {
        const description = errorMessage(e);
        toast({ tone: "danger", title: "Couldn't approve", description });
        return { decided: 0, failed: ids, message: `Couldn't approve. ${description}` };
      }
    },
    async withdraw(view, title) {
      try {
        await withdrawAsync({ proposalId: view.proposal.id });
        toast(withdrewToast(title));
        return true;
      } catch (e) {
        toast(failedToast("withdraw", title, errorMessage(e)));
        return false;
      }
    },
  }), [decideAsync, manyAsync, withdrawAsync]);
}

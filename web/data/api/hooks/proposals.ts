import { skipToken, useQuery } from "@tanstack/react-query";
import { useTRPC } from "../binding";
import { invalidateAfterDecideMany, invalidateAfterProposal } from "../invalidation";
import { mutationKeys } from "../keys";
import { proposalsStaleTimeMs } from "../queryClient";
import { useServiceMutation, type Inputs } from "./mutation";

type ProposalInputs = Inputs["proposals"];
const keys = mutationKeys.proposals;

export function useProposals(args: { principalId: string; states?: ProposalInputs["list"]["states"]; limit?: number; enabled?: boolean }) {
  const trpc = useTRPC();
  const input: ProposalInputs["list"] = { principalId: args.principalId as ProposalInputs["list"]["principalId"] };
  if (args.states) input.states = [...args.states];
  if (args.limit !== undefined) input.limit = args.limit;
  return useQuery({ ...trpc.proposals.list.queryOptions(input), staleTime: proposalsStaleTimeMs, enabled: args.enabled ?? true });
}

export function useProposal(proposalId: string | null) {
  const trpc = useTRPC();
  return useQuery(trpc.proposals.get.queryOptions(proposalId ? { proposalId } : skipToken));
}

export const useDecideProposal = () =>
  useServiceMutation(keys.decide, (c, v: ProposalInputs["decide"]) => c.proposals.decide.mutate(v), (qc, data) => invalidateAfterProposal(qc, data ? data.tenantId : null));
export const useDecideManyProposals = () =>
  useServiceMutation(keys.decideMany, (c, v: ProposalInputs["decideMany"]) => c.proposals.decideMany.mutate(v), invalidateAfterDecideMany);
export const useWithdrawProposal = () =>
  useServiceMutation(keys.withdraw, (c, v: ProposalInputs["withdraw"]) => c.proposals.withdraw.mutate(v), (qc, data) => invalidateAfterProposal(qc, data ? data.tenantId : null));

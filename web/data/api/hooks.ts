import { useInfiniteQuery, useMutation, useQuery, useQueryClient, skipToken, type QueryClient } from "@tanstack/react-query";
import type { inferRouterInputs, inferRouterOutputs } from "@trpc/server";
import type { AppRouter } from "./client";
import { useTRPC, useTRPCClient } from "./binding";
import { eventsKeyPrefix, mutationKeys } from "./keys";
import { proposalsStaleTimeMs, queryStaleTimeMs } from "./queryClient";
import {
  invalidateAfterDecideMany, invalidateAfterDelegationChange, invalidateAfterLeave, invalidateAfterProposal,
} from "./invalidation";

type Inputs = inferRouterInputs<AppRouter>;
type Outputs = inferRouterOutputs<AppRouter>;
type EventViewOut = Outputs["events"]["week"][number];

export function useDelegations(options: { enabled?: boolean } = {}) {
  const trpc = useTRPC();
  return useQuery({ ...trpc.delegations.list.queryOptions(), staleTime: queryStaleTimeMs, enabled: options.enabled ?? true });
}

export function useGrantsPreview(input: Inputs["grants"]["preview"] | null) {
  const trpc = useTRPC();
  return useQuery(trpc.grants.preview.queryOptions(input ?? skipToken));
}

export function useProposals(args: { principalId: string; states?: Inputs["proposals"]["list"]["states"]; limit?: number; enabled?: boolean }) {
  const trpc = useTRPC();
  const input: Inputs["proposals"]["list"] = { principalId: args.principalId as Inputs["proposals"]["list"]["principalId"] };
  if (args.states) input.states = [...args.states];
  if (args.limit !== undefined) input.limit = args.limit;
  return useQuery({ ...trpc.proposals.list.queryOptions(input), staleTime: proposalsStaleTimeMs, enabled: args.enabled ?? true });
}

export function useProposal(proposalId: string | null) {
  const trpc = useTRPC();
  return useQuery(trpc.proposals.get.queryOptions(proposalId ? { proposalId } : skipToken));
}

type AuditInput = Omit<Inputs["audit"]["list"], "cursor">;

export function useAuditList(input: AuditInput, options: { enabled?: boolean } = {}) {
  const trpc = useTRPC();
  return useInfiniteQuery({
    ...trpc.audit.list.infiniteQueryOptions(input, { getNextPageParam: (last) => last.nextCursor ?? undefined }),
    enabled: options.enabled ?? true,
  });
}

export function useCalendars(principalId: string) {
  const trpc = useTRPC();
  return useQuery(trpc.calendars.list.queryOptions({ principalId: principalId as Inputs["calendars"]["list"]["principalId"] }));
}

export function useSets(principalId: string) {
  const trpc = useTRPC();
  return useQuery(trpc.sets.list.queryOptions({ principalId: principalId as Inputs["sets"]["list"]["principalId"] }));
}

export function useConnections(options: { enabled?: boolean } = {}) {
  const trpc = useTRPC();
  return useQuery({ ...trpc.connections.list.queryOptions(), enabled: options.enabled ?? true });
}

/** The first cached view of an occurrence in any of the principal's week slices. */
export function findEventInCache(queryClient: QueryClient, principalId: string, instanceId: string): EventViewOut | undefined {
  for (const [, data] of queryClient.getQueriesData<EventViewOut[]>({ queryKey: eventsKeyPrefix(principalId) })) {
    const hit = data?.find((v) => v.instanceId === instanceId);
    if (hit) return hit;
  }
  return undefined;
}

// Delegation and proposal mutations: no retry, no optimistic change, and their
// invalidation set is marked stale when they settle, failed or not.

function useDelegationMutation<K extends keyof typeof mutationKeys.delegations, V, R>(key: K, call: (client: ReturnType<typeof useTRPCClient>, v: V) => Promise<R>) {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.delegations[key],
    mutationFn: (v: V) => call(client, v),
    retry: false,
    onSettled: () => invalidateAfterDelegationChange(queryClient),
  });
}

export const useInviteDelegate = () => useDelegationMutation("invite", (c, v: Inputs["delegations"]["invite"]) => c.delegations.invite.mutate(v));
export const useResendInvite = () => useDelegationMutation("resendInvite", (c, v: Inputs["delegations"]["resendInvite"]) => c.delegations.resendInvite.mutate(v));
export const useUpdateDelegation = () => useDelegationMutation("update", (c, v: Inputs["delegations"]["update"]) => c.delegations.update.mutate(v));
export const useSuspendDelegation = () => useDelegationMutation("suspend", (c, v: Inputs["delegations"]["suspend"]) => c.delegations.suspend.mutate(v));
export const useResumeDelegation = () => useDelegationMutation("resume", (c, v: Inputs["delegations"]["resume"]) => c.delegations.resume.mutate(v));
export const useRevokeDelegation = () => useDelegationMutation("revoke", (c, v: Inputs["delegations"]["revoke"]) => c.delegations.revoke.mutate(v));
export const useAcceptInvitation = () => useDelegationMutation("accept", (c, v: Inputs["delegations"]["accept"]) => c.delegations.accept.mutate(v));
export const useDeclineInvitation = () => useDelegationMutation("decline", (c, v: Inputs["delegations"]["decline"]) => c.delegations.decline.mutate(v));

export function useLeaveDelegation() {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.delegations.leave,
    mutationFn: (v: Inputs["delegations"]["leave"]) => client.delegations.leave.mutate(v),
    retry: false,
    onSettled: (data) => invalidateAfterLeave(queryClient, data ? data.tenantId : null),
  });
}

export function useUpsertGrants() {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.grants.upsertMany,
    mutationFn: (v: Inputs["grants"]["upsertMany"]) => client.grants.upsertMany.mutate(v),
    retry: false,
    onSettled: () => invalidateAfterDelegationChange(queryClient),
  });
}

export function useDecideProposal() {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.proposals.decide,
    mutationFn: (v: Inputs["proposals"]["decide"]) => client.proposals.decide.mutate(v),
    retry: false,
    onSettled: (data) => invalidateAfterProposal(queryClient, data ? data.tenantId : null),
  });
}

export function useDecideManyProposals() {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.proposals.decideMany,
    mutationFn: (v: Inputs["proposals"]["decideMany"]) => client.proposals.decideMany.mutate(v),
    retry: false,
    onSettled: () => invalidateAfterDecideMany(queryClient),
  });
}

export function useWithdrawProposal() {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.proposals.withdraw,
    mutationFn: (v: Inputs["proposals"]["withdraw"]) => client.proposals.withdraw.mutate(v),
    retry: false,
    onSettled: (data) => invalidateAfterProposal(queryClient, data ? data.tenantId : null),
  });
}

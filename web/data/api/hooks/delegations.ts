import { useQuery } from "@tanstack/react-query";
import { useTRPC } from "../binding";
import { invalidateAfterDelegationChange, invalidateAfterLeave } from "../invalidation";
import { mutationKeys } from "../keys";
import { queryStaleTimeMs } from "../queryClient";
import { useServiceMutation, type Inputs } from "./mutation";

type DelegationInputs = Inputs["delegations"];
const keys = mutationKeys.delegations;

export function useDelegations(options: { enabled?: boolean } = {}) {
  const trpc = useTRPC();
  return useQuery({ ...trpc.delegations.list.queryOptions(), staleTime: queryStaleTimeMs, enabled: options.enabled ?? true });
}

export const useInviteDelegate = () =>
  useServiceMutation(keys.invite, (c, v: DelegationInputs["invite"]) => c.delegations.invite.mutate(v), invalidateAfterDelegationChange);
export const useResendInvite = () =>
  useServiceMutation(keys.resendInvite, (c, v: DelegationInputs["resendInvite"]) => c.delegations.resendInvite.mutate(v), invalidateAfterDelegationChange);
export const useUpdateDelegation = () =>
  useServiceMutation(keys.update, (c, v: DelegationInputs["update"]) => c.delegations.update.mutate(v), invalidateAfterDelegationChange);
export const useSuspendDelegation = () =>
  useServiceMutation(keys.suspend, (c, v: DelegationInputs["suspend"]) => c.delegations.suspend.mutate(v), invalidateAfterDelegationChange);
export const useResumeDelegation = () =>
  useServiceMutation(keys.resume, (c, v: DelegationInputs["resume"]) => c.delegations.resume.mutate(v), invalidateAfterDelegationChange);
export const useRevokeDelegation = () =>
  useServiceMutation(keys.revoke, (c, v: DelegationInputs["revoke"]) => c.delegations.revoke.mutate(v), invalidateAfterDelegationChange);
export const useAcceptInvitation = () =>
  useServiceMutation(keys.accept, (c, v: DelegationInputs["accept"]) => c.delegations.accept.mutate(v), invalidateAfterDelegationChange);
export const useDeclineInvitation = () =>
  useServiceMutation(keys.decline, (c, v: DelegationInputs["decline"]) => c.delegations.decline.mutate(v), invalidateAfterDelegationChange);
export const useLeaveDelegation = () =>
  useServiceMutation(keys.leave, (c, v: DelegationInputs["leave"]) => c.delegations.leave.mutate(v), (qc, data) => invalidateAfterLeave(qc, data ? data.tenantId : null));

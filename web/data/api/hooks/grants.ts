import { skipToken, useQuery } from "@tanstack/react-query";
import { useTRPC } from "../binding";
import { invalidateAfterDelegationChange } from "../invalidation";
import { mutationKeys } from "../keys";
import { useServiceMutation, type Inputs } from "./mutation";

export function useGrantsPreview(input: Inputs["grants"]["preview"] | null) {
  const trpc = useTRPC();
  return useQuery(trpc.grants.preview.queryOptions(input ?? skipToken));
}

export const useUpsertGrants = () =>
  useServiceMutation(mutationKeys.grants.upsertMany, (c, v: Inputs["grants"]["upsertMany"]) => c.grants.upsertMany.mutate(v), invalidateAfterDelegationChange);

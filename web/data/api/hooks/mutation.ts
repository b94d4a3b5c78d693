import { useMutation, useQueryClient, type MutationKey, type QueryClient } from "@tanstack/react-query";
import type { inferRouterInputs, inferRouterOutputs } from "@trpc/server";
import type { AppRouter } from "../client";
import { useTRPCClient } from "../binding";

export type Inputs = inferRouterInputs<AppRouter>;
export type Outputs = inferRouterOutputs<AppRouter>;
type Client = ReturnType<typeof useTRPCClient>;

/**
 * A mutation of the service that is sent once (no retry, no optimistic change) and whose
 * invalidation set is marked stale when it settles, failed or not.
 */
export function useServiceMutation<V, R>(
  key: MutationKey,
  call: (client: Client, variables: V) => Promise<R>,
  invalidate: (queryClient: QueryClient, data: R | undefined) => unknown,
) {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: key,
    mutationFn: (variables: V) => call(client, variables),
    retry: false,
    onSettled: (data) => invalidate(queryClient, data),
  });
}

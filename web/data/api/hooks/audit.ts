import { useInfiniteQuery } from "@tanstack/react-query";
import { useTRPC } from "../binding";
import type { Inputs } from "./mutation";

type AuditInput = Omit<Inputs["audit"]["list"], "cursor">;

export function useAuditList(input: AuditInput, options: { enabled?: boolean } = {}) {
  const trpc = useTRPC();
  return useInfiniteQuery({
    ...trpc.audit.list.infiniteQueryOptions(input, { getNextPageParam: (last) => last.nextCursor ?? undefined }),
    enabled: options.enabled ?? true,
  });
}

import { useQuery } from "@tanstack/react-query";
import { useTRPC } from "../binding";

export function useConnections(options: { enabled?: boolean } = {}) {
  const trpc = useTRPC();
  return useQuery({ ...trpc.connections.list.queryOptions(), enabled: options.enabled ?? true });
}

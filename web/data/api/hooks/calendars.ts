import { useQuery, type QueryClient } from "@tanstack/react-query";
import { useTRPC } from "../binding";
import { eventsKeyPrefix } from "../keys";
import type { Inputs, Outputs } from "./mutation";

type EventViewOut = Outputs["events"]["week"][number];

export function useCalendars(principalId: string) {
  const trpc = useTRPC();
  return useQuery(trpc.calendars.list.queryOptions({ principalId: principalId as Inputs["calendars"]["list"]["principalId"] }));
}

export function useSets(principalId: string) {
  const trpc = useTRPC();
  return useQuery(trpc.sets.list.queryOptions({ principalId: principalId as Inputs["sets"]["list"]["principalId"] }));
}

/** The first cached view of an occurrence in any of the principal's week slices. */
export function findEventInCache(queryClient: QueryClient, principalId: string, instanceId: string): EventViewOut | undefined {
  for (const [, data] of queryClient.getQueriesData<EventViewOut[]>({ queryKey: eventsKeyPrefix(principalId) })) {
    const hit = data?.find((v) => v.instanceId === instanceId);
    if (hit) return hit;
  }
  return undefined;
}

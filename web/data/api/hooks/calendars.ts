import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { httpStatusOf } from "../errors";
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

/**
 * One occurrence as the service has it now, showing the cached copy from the
 * week slices at once; a failed load is tried again at most twice, and only
 * when it got no answer at all (an answer with a status will not change).
 */
export function useEventView(principalId: string, instanceId: string | null) {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  return useQuery({
    ...trpc.events.get.queryOptions({
      principalId: principalId as Inputs["events"]["get"]["principalId"],
      instanceId: (instanceId ?? "") as Inputs["events"]["get"]["instanceId"],
    }),
    enabled: instanceId !== null,
    placeholderData: () => (instanceId === null ? undefined : findEventInCache(queryClient, principalId, instanceId)),
    retry: (failures, error) => failures < 2 && httpStatusOf(error) === null,
  });
}

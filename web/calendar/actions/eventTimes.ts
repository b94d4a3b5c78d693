import type { QueryClient } from "@tanstack/react-query";
import type { EventTime, EventView } from "@pellory/contract";
import { eventsKeyPrefix } from "../../data/api/keys";
import { toIsoMillis } from "../time/instants";

export interface EventRange {
  start: string;
  end: string;
  allDay: boolean;
}

/** The start and end sent for a range: dates for all-day ranges, else instants in the event's zone (or the user's). */
export function eventTimes(range: EventRange, eventZone: string | null, userZone: string): { start: EventTime; end: EventTime } {
  if (range.allDay) return { start: { date: range.start.slice(0, 10) }, end: { date: range.end.slice(0, 10) } };
  const timeZone = eventZone ?? userZone;
  return { start: { instant: toIsoMillis(range.start), timeZone }, end: { instant: toIsoMillis(range.end), timeZone } };
}

function cachedViews(queryClient: QueryClient, principalId: string): EventView[] {
  return queryClient.getQueriesData<EventView[]>({ queryKey: eventsKeyPrefix(principalId) }).flatMap(([, data]) => data ?? []);
}

/** An occurrence in the principal's cached week slices. */
export function cachedEventView(queryClient: QueryClient, principalId: string, instanceId: string): EventView | undefined {
  return cachedViews(queryClient, principalId).find((v) => v.instanceId === instanceId);
}

/** The etag of an event (its own record, not an occurrence of another) in the principal's cached lists. */
export function cachedEtag(queryClient: QueryClient, principalId: string, eventId: string): string | null {
  const views = cachedViews(queryClient, principalId).filter((v) => v.eventId === eventId && v.etag !== null);
  return views[0]?.etag ?? null;
}

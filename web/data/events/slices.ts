import type { QueryClient, QueryKey } from "@tanstack/react-query";
import type { ApiClient } from "../api/client";
import { eventsKeyPrefix, weekEventsKey } from "../api/keys";
import { queryStaleTimeMs } from "../api/queryClient";
import { isAllDayTime, type EventTime, type EventView } from "@pellory/contract";
import type { Instant } from "@pellory/contract";
import { sliceRange } from "./midnight";
import { writesSettled } from "./pending";
import type { CachedSlice } from "./sliceTypes";

export type { CachedSlice, SliceUpdate } from "./sliceTypes";

/** A slice's range, kept in its query meta (and so in the offline cache). */
export interface SliceMeta {
  from: Instant;
  to: Instant;
  [key: string]: unknown;
}

export type WeekInput = Parameters<ApiClient["events"]["week"]["query"]>[0];

/**
 * The options of one week slice: its key, the fetch of its range (which waits while
 * writes for the principal are running and passes the query's cancellation signal on),
 * 30 seconds fresh, and its range in the meta.
 */
export function weekQueryOptions(client: ApiClient, principalId: string, setId: string | null, weekKey: string, timeZone: string) {
  const { from, to } = sliceRange(weekKey, timeZone);
  const input = { principalId, from, to, ...(setId !== null ? { setId } : {}) } as WeekInput;
  return {
    queryKey: weekEventsKey(principalId, setId, weekKey) as readonly ["events", string, string | null, string],
    queryFn: async ({ signal, client: queryClient, queryKey }: { signal: AbortSignal; client: QueryClient; queryKey: QueryKey }): Promise<EventView[]> => {
      // A week not loaded yet holds no optimistic change and loads at once.
      if (queryClient.getQueryData(queryKey) !== undefined) await writesSettled(queryClient, principalId, signal);
      // Marking the slices stale when the writes settle cancels this fetch and starts
      // a fresh one; the waiting one must not reach the service too.
      signal.throwIfAborted();
      return (await client.events.week.query(input, { signal })) as EventView[];
    },
    staleTime: queryStaleTimeMs,
    meta: { from, to } satisfies SliceMeta,
  };
}

function isSliceMeta(meta: unknown): meta is SliceMeta {
  const m = meta as Partial<SliceMeta> | undefined;
  return typeof m?.from === "string" && typeof m.to === "string";
}

/** Every cached query under `events` and the principal with a range in its meta and data. */
export function cachedSlices(queryClient: QueryClient, principalId: string): CachedSlice[] {
  const out: CachedSlice[] = [];
  for (const q of queryClient.getQueryCache().findAll({ queryKey: eventsKeyPrefix(principalId) })) {
    const data = q.state.data;
    if (!Array.isArray(data) || !isSliceMeta(q.meta)) continue;
    const setId = q.queryKey[2];
    out.push({ key: q.queryKey, setId: typeof setId === "string" ? setId : null, from: q.meta.from, to: q.meta.to, events: data as EventView[] });
  }
  return out;
}

/**
 * Whether an event from `start` to `end` belongs to a slice from `from` to `to`: it
 * starts before the slice ends, and ends after the slice begins or starts exactly there
 * (a zero-length event at the first midnight belongs; one ending there does not).
 */
export function overlapsSlice(start: string, end: string, from: string, to: string): boolean {
  const s = Date.parse(start), e = Date.parse(end), f = Date.parse(from), t = Date.parse(to);
  return s < t && (e > f || s === f);
}

/** Whether two lists hold the same event objects in the same order. */
export function sameEvents(a: readonly EventView[], b: readonly EventView[]): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

/** Order inside a slice after a change: by start, then the longer first. */
export function sortSliceEvents(events: EventView[]): EventView[] {
  return events
    .map((v) => ({ v, s: Date.parse(v.start), e: Date.parse(v.end) }))
    .sort((a, b) => a.s - b.s || b.e - a.e)
    .map((x) => x.v);
}

/** An event time as the instant an optimistic view shows: an all-day date at UTC midnight. */
export function eventTimeToInstant(time: EventTime): Instant {
  return isAllDayTime(time) ? `${time.date}T00:00:00.000Z` : time.instant;
}

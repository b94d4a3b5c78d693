import { useEffect, useMemo, useState } from "react";
import { useQueries, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useTRPCClient } from "../api/binding";
import type { ApiClient } from "../api/client";
import type { EventView } from "@pellory/contract";
import { addDays } from "@pellory/contract";
import { weekKeysForRange, type DayRange, type WeekStart } from "./weeks";
import { sameEvents, weekQueryOptions } from "./slices";

export interface EventRange {
  /** The slices' events in week order, each occurrence once (the first wins). */
  events: EventView[];
  isPending: boolean;
  isFetching: boolean;
  /** The first slice error in week order; the other weeks' events still show. */
  error: unknown;
  /** The oldest data time of the slices that have data, 0 when none has. */
  updatedAt: number;
}

export interface SliceState {
  data?: EventView[] | undefined;
  isPending: boolean;
  isFetching: boolean;
  error: unknown;
  dataUpdatedAt: number;
}

/**
 * The merged slices. Not a plain object, on purpose: the query library merges a plain combined
 * result into the last one field by field and index by index, which would hand back a copy of
 * every event that moved to another index (all of them when the range moves by a week), so
 * nothing drawn for an unchanged event could be kept.
 */
class MergedSlices implements EventRange {
  constructor(
    readonly events: EventView[],
    readonly isPending: boolean,
    readonly isFetching: boolean,
    readonly error: unknown,
    readonly updatedAt: number,
  ) {}
}

/**
 * Merges the slices of a range. `previous` is handed back as the events while it holds the same
 * event objects in the same order, so a change of loading state alone keeps the list too.
 */
export function combineSlices(results: readonly SliceState[], previous?: EventView[]): EventRange {
  const seen = new Set<string>();
  const events: EventView[] = [];
  let updatedAt = 0;
  for (const r of results) {
    if (r.data) updatedAt = updatedAt === 0 ? r.dataUpdatedAt : Math.min(updatedAt, r.dataUpdatedAt);
    for (const e of r.data ?? []) {
      if (seen.has(e.instanceId)) continue;
      seen.add(e.instanceId);
      events.push(e);
    }
  }
  return new MergedSlices(
    previous && sameEvents(events, previous) ? previous : events,
    results.some((r) => r.isPending),
    results.some((r) => r.isFetching),
    results.find((r) => r.error)?.error ?? null,
    updatedAt,
  );
}

/**
 * One hook's merge: it remembers its last events. The same function for the hook's whole life,
 * so the query library reuses the last result while the slices are unchanged and screens get
 * the same object back.
 */
function rangeCombiner(): (results: readonly SliceState[]) => EventRange {
  let last: EventView[] | undefined;
  return (results) => {
    const merged = combineSlices(results, last);
    last = merged.events;
    return merged;
  };
}

export interface EventRangeArgs {
  principalId: string;
  setId: string | null;
  timeZone: string;
  weekStartsOn: WeekStart;
  range: DayRange;
  enabled?: boolean;
}

/** Fetches the weeks either side of the given keys unless they are cached and fresh. */
export function prefetchNeighbours(
  queryClient: QueryClient, client: ApiClient, args: Omit<EventRangeArgs, "range" | "enabled">, weekKeys: readonly string[],
): Promise<void> {
  if (weekKeys.length === 0) return Promise.resolve();
  const before = addDays(weekKeys[0]!, -7);
  const after = addDays(weekKeys[weekKeys.length - 1]!, 7);
  return Promise.all(
    [before, after].map((week) => queryClient.prefetchQuery(weekQueryOptions(client, args.principalId, args.setId, week, args.timeZone))),
  ).then(() => undefined);
}

/** The events of a range of days, loaded as cached week slices, with the neighbouring weeks fetched ahead. */
export function useEventRange(args: EventRangeArgs): EventRange {
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  const { principalId, setId, timeZone, weekStartsOn } = args;
  const enabled = args.enabled ?? true;
  const { start, days } = args.range;
  const weekKeys = useMemo(() => weekKeysForRange({ start, days }, weekStartsOn), [start, days, weekStartsOn]);

  const [combine] = useState(rangeCombiner);
  const result = useQueries({
    queries: weekKeys.map((week) => ({ ...weekQueryOptions(client, principalId, setId, week, timeZone), enabled })),
    combine,
  });

  const first = weekKeys[0];
  const last = weekKeys[weekKeys.length - 1];
  useEffect(() => {
    if (!enabled || first === undefined || last === undefined) return;
    void prefetchNeighbours(queryClient, client, { principalId, setId, timeZone, weekStartsOn }, [first, last]);
  }, [enabled, first, last, queryClient, client, principalId, setId, timeZone, weekStartsOn]);

  return result;
}

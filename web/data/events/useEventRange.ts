import { useEffect, useMemo } from "react";
import { useQueries, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useTRPCClient } from "../api/binding";
import type { ApiClient } from "../api/client";
import type { EventView } from "@pellory/contract";
import { addDays } from "@pellory/contract";
import { weekKeysForRange, type DayRange, type WeekStart } from "./weeks";
import { weekQueryOptions } from "./slices";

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
 * Merges the slices of a range. Kept at module level: the query library reuses the
 * last result while the slices are unchanged, so screens get the same object back.
 */
export function combineSlices(results: readonly SliceState[]): EventRange {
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
  return {
    events,
    isPending: results.some((r) => r.isPending),
    isFetching: results.some((r) => r.isFetching),
    error: results.find((r) => r.error)?.error ?? null,
    updatedAt,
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

  const result = useQueries({
    queries: weekKeys.map((week) => ({ ...weekQueryOptions(client, principalId, setId, week, timeZone), enabled })),
    combine: combineSlices,
  });

  const first = weekKeys[0];
  const last = weekKeys[weekKeys.length - 1];
  useEffect(() => {
    if (!enabled || first === undefined || last === undefined) return;
    void prefetchNeighbours(queryClient, client, { principalId, setId, timeZone, weekStartsOn }, [first, last]);
  }, [enabled, first, last, queryClient, client, principalId, setId, timeZone, weekStartsOn]);

  return result;
}

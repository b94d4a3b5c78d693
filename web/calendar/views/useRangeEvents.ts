// Events of a range of days, read as the cached week slices of the API client. The week
// loader of the data layer takes this place once it is in the build.
import { useMemo } from "react";
import { useQueries } from "@tanstack/react-query";
import { useTRPCClient, weekEventsKey } from "../../data/api";
import type { EventView } from "../../data/contract";
import { addDays, daysBetween } from "../layout/dates";
import { weekRange } from "../layout/ranges";
import { toIsoMillis, zonedInstant } from "../time/instants";
import type { DateRange } from "../time/range";

export interface RangeEvents {
  events: EventView[];
  isPending: boolean;
  isFetching: boolean;
  error: unknown;
}

export function weekKeysOf(range: DateRange, weekStartsOn: 0 | 1): string[] {
  const keys: string[] = [];
  const end = addDays(range.start, range.days);
  for (let k = weekRange(range.start, weekStartsOn).start; daysBetween(k, end) > 0; k = addDays(k, 7)) keys.push(k);
  return keys;
}

export function useRangeEvents(args: {
  principalId: string;
  setId: string | null;
  timeZone: string;
  weekStartsOn: 0 | 1;
  range: DateRange;
  enabled?: boolean;
}): RangeEvents {
  const client = useTRPCClient();
  const { principalId, setId, timeZone, weekStartsOn, range } = args;
  const keys = useMemo(() => weekKeysOf(range, weekStartsOn), [range, weekStartsOn]);
  return useQueries({
    queries: keys.map((week) => {
      const from = toIsoMillis(zonedInstant(week, "00:00", timeZone));
      const to = toIsoMillis(zonedInstant(addDays(week, 7), "00:00", timeZone));
      return {
        queryKey: weekEventsKey(principalId, setId, week),
        queryFn: ({ signal }: { signal: AbortSignal }) =>
          client.events.week.query(
            { principalId, from, to, ...(setId ? { setId } : {}) } as Parameters<typeof client.events.week.query>[0],
            { signal },
          ) as Promise<EventView[]>,
        staleTime: 30_000,
        meta: { from, to },
        enabled: args.enabled ?? true,
      };
    }),
    combine: combineSlices,

  });
}

type SliceResult = { data?: EventView[] | undefined; isPending: boolean; isFetching: boolean; error: unknown };

// Module level, so an unchanged set of slices gives the same combined object.
function combineSlices(results: SliceResult[]): RangeEvents {
  const seen = new Set<string>();
  const events: EventView[] = [];
  for (const r of results) {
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
  };
}

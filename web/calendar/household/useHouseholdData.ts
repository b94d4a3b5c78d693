import { useMemo } from "react";
import { useQueries } from "@tanstack/react-query";
import type { CalendarItem, EventView, Principal } from "@pellory/contract";
import { useTRPC, useTRPCClient } from "../../data/api/binding";
import { weekKeysForRange, weekQueryOptions, type WeekStart } from "../../data/events";
import type { DateRange } from "../time/range";

/** How long a calendar list counts as fresh here: the household reads several at once. */
export const calendarsFreshMs = 60_000;

export interface HouseholdData {
  calendarsByUser: Map<string, CalendarItem[]>;
  events: EventView[];
  pending: boolean;
  /** Every calendar list has answered, with data or a failure. */
  calendarsReady: boolean;
}

/** Each principal's calendars and the week queries covering the range (no set), merged. */
export function useHouseholdData(principals: readonly Principal[], range: DateRange, zone: string, weekStartsOn: WeekStart): HouseholdData {
  const trpc = useTRPC();
  const client = useTRPCClient();
  const calendarQueries = useQueries({
    queries: principals.map((p) => ({
      ...trpc.calendars.list.queryOptions({ principalId: p.userId as never }),
      staleTime: calendarsFreshMs,
    })),
  });
  const weeks = weekKeysForRange(range, weekStartsOn);
  const weekQueries = useQueries({
    queries: principals.flatMap((p) => weeks.map((week) => weekQueryOptions(client, p.userId, null, week, zone))),
  });

  // The query results are new arrays each render; their update times tell when the data changed.
  const calendarsStamp = calendarQueries.map((q) => q.dataUpdatedAt).join();
  const weeksStamp = weekQueries.map((q) => q.dataUpdatedAt).join();
  const latest = { calendarQueries, weekQueries };
  const calendarsByUser = useMemo(() => {
    const out = new Map<string, CalendarItem[]>();
    principals.forEach((p, i) => out.set(p.userId, (latest.calendarQueries[i]?.data as CalendarItem[] | undefined) ?? []));
    return out;
  }, [principals, calendarsStamp]);
  const events = useMemo(() => {
    const seen = new Set<string>();
    const out: EventView[] = [];
    for (const q of latest.weekQueries) {
      for (const view of (q.data ?? []) as EventView[]) {
        if (seen.has(view.instanceId)) continue;
        seen.add(view.instanceId);
        out.push(view);
      }
    }
    return out;
  }, [weeksStamp]);
  return {
    calendarsByUser,
    events,
    pending: weekQueries.some((q) => q.isPending) || calendarQueries.some((q) => q.isPending),
    calendarsReady: calendarQueries.every((q) => q.data !== undefined || q.isError),
  };
}

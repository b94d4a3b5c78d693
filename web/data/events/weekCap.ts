// The query cache keeps every week slice for the offline cache's seven days; paging through a year
// would keep a year of events in memory. This keeps the slices no screen shows to a fixed number,
// dropping the ones shown longest ago first.
import type { Query, QueryClient } from "@tanstack/react-query";

export const idleWeekSliceLimit = 52;

function isWeekSlice(query: Query): boolean {
  return query.queryKey[0] === "events";
}

/** Bounds the week slices without observers; returns the unsubscribe function. */
export function boundWeekSlices(queryClient: QueryClient, limit = idleWeekSliceLimit): () => void {
  const cache = queryClient.getQueryCache();
  const lastShown = new Map<string, number>();
  let tick = 0;
  return cache.subscribe((event) => {
    const query = event.query;
    if (!isWeekSlice(query)) return;
    if (event.type === "removed") {
      lastShown.delete(query.queryHash);
      return;
    }
    if (event.type !== "added" && event.type !== "observerAdded" && event.type !== "observerRemoved") return;
    lastShown.set(query.queryHash, ++tick);
    if (event.type === "observerAdded") return;
    const idle = cache.getAll().filter((q) => isWeekSlice(q) && !q.isActive() && q.state.fetchStatus !== "fetching");
    if (idle.length <= limit) return;
    idle.sort((a, b) => (lastShown.get(a.queryHash) ?? 0) - (lastShown.get(b.queryHash) ?? 0));
    for (const stale of idle.slice(0, idle.length - limit)) cache.remove(stale);
  });
}

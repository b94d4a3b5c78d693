import type { Query, QueryClient } from "@tanstack/react-query";
import type { InstantRange, LiveMessage } from "@pellory/contract";
import { eventsKeyPrefix, procedureKeyPrefix } from "../api/keys";
import { overlapsSlice } from "../events/slices";

export interface LiveInvalidator {
  handleEvent(message: LiveMessage): Promise<void>;
  resync(): Promise<void>;
}

function sliceRangeOf(query: Query): { from: string; to: string } | null {
  const meta = query.meta as { from?: unknown; to?: unknown } | undefined;
  return typeof meta?.from === "string" && typeof meta.to === "string" ? { from: meta.from, to: meta.to } : null;
}

/** Marks stale exactly the cached data each live message concerns; what is on screen refetches. */
export function liveInvalidator(queryClient: QueryClient): LiveInvalidator {
  const under = (...paths: string[]) => Promise.all(paths.map((p) => queryClient.invalidateQueries({ queryKey: procedureKeyPrefix(p) })));
  const allSlices = (principalId: string) => queryClient.invalidateQueries({ queryKey: eventsKeyPrefix(principalId) });
  // A slice whose range is unknown may hold the change, so it goes too.
  const slicesTouching = (principalId: string, range: InstantRange) =>
    queryClient.invalidateQueries({
      queryKey: eventsKeyPrefix(principalId),
      predicate: (q) => {
        const slice = sliceRangeOf(q);
        return slice === null || overlapsSlice(range.from, range.to, slice.from, slice.to);
      },
    });

  return {
    async handleEvent(message) {
      switch (message.type) {
        case "calendar.changed":
          await Promise.all([
            message.range === null ? allSlices(message.principalId) : slicesTouching(message.principalId, message.range),
            under("events.get", "search"),
          ]);
          return;
        case "proposal.created":
        case "proposal.decided":
          await Promise.all([allSlices(message.principalId), under("proposals", "audit")]);
          return;
        case "delegation.changed":
          await Promise.all([allSlices(message.principalId), under("auth.me", "delegations", "grants", "calendars", "sets")]);
          return;
        case "sync.error":
          await under("connections", "calendars");
          return;
        case "agent.status":
          await under("agents", "connections");
          return;
        case "notification.created":
          await under("notifications.list");
          return;
      }
    },
    async resync() {
      await queryClient.invalidateQueries();
    },
  };
}

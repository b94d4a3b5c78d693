import { useCallback } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useRouter } from "@tanstack/react-router";
import type { EventView } from "@pellory/contract";
import { addDays } from "../../calendar/layout/dates";
import { useComposer, type ComposerDraft } from "../../calendar/composer";
import { useEditingEvent } from "../../calendar/form";
import { focusQuickAdd } from "../../calendar/quickadd";
import { addMinutes, defaultStart, periodRange, type CalendarLocation, type WeekStart } from "../../calendar/time";
import { findEventInCache, useTRPC } from "../../data/api";
import { useShell } from "./context";

const WIDE_SCREEN = "(min-width: 1024px)";

/**
 * The day a new event from the keyboard starts on. `within` takes today only
 * when it lies in the shown range; `onOrAfter` whenever the range has begun.
 */
export function newEventDay(location: CalendarLocation, today: string, weekStartsOn: WeekStart, rule: "within" | "onOrAfter"): string {
  const range = periodRange(location, weekStartsOn);
  const last = addDays(range.start, range.days - 1);
  const takesToday = rule === "within" ? today >= range.start && today <= last : today >= range.start;
  return takesToday ? today : range.start;
}

/** A timed half-hour draft at the day's default start, in the user's zone. */
export function newEventDraft(day: string, zone: string, now: number = Date.now()): ComposerDraft {
  const start = defaultStart(day, zone, now);
  return { start, end: addMinutes(start, 30), allDay: false, timeZone: zone };
}

/** Quick add from the keyboard: the rail drawer first on narrow windows, then the input's focus once it is there. */
export function useFocusQuickAdd(): () => void {
  const { setRailOpen } = useShell();
  return useCallback(() => {
    if (!window.matchMedia(WIDE_SCREEN).matches) setRailOpen(true);
    requestAnimationFrame(() => focusQuickAdd());
  }, [setRailOpen]);
}

function addressWithout(key: string, pathname: string, params: URLSearchParams, hash: string): string {
  params.delete(key);
  const query = params.toString();
  return `${pathname}${query ? `?${query}` : ""}${hash ? `#${hash}` : ""}`;
}

/**
 * Closes the draft, leaves edit mode and takes the event out of the address,
 * reading the address when called (not when the caller rendered), so a close
 * after an awaited delete never undoes a navigation made meanwhile. With an
 * id, nothing happens unless that instance is still the open one.
 */
export function useCloseOpenEvent(): (instanceId?: string) => void {
  const router = useRouter();
  return useCallback(
    (instanceId) => {
      const { pathname, searchStr, hash } = router.state.location;
      const params = new URLSearchParams(searchStr);
      const open = params.get("e");
      if (instanceId !== undefined && open !== instanceId) return;
      useComposer.getState().close();
      useEditingEvent.getState().edit(null);
      if (open !== null) void router.navigate({ href: addressWithout("e", pathname, params, hash) });
    },
    [router],
  );
}

/** The open instance as the query cache has it at the moment of asking: its own entry, else the cached weeks. */
export function useCachedEventLookup(): (instanceId: string) => EventView | null {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const { principal } = useShell();
  const principalId = principal.userId;
  return useCallback(
    (instanceId) => {
      const key = trpc.events.get.queryKey({ principalId, instanceId } as Parameters<typeof trpc.events.get.queryKey>[0]);
      const own = queryClient.getQueryData<EventView>(key);
      return own ?? findEventInCache(queryClient, principalId, instanceId) ?? null;
    },
    [trpc, queryClient, principalId],
  );
}

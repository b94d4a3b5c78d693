import { useCallback, useMemo } from "react";
import { useNavigate, useRouter, useRouterState } from "@tanstack/react-router";
import { useLastLocation } from "./lastLocation";
import { calendarHref, calendarTarget, parseCalendarLocation } from "./location";
import type { CalendarLocation, ViewId } from "./views";

export interface CalendarLocationState {
  location: CalendarLocation;
  /** True only when the address itself names a calendar location. */
  onCalendar: boolean;
}

/** The calendar location of the address, else the one last shown, else this week. */
export function useCalendarLocation(today: string): CalendarLocationState {
  // Only the place is subscribed to, and the same place keeps the same object: an address change
  // that leaves it (a search text, an opened event) draws neither this hook's user nor its readers.
  const named = useRouterState({
    select: (s) => {
      const parsed = parseCalendarLocation(s.location.pathname, s.location.searchStr, today);
      return parsed ? `${parsed.view} ${parsed.anchor}` : null;
    },
  });
  const remembered = useLastLocation((s) => s.location);
  const [view, anchor] = named !== null ? (named.split(" ") as [ViewId, string]) : [remembered?.view ?? "week", remembered?.anchor ?? today];
  const onCalendar = named !== null;
  return useMemo(() => ({ location: { view, anchor }, onCalendar }), [view, anchor, onCalendar]);
}

export interface NavigateCalendarOptions {
  search?: Record<string, unknown>;
  replace?: boolean;
}

export type NavigateCalendar = (location: CalendarLocation, options?: NavigateCalendarOptions) => void;

// The address is read when called, not subscribed to: the callback stays the same, so its users
// are not drawn again with every address change, and two calls in one task build on each other.
export function useNavigateCalendar(): NavigateCalendar {
  const navigate = useNavigate();
  const router = useRouter();
  return useCallback(
    (location, options = {}) => {
      const target = calendarTarget(location, router.latestLocation.searchStr, options.search ?? {});
      void navigate({ href: calendarHref(target), replace: options.replace ?? false });
    },
    [navigate, router],
  );
}

export type SearchPatch = (values: Record<string, string | undefined>, options?: { replace?: boolean }) => void;

/** Changes only the given search parameters of the current address; undefined or "" removes one. */
export function useSearchPatch(): SearchPatch {
  const navigate = useNavigate();
  const router = useRouter();
  return useCallback(
    (values, options = {}) => {
      const location = router.latestLocation;
      const params = new URLSearchParams(location.searchStr);
      for (const [key, value] of Object.entries(values)) {
        if (value === undefined || value === "") params.delete(key);
        else params.set(key, value);
      }
      const query = params.toString();
      const hash = location.hash ? `#${location.hash}` : "";
      void navigate({ href: `${location.pathname}${query ? `?${query}` : ""}${hash}`, replace: options.replace ?? false });
    },
    [navigate, router],
  );
}

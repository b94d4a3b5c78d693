import { useCallback, useMemo } from "react";
import { useNavigate, useRouter, useRouterState } from "@tanstack/react-router";
import { useLastLocation } from "./lastLocation";
import { calendarHref, calendarTarget, parseCalendarLocation } from "./location";
import type { CalendarLocation } from "./views";

export interface CalendarLocationState {
  location: CalendarLocation;
  /** True only when the address itself names a calendar location. */
  onCalendar: boolean;
}

/** The calendar location of the address, else the one last shown, else this week. */
export function useCalendarLocation(today: string): CalendarLocationState {
  const pathname = useRouterState({ select: (s) => s.location.pathname });
  const searchStr = useRouterState({ select: (s) => s.location.searchStr });
  const remembered = useLastLocation((s) => s.location);
  const parsed = parseCalendarLocation(pathname, searchStr, today);
  const location = parsed ?? remembered ?? { view: "week", anchor: today };
  const onCalendar = parsed !== null;
  // The same place keeps the same object, so an address change that leaves it (a search text, an
  // opened event) does not redraw everything that reads it.
  const { view, anchor } = location;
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

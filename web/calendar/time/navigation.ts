import { useCallback } from "react";
import { useNavigate, useRouterState } from "@tanstack/react-router";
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
  if (parsed) return { location: parsed, onCalendar: true };
  return { location: remembered ?? { view: "week", anchor: today }, onCalendar: false };
}

export interface NavigateCalendarOptions {
  search?: Record<string, unknown>;
  replace?: boolean;
}

export type NavigateCalendar = (location: CalendarLocation, options?: NavigateCalendarOptions) => void;

export function useNavigateCalendar(): NavigateCalendar {
  const navigate = useNavigate();
  const searchStr = useRouterState({ select: (s) => s.location.searchStr });
  return useCallback(
    (location, options = {}) => {
      const target = calendarTarget(location, searchStr, options.search ?? {});
      void navigate({ href: calendarHref(target), replace: options.replace ?? false });
    },
    [navigate, searchStr],
  );
}

export type SearchPatch = (values: Record<string, string | undefined>, options?: { replace?: boolean }) => void;

/** Changes only the given search parameters of the current address; undefined or "" removes one. */
export function useSearchPatch(): SearchPatch {
  const navigate = useNavigate();
  const location = useRouterState({ select: (s) => s.location });
  return useCallback(
    (values, options = {}) => {
      const params = new URLSearchParams(location.searchStr);
      for (const [key, value] of Object.entries(values)) {
        if (value === undefined || value === "") params.delete(key);
        else params.set(key, value);
      }
      const query = params.toString();
      const hash = location.hash ? `#${location.hash}` : "";
      void navigate({ href: `${location.pathname}${query ? `?${query}` : ""}${hash}`, replace: options.replace ?? false });
    },
    [navigate, location],
  );
}

import { isIsoDate } from "@pellory/contract";
import { isYearMonth } from "./instants";
import type { CalendarLocation } from "./views";

/** Search parameters as the router hands them over, or as raw text. */
export type SearchInput = Record<string, unknown> | URLSearchParams | string;

function searchValue(search: SearchInput, key: string): unknown {
  if (typeof search === "string") return new URLSearchParams(search).get(key) ?? undefined;
  if (search instanceof URLSearchParams) return search.get(key) ?? undefined;
  return search[key];
}

/** The calendar location an address names, or null when it is no calendar address. */
export function parseCalendarLocation(pathname: string, search: SearchInput, today: string): CalendarLocation | null {
  const segments = pathname.split("/");
  const kind = segments[1] ?? "";
  const value = segments[2] ?? "";
  switch (kind) {
    case "w":
    case "d":
    case "3d": {
      if (!value) return null;
      const view = kind === "w" ? "week" : kind === "d" ? "day" : "3day";
      return { view, anchor: isIsoDate(value) ? value : today };
    }
    case "m":
      if (!value) return null;
      return { view: "month", anchor: `${isYearMonth(value) ? value : today.slice(0, 7)}-01` };
    case "a": {
      if (value) return null;
      const date = searchValue(search, "date");
      return { view: "agenda", anchor: typeof date === "string" && isIsoDate(date) ? date : today };
    }
    default:
      return null;
  }
}

/** Parameters that follow the calendar from one period or view to the next. */
export const carriedSearchKeys = ["set", "p", "e"] as const;

export interface CalendarTarget {
  pathname: string;
  search: Record<string, string>;
}

/** The path of a location, without search parameters. */
export function calendarPath(location: CalendarLocation): string {
  switch (location.view) {
    case "week":
      return `/w/${location.anchor}`;
    case "day":
      return `/d/${location.anchor}`;
    case "3day":
      return `/3d/${location.anchor}`;
    case "month":
      return `/m/${location.anchor.slice(0, 7)}`;
    case "agenda":
      return "/a";
  }
}

/**
 * Where navigating to a location goes: `set`, `p` and `e` are carried over
 * from the current search unless the caller's search names them (even as
 * undefined); only non-empty text values are kept.
 */
export function calendarTarget(
  location: CalendarLocation,
  current: SearchInput,
  search: Record<string, unknown> = {},
): CalendarTarget {
  const merged: Record<string, unknown> = {};
  for (const key of carriedSearchKeys) merged[key] = searchValue(current, key);
  for (const key of Object.keys(search)) merged[key] = search[key];
  if (location.view === "agenda") merged.date = location.anchor;
  const kept: Record<string, string> = {};
  for (const [key, value] of Object.entries(merged)) {
    if (typeof value === "string" && value !== "") kept[key] = value;
  }
  return { pathname: calendarPath(location), search: kept };
}

/** The address of a target as text: path, then its search parameters. */
export function calendarHref(target: CalendarTarget): string {
  const query = new URLSearchParams(target.search).toString();
  return query ? `${target.pathname}?${query}` : target.pathname;
}

import { useEffect, useMemo, useState, type ReactNode } from "react";
import { useRouterState } from "@tanstack/react-router";
import { useCalendars, useConnections, useSets } from "../../data/api";
import { useCalendarHues } from "../../calendar/views/hues";
import type { CalendarItem, CalendarSet, Connection, Me } from "@pellory/contract";
import { useCurrentPrincipal } from "../../data/session";
import { displayZone, useAdoptBrowserZone, useCalendarLocation, useToday } from "../../calendar/time";
import { ShellContext, ShellPlaceContext, type ShellState } from "./context";
import { WeekStartContext } from "../../design/ui/fields/weekStart";
import { EventActionsProvider } from "../../calendar/actions";
import { useLiveSync } from "../../data/live";

const noCalendars: CalendarItem[] = [];
const noSets: CalendarSet[] = [];
const noConnections: Connection[] = [];

export interface ShellLayoutProps {
  me: Me;
  children?: ReactNode;
  /** Live updates for this user; the quick-add window goes without. */
  realtime?: boolean;
}

/** Any move closes the drawn-out rail. On its own, so an address change draws only this. */
function RailClosesOnMove({ setRailOpen }: { setRailOpen: (open: boolean) => void }) {
  const href = useRouterState({ select: (s) => s.location.href });
  useEffect(() => setRailOpen(false), [href, setRailOpen]);
  return null;
}

/** Provides the shell context for one signed-in user, and keeps that user's data current. */
export function ShellLayout({ me, children, realtime = true }: ShellLayoutProps) {
  const { user } = me;
  useLiveSync(realtime ? user.id : null);
  const principal = useCurrentPrincipal(me);
  const isSelf = principal.userId === user.id;
  const timeZone = displayZone(user.timeZone);
  const today = useToday(user.timeZone);
  const place = useCalendarLocation(today);

  const calendarsQuery = useCalendars(principal.userId);
  const setsQuery = useSets(principal.userId);
  const connectionsQuery = useConnections({ enabled: isSelf });
  const calendars = (calendarsQuery.data as CalendarItem[] | undefined) ?? noCalendars;
  const hues = useCalendarHues(calendarsQuery.data);
  const sets = (setsQuery.data as CalendarSet[] | undefined) ?? noSets;
  const setId = useRouterState({ select: (s) => (s.location.search as Record<string, unknown>).set });
  const connections = isSelf ? ((connectionsQuery.data as Connection[] | undefined) ?? noConnections) : noConnections;

  const [railOpen, setRailOpen] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);

  useAdoptBrowserZone(user);

  // Kept apart from the value below: the calendar view keeps its items while this map stays the
  // same.
  const calendarsById = useMemo(() => new Map(calendars.map((c) => [c.id, c])), [calendars]);
  const value = useMemo<ShellState>(() => {
    return {
      me,
      principal,
      isSelf,
      timeZone,
      secondaryTimeZone: user.secondaryTimeZone ? displayZone(user.secondaryTimeZone) : null,
      weekStartsOn: user.weekStartsOn,
      locale: user.locale.trim() || "en-US",
      today,
      calendars,
      calendarsById,
      hues,
      calendarsReady: calendarsQuery.data !== undefined,
      sets,
      activeSet: typeof setId === "string" ? (sets.find((s) => s.id === setId) ?? null) : null,
      connections,
      railOpen,
      setRailOpen,
      paletteOpen,
      setPaletteOpen,
    };
  }, [me, principal, isSelf, timeZone, user, today, calendars, hues, calendarsQuery.data, calendarsById, sets, setId, connections, railOpen, paletteOpen]);

  // Date fields anywhere in the signed-in app start their weeks on the user's day; every event change
  // goes to the principal shown.
  return (
    <ShellContext.Provider value={value}>
      <ShellPlaceContext.Provider value={place}>
        <WeekStartContext.Provider value={value.weekStartsOn}>
          <EventActionsProvider principal={principal} setId={value.activeSet?.id ?? null} userTimeZone={timeZone} calendars={value.calendarsById}>
            <RailClosesOnMove setRailOpen={setRailOpen} />
            {children}
          </EventActionsProvider>
        </WeekStartContext.Provider>
      </ShellPlaceContext.Provider>
    </ShellContext.Provider>
  );
}

import { createContext, useContext } from "react";
import type { CalendarItem, CalendarSet, Connection, Me, Principal } from "@pellory/contract";
import type { CalendarLocation } from "../../calendar/time";
import type { PaletteHue } from "../../design/tokens/palette";

export interface ShellState {
  me: Me;
  principal: Principal;
  isSelf: boolean;
  timeZone: string;
  secondaryTimeZone: string | null;
  weekStartsOn: 0 | 1;
  locale: string;
  today: string;
  calendars: CalendarItem[];
  calendarsById: ReadonlyMap<string, CalendarItem>;
  hues: ReadonlyMap<string, PaletteHue>;
  calendarsReady: boolean;
  sets: CalendarSet[];
  activeSet: CalendarSet | null;
  connections: Connection[];
  railOpen: boolean;
  setRailOpen: (open: boolean) => void;
  paletteOpen: boolean;
  setPaletteOpen: (open: boolean) => void;
}

/** The calendar place, which changes with the address; kept apart so most readers do not. */
export interface ShellPlace {
  location: CalendarLocation;
  onCalendar: boolean;
}

export type ShellContextValue = ShellState & ShellPlace;

export const ShellContext = createContext<ShellState | null>(null);
export const ShellPlaceContext = createContext<ShellPlace | null>(null);

/** What the signed-in screens know about whose calendars they show, and the shell's own state. */
export function useShell(): ShellState {
  const shell = useContext(ShellContext);
  if (!shell) throw new Error("useShell outside ShellLayout");
  return shell;
}

/** The calendar location the shell shows or last showed. */
export function useShellPlace(): ShellPlace {
  const place = useContext(ShellPlaceContext);
  if (!place) throw new Error("useShellPlace outside ShellLayout");
  return place;
}

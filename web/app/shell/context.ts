import { createContext, useContext } from "react";
import type { CalendarItem, CalendarSet, Connection, Me, Principal } from "@pellory/contract";
import type { CalendarLocation } from "../../calendar/time";
import type { PaletteHue } from "../../design/tokens/palette";

export interface ShellContextValue {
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
  location: CalendarLocation;
  onCalendar: boolean;
  railOpen: boolean;
  setRailOpen: (open: boolean) => void;
  paletteOpen: boolean;
  setPaletteOpen: (open: boolean) => void;
}

export const ShellContext = createContext<ShellContextValue | null>(null);

/** What the signed-in screens know about whose calendars they show, and the shell's own state. */
export function useShell(): ShellContextValue {
  const shell = useContext(ShellContext);
  if (!shell) throw new Error("useShell outside ShellLayout");
  return shell;
}

import { createContext, useContext, type ReactNode } from "react";
import type { Density } from "../../design/tokens/density";
import type { PaletteHue } from "../../design/tokens/palette";
import type { GridCapabilities, GridEvent } from "./gridEvent";

export type ItemPlacement = "block" | "chip" | "agenda";

export interface ItemColour {
  kind: "calendar" | "person";
  hue: PaletteHue;
  fill?: 1 | 2 | 3;
}

export interface GridContextValue {
  timeZone: string;
  secondaryTimeZone: string | null;
  locale: string;
  density: Density;
  hourHeight: number;
  slotMinutes: number;
  snapMinutes: number;
  colorFor: (item: GridEvent) => ItemColour;
  capabilities: (item: GridEvent) => GridCapabilities;
  renderEventAction: ((item: GridEvent, placement: ItemPlacement) => ReactNode) | undefined;
  open: (id: string) => void;
  announce: (text: string) => void;
  hintId: string;
  selectedId: string | null;
}

export interface GridClock {
  nowMs: number;
  today: string;
}

export const GridContext = createContext<GridContextValue | null>(null);
export const ClockContext = createContext<GridClock | null>(null);

export function useGrid(): GridContextValue {
  const value = useContext(GridContext);
  if (!value) throw new Error("Calendar grid components must be rendered inside <CalendarGrid>");
  return value;
}

export function useGridClock(): GridClock {
  const value = useContext(ClockContext);
  if (!value) throw new Error("Calendar grid components must be rendered inside <CalendarGrid>");
  return value;
}

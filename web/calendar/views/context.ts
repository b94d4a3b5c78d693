import { createContext, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { Density } from "../../design/tokens/density";
import type { PaletteHue } from "../../design/tokens/palette";
import type { InteractionState } from "../interaction/state";
import { useStoreValue } from "../interaction/store";
import type { GridCapabilities, GridEvent } from "./gridEvent";

export type ItemPlacement = "block" | "chip" | "agenda";

export interface ItemColour {
  kind: "calendar" | "person";
  hue: PaletteHue;
  fill?: 1 | 2 | 3;
}

export interface CreateRange {
  start: string;
  end: string;
  allDay: boolean;
}

/** The selected item's id, read per item so a new selection redraws two items, not all. */
export interface SelectionStore {
  get: () => string | null;
  subscribe: (listener: () => void) => () => void;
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
  /** Opens an item, or announces that it has no details when it cannot be opened. */
  open: (id: string) => void;
  /** Creation, moving and resizing for the interaction layer: each checks what is allowed, calls the owner and announces the result. */
  create: (range: CreateRange, laneId?: string) => void;
  move: (id: string, range: CreateRange, lane?: { laneId: string }) => void;
  resize: (id: string, range: CreateRange) => void;
  announce: (text: string) => void;
  hintId: string;
  selection: SelectionStore;
  /** Whether empty space and keys create events, a click the default length, and the week's first day. */
  canCreate: boolean;
  createOnClick: boolean;
  defaultEventMinutes: number;
  weekStartsOn: 0 | 1;
  interaction: InteractionState;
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

export function useIsSelected(id: string): boolean {
  const { selection } = useGrid();
  return useSyncExternalStore(selection.subscribe, () => selection.get() === id, () => selection.get() === id);
}

/** Whether an event segment is the one in the tab order. */
export function useIsTabStop(key: string): boolean {
  const { interaction } = useGrid();
  return useStoreValue(interaction.tabStop, (t) => t?.key === key);
}

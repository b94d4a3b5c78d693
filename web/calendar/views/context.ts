import { createContext, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { Density } from "../../design/tokens/density";
import type { PaletteHue } from "../../design/tokens/palette";
import type { InteractionState, TabStop } from "../interaction/state";
import type { ValueStore } from "../interaction/store";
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


// One listener per grid item for both stores: a subscription per item and store was a measurable
// part of mounting a busy week. Kept per pair of stores so the subscription stays the same object.
const bothStores = new WeakMap<SelectionStore, WeakMap<ValueStore<TabStop | null>, (listener: () => void) => () => void>>();

function subscribeBoth(selection: SelectionStore, tabStop: ValueStore<TabStop | null>): (listener: () => void) => () => void {
  let byTabStop = bothStores.get(selection);
  if (!byTabStop) {
    byTabStop = new WeakMap();
    bothStores.set(selection, byTabStop);
  }
  let subscribe = byTabStop.get(tabStop);
  if (!subscribe) {
    subscribe = (listener) => {
      const offSelection = selection.subscribe(listener);
      const offTabStop = tabStop.subscribe(listener);
      return () => {
        offSelection();
        offTabStop();
      };
    };
    byTabStop.set(tabStop, subscribe);
  }
  return subscribe;
}

/** Whether an event segment is selected and whether it is the one in the tab order, from one subscription. */
export function useItemState(id: string, key: string): { selected: boolean; tabStop: boolean } {
  const { selection, interaction } = useGrid();
  const read = () => (selection.get() === id ? 1 : 0) | (interaction.tabStop.get()?.key === key ? 2 : 0);
  const bits = useSyncExternalStore(subscribeBoth(selection, interaction.tabStop), read, read);
  return { selected: (bits & 1) !== 0, tabStop: (bits & 2) !== 0 };
}

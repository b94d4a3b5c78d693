import { create } from "zustand";
import type { CalendarLocation } from "./views";

interface LastLocationState {
  location: CalendarLocation | null;
  remember: (location: CalendarLocation) => void;
}

/** The calendar location last shown during this page's life (not persisted). */
export const useLastLocation = create<LastLocationState>((set, get) => ({
  location: null,
  remember: (location) => {
    const current = get().location;
    if (current && current.view === location.view && current.anchor === location.anchor) return;
    set({ location: { view: location.view, anchor: location.anchor } });
  },
}));

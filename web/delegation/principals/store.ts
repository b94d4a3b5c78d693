import { create } from "zustand";

interface PrincipalMenuState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

/** Whether the "Whose calendars" menu is open; the switcher, P and the palette share it. */
export const usePrincipalMenu = create<PrincipalMenuState>((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
}));

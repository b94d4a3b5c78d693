import { create } from "zustand";

interface InviteDialogState {
  open: boolean;
  show: () => void;
  hide: () => void;
}

/** Whether the invite dialog is open; the rail, palette, settings and the empty inbox open it. */
export const useInviteDialog = create<InviteDialogState>((set) => ({
  open: false,
  show: () => set({ open: true }),
  hide: () => set({ open: false }),
}));

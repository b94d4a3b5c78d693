import { create } from "zustand";

interface InboxOpenState {
  open: boolean;
  setOpen: (open: boolean) => void;
  toggle: () => void;
}

/** Whether the inbox popover is open; the inbox screens and the shortcut share it. */
export const useInboxOpen = create<InboxOpenState>((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  toggle: () => set((s) => ({ open: !s.open })),
}));

import { create } from "zustand";

export type InboxTab = "approvals" | "activity";

interface InboxPanelStore {
  open: boolean;
  tab: InboxTab;
  setOpen: (open: boolean) => void;
  setTab: (tab: InboxTab) => void;
  /** Opens the popover, on the given tab or the one it had. */
  show: (tab?: InboxTab) => void;
  toggle: () => void;
}

/** The one inbox popover store: the header button, Mod+I and the rail's badges all open it. */
export const useInboxPanel = create<InboxPanelStore>((set) => ({
  open: false,
  tab: "approvals",
  setOpen: (open) => set({ open }),
  setTab: (tab) => set({ tab }),
  show: (tab) => set((s) => ({ open: true, tab: tab ?? s.tab })),
  toggle: () => set((s) => ({ open: !s.open })),
}));

import { create } from "zustand";
import type { Grant } from "@pellory/contract";

export interface PreviewTarget {
  delegationId: string;
  /** Unsaved grants from the editor; null shows the stored ones. */
  draft: Grant[] | null;
}

export interface PreviewStore {
  target: PreviewTarget | null;
  open: (target: PreviewTarget) => void;
  close: () => void;
}

export const usePreviewAs = create<PreviewStore>((set) => ({
  target: null,
  open: (target) => set({ target }),
  close: () => set({ target: null }),
}));

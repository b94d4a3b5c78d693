import { create } from "zustand";

export interface PermissionEditorStore {
  delegationId: string | null;
  dirty: boolean;
  confirmDiscard: boolean;
  open: (delegationId: string) => void;
  close: () => void;
  setDirty: (dirty: boolean) => void;
  setConfirmDiscard: (confirm: boolean) => void;
}

export const usePermissionEditor = create<PermissionEditorStore>((set) => ({
  delegationId: null,
  dirty: false,
  confirmDiscard: false,
  open: (delegationId) => set({ delegationId, dirty: false, confirmDiscard: false }),
  close: () => set({ delegationId: null, dirty: false, confirmDiscard: false }),
  setDirty: (dirty) => set({ dirty }),
  setConfirmDiscard: (confirmDiscard) => set({ confirmDiscard }),
}));

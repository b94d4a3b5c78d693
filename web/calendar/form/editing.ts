import { create } from "zustand";

interface EditingState {
  /** The instance whose form is open in the event panel, or null. */
  editingId: string | null;
  edit: (instanceId: string | null) => void;
}

export const useEditingEvent = create<EditingState>((set) => ({
  editingId: null,
  edit: (editingId) => set({ editingId }),
}));

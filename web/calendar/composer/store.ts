import { create } from "zustand";

/** A new event as far as it is known when the composer opens. */
export interface ComposerDraft {
  start: string;
  end: string;
  allDay: boolean;
  title?: string;
  calendarId?: string;
  timeZone?: string;
  location?: string;
  description?: string;
  attendees?: string[];
  rrule?: string;
}

interface ComposerState {
  draft: ComposerDraft | null;
  /** Counts the drafts opened, so a new one starts a fresh form even when it equals the last. */
  version: number;
  open: (draft: ComposerDraft) => void;
  close: () => void;
}

export const useComposer = create<ComposerState>((set) => ({
  draft: null,
  version: 0,
  open: (draft) => set((s) => ({ draft, version: s.version + 1 })),
  close: () => set({ draft: null }),
}));

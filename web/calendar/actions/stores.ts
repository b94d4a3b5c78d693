import { create } from "zustand";
import type { RecurrenceScope } from "@pellory/contract";
import type { ToastContent } from "../../design/toast";

export type ScopeAction = "edit" | "move" | "delete";

export interface ScopeRequest {
  action: ScopeAction;
  title: string;
  /** Never empty; in the order instance, following, series. */
  allowed: readonly RecurrenceScope[];
  resolve: (scope: RecurrenceScope | null) => void;
}

interface ScopePromptState {
  request: ScopeRequest | null;
  /** Resolves the pending request with the scope (null cancels) and clears it. */
  answer: (scope: RecurrenceScope | null) => void;
}

export const useScopePrompt = create<ScopePromptState>((set, get) => ({
  request: null,
  answer: (scope) => {
    const pending = get().request;
    if (!pending) return;
    set({ request: null });
    pending.resolve(scope);
  },
}));

/** Asks which events of a series a change applies to; a newer question cancels the pending one. */
export function requestScope(action: ScopeAction, title: string, allowed: readonly RecurrenceScope[]): Promise<RecurrenceScope | null> {
  return new Promise((resolve) => {
    const previous = useScopePrompt.getState().request;
    useScopePrompt.setState({ request: { action, title, allowed, resolve } });
    previous?.resolve(null);
  });
}

export interface ConflictEntry {
  instanceId: string;
  title: string;
  /** Sends the change again over the service's version; true once the service took it. */
  keepMine: () => Promise<boolean>;
  takeTheirs: () => void;
}

interface ConflictsState {
  byInstance: ReadonlyMap<string, ConflictEntry>;
  report: (entry: ConflictEntry) => void;
  clear: (instanceId: string) => void;
}

export const useConflicts = create<ConflictsState>((set) => ({
  byInstance: new Map(),
  report: (entry) => set((s) => ({ byInstance: new Map(s.byInstance).set(entry.instanceId, entry) })),
  clear: (instanceId) =>
    set((s) => {
      if (!s.byInstance.has(instanceId)) return s;
      const next = new Map(s.byInstance);
      next.delete(instanceId);
      return { byInstance: next };
    }),
}));

export interface UndoEntry {
  label: string;
  run: () => Promise<unknown>;
  done?: ToastContent;
}

export const undoStackLimit = 20;

interface UndoStackState {
  entries: readonly UndoEntry[];
  push: (entry: UndoEntry) => void;
  pop: () => UndoEntry | undefined;
  /** Removes this entry when it is still on the stack; tells whether it was. */
  take: (entry: UndoEntry) => boolean;
  clear: () => void;
}

export const useUndoStack = create<UndoStackState>((set, get) => ({
  entries: [],
  push: (entry) => set((s) => ({ entries: [...s.entries, entry].slice(-undoStackLimit) })),
  pop: () => {
    const { entries } = get();
    const last = entries[entries.length - 1];
    if (last) set({ entries: entries.slice(0, -1) });
    return last;
  },
  take: (entry) => {
    const { entries } = get();
    if (!entries.includes(entry)) return false;
    set({ entries: entries.filter((e) => e !== entry) });
    return true;
  },
  clear: () => set({ entries: [] }),
}));

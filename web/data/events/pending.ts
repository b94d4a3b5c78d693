import type { QueryClient, QueryKey } from "@tanstack/react-query";
import type { EventView } from "@pellory/contract";
import type { CachedSlice, SliceUpdate } from "./sliceTypes";

/**
 * The writes still running for one principal, and the optimistic changes they made.
 * `base` holds each slice as it was before the first of them changed it; `ops` the
 * patches of the writes begun since, in order, so that dropping one of them can
 * rebuild the slices from `base` with the others re-applied.
 */
interface PrincipalWrites {
  running: number;
  waiters: Set<() => void>;
  base: Map<string, CachedSlice>;
  ops: { id: number; patch: SlicePatch }[];
}

/** A pure change of a principal's cached slices: the slices it changes and their new events. */
export type SlicePatch = (slices: readonly CachedSlice[]) => SliceUpdate[];

const perClient = new WeakMap<QueryClient, Map<string, PrincipalWrites>>();
let nextOpId = 1;

function stateOf(queryClient: QueryClient, principalId: string): PrincipalWrites {
  let byPrincipal = perClient.get(queryClient);
  if (!byPrincipal) perClient.set(queryClient, (byPrincipal = new Map()));
  let state = byPrincipal.get(principalId);
  if (!state) byPrincipal.set(principalId, (state = { running: 0, waiters: new Set(), base: new Map(), ops: [] }));
  return state;
}

export function keyHash(key: QueryKey): string {
  return JSON.stringify(key);
}

/** Whether any write for the principal is still running. */
export function hasRunningWrites(queryClient: QueryClient, principalId: string): boolean {
  return (perClient.get(queryClient)?.get(principalId)?.running ?? 0) > 0;
}

/**
 * Resolves once no write for the principal is running (at once when none is); rejects
 * when the signal aborts first. Slice fetches wait here, so a refetch asked for while
 * writes are running (poller, focus, reconnect) cannot overwrite their optimistic changes.
 */
export function writesSettled(queryClient: QueryClient, principalId: string, signal?: AbortSignal): Promise<void> {
  if (!hasRunningWrites(queryClient, principalId)) return Promise.resolve();
  const state = stateOf(queryClient, principalId);
  return new Promise<void>((resolve, reject) => {
    const done = () => { signal?.removeEventListener("abort", aborted); resolve(); };
    const aborted = () => { state.waiters.delete(done); reject(signal?.reason ?? new DOMException("Aborted", "AbortError")); };
    if (signal?.aborted) return aborted();
    state.waiters.add(done);
    signal?.addEventListener("abort", aborted, { once: true });
  });
}

/** Counts a write as running; returns the function that ends it, and whether it was the last one. */
export function writeStarted(queryClient: QueryClient, principalId: string): () => boolean {
  const state = stateOf(queryClient, principalId);
  state.running += 1;
  let ended = false;
  return () => {
    if (ended) return state.running === 0;
    ended = true;
    state.running -= 1;
    if (state.running > 0) return false;
    state.base.clear();
    state.ops = [];
    const waiters = [...state.waiters];
    state.waiters.clear();
    for (const w of waiters) w();
    return true;
  };
}

/** Remembers the slices' state before a change, for slices not yet remembered. */
export function rememberBase(queryClient: QueryClient, principalId: string, slices: readonly CachedSlice[]): void {
  const { base } = stateOf(queryClient, principalId);
  for (const s of slices) {
    const h = keyHash(s.key);
    if (!base.has(h)) base.set(h, s);
  }
}

export function recordOp(queryClient: QueryClient, principalId: string, patch: SlicePatch): number {
  const id = nextOpId++;
  stateOf(queryClient, principalId).ops.push({ id, patch });
  return id;
}

/**
 * Takes back one write's change only: the slices are rebuilt from their state before
 * the running writes began, with the changes of the other running writes applied again
 * in order. Slices that have left the cache meanwhile stay gone.
 */
export function dropOp(queryClient: QueryClient, principalId: string, opId: number): void {
  const state = stateOf(queryClient, principalId);
  const before = state.ops.length;
  state.ops = state.ops.filter((o) => o.id !== opId);
  if (state.ops.length === before) return;
  const working = new Map([...state.base].map(([h, s]) => [h, s]));
  for (const op of state.ops) {
    for (const u of op.patch([...working.values()])) {
      const h = keyHash(u.key);
      const s = working.get(h);
      if (s) working.set(h, { ...s, events: u.events });
    }
  }
  const cache = queryClient.getQueryCache();
  for (const s of working.values()) {
    const query = cache.find({ queryKey: s.key, exact: true });
    if (!query || query.state.data === s.events) continue;
    queryClient.setQueryData<EventView[]>(s.key, s.events as EventView[]);
  }
}

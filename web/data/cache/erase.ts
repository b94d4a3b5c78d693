import type { QueryClient } from "@tanstack/react-query";
import type { Persister } from "@tanstack/query-persist-client-core";
import { eventsKeyPrefix } from "../api/keys";

const channelName = "pellory.cache";

function openChannel(): BroadcastChannel | null {
  return typeof BroadcastChannel === "function" ? new BroadcastChannel(channelName) : null;
}

/**
 * Clears the in-memory cache, removes the stored entry, and tells the other windows of this
 * origin to drop theirs, so none of them writes the signed-out user's data back.
 */
export async function erasePersistedCache(queryClient: QueryClient, persister: Persister | null): Promise<void> {
  queryClient.clear();
  try {
    await persister?.removeClient();
  } finally {
    const channel = openChannel();
    channel?.postMessage({ type: "erased" });
    channel?.close();
  }
}

/** Drops this page's cache when another window erased the stored one; the result stops listening. */
export function followCacheErasure(queryClient: QueryClient): () => void {
  const channel = openChannel();
  if (!channel) return () => {};
  channel.onmessage = (event: MessageEvent) => {
    if ((event.data as { type?: unknown } | null)?.type === "erased") queryClient.clear();
  };
  return () => channel.close();
}

interface EventsChanged {
  type: "events-changed";
  principalId: string;
}

function isEventWrite(key: unknown): boolean {
  return Array.isArray(key) && key[0] === "write";
}

/**
 * Tells the other windows of this origin each time a write of events succeeds here, so that a
 * window showing that principal's calendar refetches it at once instead of at its next poll.
 * The result stops announcing.
 */
export function announceEventWrites(queryClient: QueryClient): () => void {
  const channel = openChannel();
  if (!channel) return () => {};
  const unsubscribe = queryClient.getMutationCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success" || !isEventWrite(event.mutation.options.mutationKey)) return;
    const principalId = (event.mutation.state.variables as { principalId?: unknown } | undefined)?.principalId;
    if (typeof principalId === "string") channel.postMessage({ type: "events-changed", principalId } satisfies EventsChanged);
  });
  return () => {
    unsubscribe();
    channel.close();
  };
}

/** Refetches a principal's events when another window changed them; the result stops listening. */
export function followEventWrites(queryClient: QueryClient): () => void {
  const channel = openChannel();
  if (!channel) return () => {};
  channel.onmessage = (event: MessageEvent) => {
    const data = event.data as Partial<EventsChanged> | null;
    if (data?.type !== "events-changed" || typeof data.principalId !== "string") return;
    void queryClient.invalidateQueries({ queryKey: eventsKeyPrefix(data.principalId) });
  };
  return () => channel.close();
}

import type { QueryClient } from "@tanstack/react-query";
import type { Persister } from "@tanstack/query-persist-client-core";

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

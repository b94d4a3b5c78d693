import { createAsyncStoragePersister } from "@tanstack/query-async-storage-persister";
import type { PersistedClient, Persister } from "@tanstack/query-persist-client-core";
import { createStore, del, get, set, type UseStore } from "idb-keyval";
import { cacheDatabaseName, cacheEntryKey, cacheSaveThrottleMs, cacheStoreName } from "./rules";

/**
 * The saved entry names the user whose cache it is. An entry without one (written after a
 * sign-out, or before anyone signed in) is never restored, so one person's calendars cannot
 * come back for another or after signing out, whichever window wrote last.
 */
export interface OwnedPersistedClient extends PersistedClient {
  owner: string | null;
}

export interface QueryPersisterOptions {
  /** Restore only: this page never writes the shared entry (the quick-add window). */
  readOnly?: boolean;
  /** Tells whether the owner of a restored entry may see it now (e.g. a session is stored). */
  acceptOwner?: (owner: string) => boolean | Promise<boolean>;
}

export interface QueryPersister extends Persister {
  /** The owner of the entry restored by this page, once restored. */
  restoredOwner(): string | null;
}

/** The user id of the cached `auth.me` answer in a dehydrated state. */
export function ownerOf(client: PersistedClient): string | null {
  for (const query of client.clientState.queries) {
    const head = query.queryKey[0];
    if (!Array.isArray(head) || head.join(".") !== "auth.me" || query.state.status !== "success") continue;
    const id = (query.state.data as { user?: { id?: unknown } } | undefined)?.user?.id;
    if (typeof id === "string" && id !== "") return id;
  }
  return null;
}

function hasIndexedDb(): boolean {
  return typeof indexedDB !== "undefined" && indexedDB !== null;
}

export function cacheStore(databaseName = cacheDatabaseName): UseStore {
  return createStore(databaseName, cacheStoreName);
}

/** The persister of the offline cache, or null where the page has no IndexedDB. */
export function createQueryPersister(databaseName = cacheDatabaseName, options: QueryPersisterOptions = {}): QueryPersister | null {
  if (!hasIndexedDb()) return null;
  const store = cacheStore(databaseName);
  const base = createAsyncStoragePersister({
    storage: {
      getItem: async (key) => (await get<string>(key, store)) ?? null,
      setItem: (key, value) => set(key, value, store),
      removeItem: (key) => del(key, store),
    },
    key: cacheEntryKey,
    throttleTime: cacheSaveThrottleMs,
    serialize: (client) => JSON.stringify({ ...client, owner: ownerOf(client) } satisfies OwnedPersistedClient),
    deserialize: (text) => JSON.parse(text) as PersistedClient,
  });
  let restored: string | null = null;

  return {
    persistClient: async (client) => {
      if (options.readOnly) return;
      await base.persistClient(client);
    },
    restoreClient: async () => {
      const client = (await base.restoreClient()) as OwnedPersistedClient | undefined;
      if (!client) return undefined;
      const owner = typeof client.owner === "string" && client.owner !== "" ? client.owner : null;
      if (owner === null || (options.acceptOwner && !(await options.acceptOwner(owner)))) {
        if (!options.readOnly) await base.removeClient();
        return undefined;
      }
      restored = owner;
      return client;
    },
    removeClient: () => base.removeClient(),
    restoredOwner: () => restored,
  };
}

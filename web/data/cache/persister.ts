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

/**
 * Writes the saved state's JSON text, the very text `JSON.stringify` gives, keeping each query's
 * data text per data object: a save after paging writes out only the weeks that are new instead
 * of every cached week again (megabytes at a few hundred events a week, on the main thread, once
 * a second). The query library never changes a data object in place; new data is a new object.
 */
export function clientSerializer(): (client: OwnedPersistedClient) => string {
  const texts = new WeakMap<object, string>();
  // Where each query's data text goes; the outline is checked to hold each mark exactly once.
  const mark = `pellory-data-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}-`;
  const marks = new RegExp(`"${mark}(\\d+)"`, "g");
  return (client) => {
    const parts: string[] = [];
    const queries = client.clientState.queries.map((query) => {
      const data: unknown = query.state.data;
      if (data === null || typeof data !== "object") return query;
      let text = texts.get(data);
      if (text === undefined) {
        text = JSON.stringify(data);
        texts.set(data, text);
      }
      parts.push(text);
      return { ...query, state: { ...query.state, data: `${mark}${parts.length - 1}` } };
    });
    const outline = JSON.stringify({ ...client, clientState: { ...client.clientState, queries } });
    let found = 0;
    const text = outline.replace(marks, (_, i: string) => {
      found += 1;
      return parts[Number(i)] ?? "null";
    });
    return found === parts.length ? text : JSON.stringify(client);
  };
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
  const serializeClient = clientSerializer();
  const base = createAsyncStoragePersister({
    storage: {
      getItem: async (key) => (await get<string>(key, store)) ?? null,
      setItem: (key, value) => set(key, value, store),
      removeItem: (key) => del(key, store),
    },
    key: cacheEntryKey,
    throttleTime: cacheSaveThrottleMs,
    serialize: (client) => serializeClient({ ...client, owner: ownerOf(client) }),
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

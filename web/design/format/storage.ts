// Local-storage access that never throws: storage can be missing (no window),
// blocked (privacy settings) or full, and none of that may break a screen.

function localStore(): Storage | null {
  try {
    if (typeof window === "undefined") return null;
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readStorage(key: string): string | null {
  try {
    return localStore()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores a text; null removes the key. A refused write is dropped. */
export function writeStorage(key: string, value: string | null): void {
  try {
    const store = localStore();
    if (!store) return;
    if (value === null) store.removeItem(key);
    else store.setItem(key, value);
  } catch {
    // Quota or privacy refusals: the value just isn't kept.
  }
}

/** The stored JSON value, or null when nothing is stored or it isn't JSON. */
export function readStorageJson(key: string): unknown {
  const text = readStorage(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

/** The JSON object a text holds, or null when there is no text, it isn't JSON or not an object. */
export function parseJsonObject(text: string | null): Record<string, unknown> | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

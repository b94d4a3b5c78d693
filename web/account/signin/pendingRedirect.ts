import { parseJsonObject, readStorage, writeStorage } from "../../design/format/storage";
import { safeInAppPath } from "../../design/format/paths";

export const pendingRedirectKey = "pellory.pendingRedirect";
export const pendingRedirectMaxAgeMs = 3_600_000;

/** Keeps a return path across the trip to a sign-in provider and back. */
export function savePendingRedirect(path: string, now: number): void {
  writeStorage(pendingRedirectKey, JSON.stringify({ path: safeInAppPath(path), at: now }));
}

/** The saved return path when it is fresh and safe; the record is gone afterwards either way. */
export function takePendingRedirect(now: number): string | null {
  const text = readStorage(pendingRedirectKey);
  writeStorage(pendingRedirectKey, null);
  const value = parseJsonObject(text);
  if (value === null) return null;
  const { path, at } = value;
  if (typeof at !== "number" || !Number.isFinite(at)) return null;
  const age = now - at;
  // A record dated in the future was not written by this clock's sign-in.
  if (age < 0 || age > pendingRedirectMaxAgeMs) return null;
  if (typeof path !== "string" || safeInAppPath(path, "") !== path) return null;
  return path;
}

import type { Mutation, Query } from "@tanstack/react-query";
import { contractVersion } from "@pellory/contract";
import { mutationKeys, procedurePathOf } from "../api/keys";

export const cacheDatabaseName = "pellory-cache";
export const cacheStoreName = "queries";
export const cacheEntryKey = "query-cache";
/** Seven days: older entries are thrown away on start. */
export const cacheMaxAgeMs = 604_800_000;
export const cacheSaveThrottleMs = 1_000;

export const persistedQueryPaths: readonly string[] = [
  "auth.me", "calendars.list", "connections.list", "sets.list", "events.get", "notifications.prefs",
];

/** An entry written by another build (application or contract version) is discarded. */
export function cacheBuster(appVersion: string): string {
  return `${appVersion}+${contractVersion}`;
}

/** Successful week slices and the listed procedures only, so the saved state stays small. */
export function shouldPersistQuery(query: Pick<Query, "queryKey" | "state">): boolean {
  if (query.state.status !== "success") return false;
  if (query.queryKey[0] === "events") return true;
  const path = procedurePathOf(query.queryKey);
  return path !== null && persistedQueryPaths.includes(path);
}

/**
 * Only event writes waiting for the network: they are the writes the app can send again after a
 * restart. Any other mutation is left out, paused or not.
 */
export function shouldPersistMutation(mutation: Pick<Mutation, "options" | "state">): boolean {
  return mutation.state.isPaused && mutation.options.mutationKey?.[0] === mutationKeys.write.create[0];
}


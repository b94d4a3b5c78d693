import type { PersistQueryClientOptions } from "@tanstack/react-query-persist-client";
import type { Persister } from "@tanstack/query-persist-client-core";
import { cacheBuster, cacheMaxAgeMs, shouldPersistMutation, shouldPersistQuery } from "./rules";

/** What the persisting provider needs: the persister, the age limit, the buster and what to save. */
export function persistOptions(persister: Persister, appVersion: string): Omit<PersistQueryClientOptions, "queryClient"> {
  return {
    persister,
    maxAge: cacheMaxAgeMs,
    buster: cacheBuster(appVersion),
    dehydrateOptions: { shouldDehydrateQuery: shouldPersistQuery, shouldDehydrateMutation: shouldPersistMutation },
  };
}

import type { QueryClient } from "@tanstack/react-query";
import { createApiClient, createQueryClient, queryGcTimeMs, type ApiClient, type FetchFunction } from "../../data/api";
import { createQueryPersister, type QueryPersister } from "../../data/cache/persister";
import { boundWeekSlices } from "../../data/events";
import type { PelloryAuthClient } from "../../data/session/authClient";
import type { AppConfig } from "../boot/config";
import { frameworkBridge } from "../host/framework";
import { isShell } from "../host/hostKind";
import { readSessionToken } from "../host/platform";

export interface AppServices {
  config: AppConfig;
  client: ApiClient;
  queryClient: QueryClient;
  authClient: () => Promise<PelloryAuthClient>;
  persister: QueryPersister | null;
}

export interface ServiceOptions {
  fetch?: FetchFunction | typeof fetch;
  persist?: boolean;
  queryClient?: QueryClient;
  /** Name of the IndexedDB database of the offline cache (tests use their own). */
  cacheDatabase?: string;
}

export function createServices(config: AppConfig, options: ServiceOptions = {}): AppServices {
  const base = (options.fetch ?? globalThis.fetch.bind(globalThis)) as FetchFunction;
  const inShell = isShell();
  const realBackend = config.backend === "api";
  // The shell's session is the bearer token; a browser's is the service's cookie.
  const credentials: RequestCredentials = realBackend && inShell ? "omit" : "include";
  const getToken = realBackend && inShell ? readSessionToken : undefined;
  const wrapped: FetchFunction = (input, init) => base(input, { ...init, credentials });

  const client = createApiClient({ baseUrl: config.apiBaseUrl, fetch: wrapped, ...(getToken ? { getToken } : {}) });
  const queryClient = options.queryClient ?? createQueryClient({ defaultOptions: { queries: { gcTime: queryGcTimeMs } } });
  // Week slices stay for the offline cache, but only so many that no screen shows.
  boundWeekSlices(queryClient);

  let auth: Promise<PelloryAuthClient> | null = null;
  const authClient = () => {
    auth ??= import("../../data/session/authClient").then((m) => m.createPelloryAuthClient(config.apiBaseUrl));
    return auth;
  };

  const quickAdd = frameworkBridge()?.windowLabel === "quickadd";
  const persister =
    options.persist === false
      ? null
      : createQueryPersister(options.cacheDatabase, {
          // The quick-add window reads the main window's cache but never writes over it.
          readOnly: quickAdd,
          // In the shell a cache is only shown while a session token is stored.
          ...(inShell ? { acceptOwner: async () => (await readSessionToken()) !== null } : {}),
        });

  return { config, client, queryClient, authClient, persister };
}

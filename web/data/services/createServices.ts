import type { QueryClient } from "@tanstack/react-query";
import { createApiClient, createQueryClient, hostFetch, queryGcTimeMs, type ApiClient, type FetchFunction } from "../api";
import { createQueryPersister, type QueryPersister } from "../cache/persister";
import type { PelloryAuthClient } from "../session/authClient";
import type { AppConfig } from "../../host/config";
import { frameworkBridge } from "../../host/framework";
import { isShell } from "../../host/hostKind";
import { readSessionToken } from "../session/token";
import { boundWeekSlices } from "../events";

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
  const inShell = isShell();
  const realBackend = config.backend === "api";
  // The shell's session with the real service is the bearer token; otherwise it is a cookie.
  const bearer = realBackend && inShell;
  const getToken = bearer ? readSessionToken : undefined;
  const wrapped = hostFetch(bearer ? "desktop" : "browser", options.fetch);

  const client = createApiClient({ baseUrl: config.apiBaseUrl, fetch: wrapped, ...(getToken ? { getToken } : {}) });
  const queryClient = options.queryClient ?? createQueryClient({ defaultOptions: { queries: { gcTime: queryGcTimeMs } } });
  // Week slices stay for the offline cache, but only so many that no screen shows.
  boundWeekSlices(queryClient);

  let auth: Promise<PelloryAuthClient> | null = null;
  const authClient = () => {
    auth ??= import("../session/authClient").then((m) => m.createPelloryAuthClient(config.apiBaseUrl));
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

import { createTRPCClient, httpBatchLink, type TRPCClient } from "@trpc/client";
import type { AppRouter } from "@pellory/service";
import { trpcPath } from "@pellory/contract";
import type { HostKind } from "../../host/hostKind";

export type { AppRouter };
export type ApiClient = TRPCClient<AppRouter>;

/** The longest GET address a batch may use; longer batches are split. */
export const maxUrlLength = 2083;

export type FetchFunction = (input: string, init: RequestInit) => Promise<Response>;
export type HeaderMap = Record<string, string>;

export interface ApiClientOptions {
  baseUrl: string;
  fetch?: FetchFunction;
  /** The session token, read anew for every request (null or "" sends none). */
  getToken?: () => string | null | undefined | Promise<string | null | undefined>;
  getHeaders?: () => HeaderMap | Promise<HeaderMap>;
}

/** The procedures' address: the base without trailing slashes, then "/trpc" unless it already ends so. */
export function trpcUrl(baseUrl: string): string {
  const base = baseUrl.replace(/\/+$/, "");
  return base.endsWith("/trpc") ? base : `${base}/trpc`;
}

/** The address of the procedures on the service's own origin (its "/api/trpc"). */
export function serviceTrpcUrl(origin: string): string {
  return origin.replace(/\/+$/, "") + trpcPath;
}

/** Headers of one request: the extra headers first, then the bearer token when there is one. */
export async function requestHeaders(options: Pick<ApiClientOptions, "getToken" | "getHeaders">): Promise<HeaderMap> {
  const headers: HeaderMap = { ...(options.getHeaders ? await options.getHeaders() : {}) };
  const token = options.getToken ? await options.getToken() : null;
  if (typeof token === "string" && token !== "") headers.authorization = `Bearer ${token}`;
  return headers;
}

export function createApiClient(options: ApiClientOptions): ApiClient {
  const given = options.fetch;
  return createTRPCClient<AppRouter>({
    links: [
      httpBatchLink({
        url: trpcUrl(options.baseUrl),
        maxURLLength: maxUrlLength,
        headers: () => requestHeaders(options),
        // Exactly two arguments, whatever the link passes.
        ...(given ? { fetch: (input: RequestInfo | URL, init?: RequestInit) => given(String(input), init ?? {}) } : {}),
      }),
    ],
  });
}

/**
 * The fetch of one host: the desktop shell sends no cookies (its session is the
 * bearer token); any other sends its session cookie.
 */
export function hostFetch(host: HostKind, base: FetchFunction | typeof fetch = globalThis.fetch.bind(globalThis)): FetchFunction {
  const credentials: RequestCredentials = host === "desktop" ? "omit" : "include";
  const send = base as FetchFunction;
  return (input, init) => send(input, { ...init, credentials });
}

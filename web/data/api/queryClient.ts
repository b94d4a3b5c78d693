import { QueryClient, type DefaultOptions, type QueryClientConfig } from "@tanstack/react-query";
import { httpStatusOf } from "./errors";

export const queryStaleTimeMs = 30_000;
export const proposalsStaleTimeMs = 15_000;
/** How long unused answers stay cached: the offline cache's age limit too. */
export const queryGcTimeMs = 604_800_000;
const maxRetries = 3;

/** Client errors (4xx) are final; anything else, network failures included, is tried again up to three times. */
export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  const status = httpStatusOf(error);
  if (status !== null && status >= 400 && status <= 499) return false;
  return failureCount < maxRetries;
}

export function createQueryClient(config: QueryClientConfig = {}): QueryClient {
  const defaults: DefaultOptions = config.defaultOptions ?? {};
  return new QueryClient({
    ...config,
    defaultOptions: {
      ...defaults,
      queries: { staleTime: queryStaleTimeMs, retry: shouldRetryQuery, ...defaults.queries },
      mutations: { retry: false, ...defaults.mutations },
    },
  });
}

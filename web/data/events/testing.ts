// Shared set-up of the event-loading tests: the stand-in, a signed-in client and a query cache.
import { QueryClient } from "@tanstack/react-query";
import { createApiClient, type ApiClient } from "../api/client";
import type { StandInProcess } from "../api/testing/standIn";

export interface Seed {
  today: string;
  users: Record<string, { id: string; timeZone?: string }>;
  calendars: Record<string, string>;
  sets: { work: string; home: string };
}

export async function signedIn(svc: StandInProcess, email = "alex@pellory.test"): Promise<{ api: ApiClient; seed: Seed; userId: string }> {
  await svc.control("reset", {});
  const seed = (await svc.control("seed")) as Seed;
  const { token, userId } = await svc.control("session", { email });
  return { api: createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => token }), seed, userId };
}

export function testQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: 600_000 }, mutations: { retry: false } } });
}

export async function until(check: () => boolean | Promise<boolean>, what: string, timeoutMs = 30_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

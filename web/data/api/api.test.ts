import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createHash } from "node:crypto";
import { InfiniteQueryObserver, QueryClient } from "@tanstack/react-query";
import { createTRPCOptionsProxy } from "@trpc/tanstack-react-query";
import {
  createApiClient, createQueryClient, denyReasonOf, eventsKeyPrefix, hostFetch, httpStatusOf, invalidateAfterDecideMany,
  invalidateAfterDelegationChange, invalidateAfterLeave, invalidateAfterProposal, invalidateAfterUndo, invalidateAfterWrite,
  isApiError, isConflictError, shouldRetryQuery, trpcUrl, weekEventsKey, type ApiClient, type AppRouter,
} from "./index";
import { startStandInProcess, type StandInProcess } from "./testing/standIn";

let svc: StandInProcess;
let seed: any;
let token: string;
beforeAll(async () => { svc = await startStandInProcess(); }, 60_000);
afterAll(async () => { await svc?.stop(); });
beforeEach(async () => {
  await svc.control("reset", {});
  seed = await svc.control("seed");
  token = (await svc.control("session", { email: "alex@pellory.test" })).token;
});

const requests = async () => (await svc.control("requests")).requests as any[];
const clearRequests = () => svc.control("requests", undefined, "DELETE");
const client = (extra: Partial<Parameters<typeof createApiClient>[0]> = {}): ApiClient =>
  createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => token, ...extra });

describe("trpcUrl", () => {
  it.each([
    ["https://svc.example/api", "https://svc.example/api/trpc"],
    ["https://svc.example/api/", "https://svc.example/api/trpc"],
    ["https://svc.example/api/trpc/", "https://svc.example/api/trpc"],
    ["https://svc.example/api/trpc", "https://svc.example/api/trpc"],
    ["http://127.0.0.1:8787", "http://127.0.0.1:8787/trpc"],
    ["http://127.0.0.1:8787///", "http://127.0.0.1:8787/trpc"],
  ])("%s gives %s", (base, url) => expect(trpcUrl(base)).toBe(url));

  it("reaches the service with either form of base", async () => {
    for (const baseUrl of [svc.url, `${svc.url}/api/`, `${svc.url}/api/trpc/`]) {
      const me = await createApiClient({ baseUrl, getToken: () => token }).auth.me.query();
      expect(me.user.email).toBe("alex@pellory.test");
    }
  });
});

describe("headers and fetch", () => {
  it("sends the extra headers and then the bearer token", async () => {
    await clearRequests();
    await client({ getHeaders: () => ({ "x-pellory-client": "test", authorization: "overwritten" }) }).auth.me.query();
    const [r] = await requests();
    expect(r.headers["x-pellory-client"]).toBe("test");
    expect(r.auth).toBe("bearer");
    expect(r.bearerSha256).toBe(createHash("sha256").update(token).digest("hex"));
  });

  it.each([[""], [null], [undefined]])("sends no authorization for the token %j", async (t) => {
    await clearRequests();
    const a = client({ getToken: () => t });
    await expect(a.auth.me.query()).rejects.toSatisfy((e: unknown) => httpStatusOf(e) === 401);
    const [r] = await requests();
    expect(r.auth).toBeNull();
  });

  it("calls a given fetch with exactly two arguments", async () => {
    const arities: number[] = [];
    const f = (...args: [string, RequestInit]) => { arities.push(args.length); return fetch(args[0], args[1]); };
    await client({ fetch: f }).auth.me.query();
    expect(arities).toEqual([2]);
  });

  it("chooses credentials per host", async () => {
    const seen: (RequestCredentials | undefined)[] = [];
    const spy = ((input: string, init?: RequestInit) => { seen.push(init?.credentials); return fetch(input, init); }) as typeof fetch;
    await client({ fetch: hostFetch("desktop", spy) }).auth.me.query();
    await client({ fetch: hostFetch("browser", spy) }).auth.me.query();
    expect(seen).toEqual(["omit", "include"]);
  });
});

describe("batching", () => {
  it("sends queries of one tick as one request", async () => {
    await clearRequests();
    const a = client();
    await Promise.all([a.auth.me.query(), a.connections.list.query(), a.delegations.list.query()]);
    const rs = await requests();
    expect(rs).toHaveLength(1);
    expect(rs[0].procedures).toEqual(["auth.me", "connections.list", "delegations.list"]);
  });

  it("splits a batch whose address would pass 2,083 characters", async () => {
    await clearRequests();
    const urls: string[] = [];
    const a = client({ fetch: (input, init) => { urls.push(input); return fetch(input, init); } });
    const q = (n: number) => a.search.events.query({ principalId: seed.users.alex.id, query: `${"x".repeat(190)}${n}` });
    await Promise.all([1, 2, 3, 4, 5, 6, 7, 8].map(q));
    expect(urls.length).toBeGreaterThan(1);
    for (const u of urls) expect(u.length).toBeLessThanOrEqual(2083);
    const rs = await requests();
    expect(rs).toHaveLength(urls.length);
    expect(rs.flatMap((r) => r.procedures)).toHaveLength(8);
  });
});

describe("error helpers", () => {
  it("reads status, conflict and deny reason from real answers", async () => {
    const a = client();
    const notFound = await a.events.get.query({ principalId: seed.users.alex.id, instanceId: crypto.randomUUID() }).catch((e: unknown) => e);
    expect(isApiError(notFound)).toBe(true);
    expect(httpStatusOf(notFound)).toBe(404);
    expect(isConflictError(notFound)).toBe(false);
    expect(denyReasonOf(notFound)).toBeNull();

    await svc.control("faults", { target: "sets.upsert", code: "CONFLICT", times: 1 });
    const conflict = await a.sets.upsert.mutate({ principalId: seed.users.alex.id, name: "x", calendarIds: [], hotkey: null }).catch((e: unknown) => e);
    expect(isConflictError(conflict)).toBe(true);
    expect(httpStatusOf(conflict)).toBe(409);

    const denied = await a.calendars.list.query({ principalId: seed.users.jordan.id }).catch((e: unknown) => e);
    expect(httpStatusOf(denied)).toBe(403);
    expect(denyReasonOf(denied)).toBe("no_grant");
  });

  it("gives no status for a dropped connection or a foreign error", async () => {
    await svc.control("faults", { target: "auth.me", drop: true, times: 1 });
    const dropped = await client().auth.me.query().catch((e: unknown) => e);
    expect(isApiError(dropped)).toBe(true);
    expect(httpStatusOf(dropped)).toBeNull();
    expect(httpStatusOf(new Error("x"))).toBeNull();
    expect(denyReasonOf({ data: { denyReason: "hidden" } })).toBeNull();
  });
});

describe("retry rule", () => {
  const fastClient = () => createQueryClient({ defaultOptions: { queries: { retryDelay: 0 } } });
  const attempts = async (target: string) => (await requests()).filter((r) => r.procedures.includes(target)).length;

  it.each([
    ["NOT_FOUND", 1],
    ["CONFLICT", 1],
    ["UNAUTHORIZED", 1],
    ["INTERNAL_SERVER_ERROR", 4],
    ["BAD_GATEWAY", 4],
  ])("a query answered %s is tried %i time(s)", async (code, tries) => {
    await clearRequests();
    await svc.control("faults", { target: "connections.list", code });
    const qc = fastClient();
    const trpc = createTRPCOptionsProxy<AppRouter>({ client: client(), queryClient: qc });
    await expect(qc.fetchQuery(trpc.connections.list.queryOptions())).rejects.toBeTruthy();
    expect(await attempts("connections.list")).toBe(tries);
  });

  it("retries a network failure three times, then succeeds once the service answers", async () => {
    await clearRequests();
    await svc.control("faults", { target: "connections.list", drop: true, times: 3 });
    const qc = fastClient();
    const trpc = createTRPCOptionsProxy<AppRouter>({ client: client(), queryClient: qc });
    const list = await qc.fetchQuery(trpc.connections.list.queryOptions());
    expect(list.length).toBeGreaterThan(0);
    expect(await attempts("connections.list")).toBe(4);
  });

  it("never retries a write", async () => {
    await clearRequests();
    await svc.control("faults", { target: "sets.remove", code: "INTERNAL_SERVER_ERROR" });
    const qc = fastClient();
    const trpc = createTRPCOptionsProxy<AppRouter>({ client: client(), queryClient: qc });
    const m = qc.getMutationCache().build(qc, trpc.sets.remove.mutationOptions());
    await expect(m.execute({ id: seed.sets.work })).rejects.toBeTruthy();
    expect(await attempts("sets.remove")).toBe(1);
  });

  it("keeps the defaults: 30 s fresh, caller options laid over", () => {
    const qc = createQueryClient({ defaultOptions: { queries: { gcTime: 604_800_000 } } });
    const q = qc.getDefaultOptions().queries!;
    expect(q.staleTime).toBe(30_000);
    expect(q.gcTime).toBe(604_800_000);
    expect(q.retry).toBe(shouldRetryQuery);
    expect(qc.getDefaultOptions().mutations!.retry).toBe(false);
  });
});

describe("invalidation sets", () => {
  let qc: QueryClient;
  let trpc: ReturnType<typeof createTRPCOptionsProxy<AppRouter>>;
  const alexId = () => seed.users.alex.id;
  const samId = () => seed.users.sam.id;

  beforeEach(async () => {
    qc = createQueryClient();
    trpc = createTRPCOptionsProxy<AppRouter>({ client: client(), queryClient: qc });
    await Promise.all([
      qc.fetchQuery(trpc.auth.me.queryOptions()),
      qc.fetchQuery(trpc.delegations.list.queryOptions()),
      qc.fetchQuery(trpc.calendars.list.queryOptions({ principalId: alexId() })),
      qc.fetchQuery(trpc.sets.list.queryOptions({ principalId: alexId() })),
      qc.fetchQuery(trpc.proposals.list.queryOptions({ principalId: alexId() })),
      qc.fetchQuery(trpc.notifications.list.queryOptions({})),
      qc.fetchQuery(trpc.audit.list.queryOptions({ principalId: alexId() })),
      qc.fetchQuery(trpc.connections.list.queryOptions()),
    ]);
    const week = await qc.fetchQuery(trpc.events.week.queryOptions({ principalId: alexId(), from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" }));
    qc.setQueryData(weekEventsKey(alexId(), null, "2026-03-01"), week);
    qc.setQueryData(weekEventsKey(alexId(), seed.sets.work, "2026-03-01"), week);
    qc.setQueryData(weekEventsKey(samId(), null, "2026-03-01"), []);
    const get = week.find((v) => v.source !== "proposal")!;
    await qc.fetchQuery(trpc.events.get.queryOptions({ principalId: alexId(), instanceId: get.instanceId }));
  });

  function staleSet(): string[] {
    return qc.getQueryCache().getAll().filter((q) => q.state.isInvalidated).map((q) => {
      const k = q.queryKey;
      return Array.isArray(k[0]) ? (k[0] as string[]).join(".") : `slice:${k[1] === alexId() ? "alex" : "sam"}:${k[2] === null ? "all" : "set"}`;
    }).sort();
  }

  it.each([
    ["create", ["slice:alex:all", "slice:alex:set"]],
    ["move", ["slice:alex:all", "slice:alex:set"]],
    ["update", ["events.get", "slice:alex:all", "slice:alex:set"]],
    ["delete", ["events.get", "slice:alex:all", "slice:alex:set"]],
  ] as const)("a %s marks %j stale", async (kind, expected) => {
    await invalidateAfterWrite(qc, alexId(), kind);
    expect(staleSet()).toEqual(expected);
  });

  it("an undo marks the slices, single events and the activity log stale", async () => {
    await invalidateAfterUndo(qc, alexId());
    expect(staleSet()).toEqual(["audit.list", "events.get", "slice:alex:all", "slice:alex:set"]);
  });

  it("a delegation change marks delegations, grants, activity, the session and calendars stale", async () => {
    await invalidateAfterDelegationChange(qc);
    expect(staleSet()).toEqual(["audit.list", "auth.me", "calendars.list", "delegations.list"]);
  });

  it("leaving a delegation drops the owner's slices at once", async () => {
    await invalidateAfterLeave(qc, samId());
    expect(qc.getQueriesData({ queryKey: eventsKeyPrefix(samId()) })).toHaveLength(0);
    expect(qc.getQueriesData({ queryKey: eventsKeyPrefix(alexId()) })).toHaveLength(2);
    expect(staleSet()).toEqual(["audit.list", "auth.me", "calendars.list", "delegations.list"]);
  });

  it("a decision marks the owner's slices, or every slice when there is no answer", async () => {
    await invalidateAfterProposal(qc, alexId());
    expect(staleSet()).toEqual(["audit.list", "events.get", "notifications.list", "proposals.list", "slice:alex:all", "slice:alex:set"]);
    qc.getQueryCache().getAll().forEach((q) => q.setState({ isInvalidated: false }));
    await invalidateAfterProposal(qc, null);
    expect(staleSet()).toContain("slice:sam:all");
    qc.getQueryCache().getAll().forEach((q) => q.setState({ isInvalidated: false }));
    await invalidateAfterDecideMany(qc);
    expect(staleSet()).toEqual(["audit.list", "events.get", "notifications.list", "proposals.list", "slice:alex:all", "slice:alex:set", "slice:sam:all"]);
  });
});

describe("activity pages", () => {
  it("asks for pages until a page's nextCursor is null", async () => {
    const qc = createQueryClient();
    const trpc = createTRPCOptionsProxy<AppRouter>({ client: client(), queryClient: qc });
    const total = (await client().audit.list.query({ principalId: seed.users.alex.id, limit: 200 })).items.length;
    const observer = new InfiniteQueryObserver(qc, {
      ...trpc.audit.list.infiniteQueryOptions({ principalId: seed.users.alex.id, limit: 4 }, { getNextPageParam: (last) => last.nextCursor ?? undefined }),
    });
    await observer.refetch();
    let result = observer.getCurrentResult();
    while (result.hasNextPage) result = await observer.fetchNextPage();
    expect(result.data!.pages).toHaveLength(Math.ceil(total / 4));
    expect(result.data!.pages.at(-1)!.nextCursor).toBeNull();
    expect(result.data!.pages.flatMap((p) => p.items)).toHaveLength(total);
  });
});

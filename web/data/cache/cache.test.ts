import "fake-indexeddb/auto";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { QueryClient, dehydrate, onlineManager } from "@tanstack/react-query";
import { persistQueryClientRestore, persistQueryClientSave } from "@tanstack/query-persist-client-core";
import { get, set } from "idb-keyval";
import { createApiClient, createQueryClient, type ApiClient } from "../api";
import { startStandInProcess, type StandInProcess } from "../api/testing/standIn";
import { cacheBuster, cacheEntryKey, clientSerializer, cacheMaxAgeMs, createQueryPersister, cacheStore, persistOptions, registerWriteMutationDefaults, shouldPersistMutation, shouldPersistQuery } from ".";

const meKey = [["auth", "me"], { type: "query" }];
let service: StandInProcess;
let client: ApiClient;
let database = 0;
const freshDb = () => `pellory-cache-test-${++database}`;

beforeAll(async () => {
  service = await startStandInProcess();
  const { token } = await service.control("session", { email: "alex@pellory.test" });
  client = createApiClient({ baseUrl: `${service.url}/api`, getToken: () => token });
}, 60_000);
afterAll(() => service?.stop());

async function signedInClient(): Promise<QueryClient> {
  const queryClient = createQueryClient();
  await queryClient.fetchQuery({ queryKey: meKey, queryFn: () => client.auth.me.query() });
  return queryClient;
}

describe("what is saved", () => {
  const q = (queryKey: unknown[], status: "success" | "error" | "pending") => ({ queryKey, state: { status } }) as never;
  it.each([
    [[["auth", "me"], { type: "query" }], "success", true],
    [["events", "p", null, "2026-W10"], "success", true],
    [[["calendars", "list"], { input: {}, type: "query" }], "success", true],
    [[["search", "events"], { input: { q: "x" }, type: "query" }], "success", false],
    [[["auth", "me"], { type: "query" }], "error", false],
    [["events", "p", null, "2026-W10"], "pending", false],
    [["something"], "success", false],
  ])("%j in %s: %s", (key, status, saved) => {
    expect(shouldPersistQuery(q(key as unknown[], status as "success"))).toBe(saved);
  });

  const m = (mutationKey: readonly unknown[] | undefined, isPaused: boolean) => ({ options: { mutationKey }, state: { isPaused } }) as never;
  it.each([
    [["write", "move"], true, true],
    [["write", "create"], true, true],
    [["write", "move"], false, false],
    [["delegations", "invite"], true, false],
    [["grants", "upsertMany"], true, false],
    [["proposals", "decide"], true, false],
    [undefined, true, false],
  ])("mutation %j, paused %s: %s", (key, paused, saved) => {
    expect(shouldPersistMutation(m(key, paused))).toBe(saved);
  });

  it("saves the paused event write of an offline client and not its paused delegation change", async () => {
    onlineManager.setOnline(false);
    try {
      const client = new QueryClient();
      const never = () => new Promise<never>(() => {});
      void client.getMutationCache().build(client, { mutationKey: ["write", "move"], mutationFn: never }).execute({ id: "e1" }).catch(() => {});
      void client.getMutationCache().build(client, { mutationKey: ["delegations", "revoke"], mutationFn: never }).execute({ id: "d1" }).catch(() => {});
      await vi.waitFor(() => expect(client.getMutationCache().getAll().every((x) => x.state.isPaused)).toBe(true), { timeout: 20_000 });
      const saved = dehydrate(client, persistOptions(createQueryPersister("pellory-cache-mutations")!, "0.1.0").dehydrateOptions);
      expect(saved.mutations.map((x) => [x.mutationKey, x.state.variables])).toEqual([[["write", "move"], { id: "e1" }]]);
    } finally {
      onlineManager.setOnline(true);
    }
  });
});

describe("the saved text", () => {
  const slice = (week: string, titles: string[]) => ({
    queryKey: ["events", "p", null, week], queryHash: `["events","p",null,"${week}"]`, meta: { from: `${week}T00:00:00Z`, to: "x" },
    state: { status: "success", dataUpdatedAt: 5, data: titles.map((title, i) => ({ instanceId: `${week}#${i}`, title, note: undefined })) },
  });
  const client = (queries: unknown[], variables: unknown = { title: "pellory-data-0" }) => ({
    timestamp: 7, buster: "b", owner: "u1",
    clientState: { mutations: [{ mutationKey: ["write", "create"], state: { variables, isPaused: true } }], queries },
  }) as never;

  it("is the text JSON.stringify writes, whatever the data and the writes hold", () => {
    const serialize = clientSerializer();
    const cases = [
      client([slice("2026-03-02", ["Gym", "\"quoted\" and \\ and \u2028", "Ünïcode ✓"]), { queryKey: ["x"], state: { status: "success", data: 3 } }]),
      client([{ queryKey: ["auth"], state: { status: "success", data: null } }, slice("2026-03-09", [])]),
      client([], [{ nested: ["pellory-data-", "\"pellory-data-1\""] }]),
    ];
    for (const c of cases) expect(serialize(c)).toBe(JSON.stringify(c));
  });

  it("writes a data object out once and a new one again", () => {
    const serialize = clientSerializer();
    const week = slice("2026-03-02", ["Gym"]);
    let written = 0;
    const counted = (data: object[]) => Object.defineProperty(data, "toJSON", { value: () => { written += 1; return [...data]; } });
    counted(week.state.data);
    const first = serialize(client([week]));
    expect(serialize(client([week, slice("2026-03-09", ["Run"])]))).toContain(first.slice(first.indexOf("[{"), first.indexOf("}]") + 2));
    expect(written).toBe(1);
    const changed = { ...week, state: { ...week.state, data: counted([{ instanceId: "new", title: "Swim" }]) } };
    expect(JSON.parse(serialize(client([changed]))).clientState.queries[0].state.data).toEqual([{ instanceId: "new", title: "Swim" }]);
    expect(written).toBe(2);
  });
});

describe("persist and restore", () => {
  it("restores the signed-in user's profile from IndexedDB under the one key", async () => {
    const name = freshDb();
    const persister = createQueryPersister(name)!;
    const options = persistOptions(persister, "0.1.0");
    const source = await signedInClient();
    source.setQueryData([["search", "events"], { type: "query" }], ["not saved"]);
    await persistQueryClientSave({ queryClient: source, ...options });
    const text = await get<string>(cacheEntryKey, cacheStore(name));
    expect(JSON.parse(text!)).toMatchObject({ buster: "0.1.0+1.4.0", owner: expect.any(String) });

    const target = new QueryClient();
    await persistQueryClientRestore({ queryClient: target, ...options });
    expect(target.getQueryData<{ user: { email: string } }>(meKey)?.user.email).toBe("alex@pellory.test");
    expect(target.getQueryData([["search", "events"], { type: "query" }])).toBeUndefined();
    expect(persister.restoredOwner()).toBe(JSON.parse(text!).owner);
  });

  it.each([
    ["written by another build", "0.0.9+1.4.0", 0, false],
    ["written by another contract version", "0.1.0+1.3.0", 0, false],
    ["7 days and 1 ms old", cacheBuster("0.1.0"), cacheMaxAgeMs + 1, false],
    ["7 days old to the millisecond", cacheBuster("0.1.0"), cacheMaxAgeMs, true],
  ])("an entry %s: restored %s", async (_, buster, age, restored) => {
    const name = freshDb();
    const source = await signedInClient();
    const writer = createQueryPersister(name)!;
    const now = Date.now();
    await persistQueryClientSave({ queryClient: source, persister: writer, buster, dehydrateOptions: { shouldDehydrateQuery: shouldPersistQuery } });
    const stored = JSON.parse((await get<string>(cacheEntryKey, cacheStore(name)))!);
    await set(cacheEntryKey, JSON.stringify({ ...stored, timestamp: now - age }), cacheStore(name));

    const target = new QueryClient();
    vi.useFakeTimers({ toFake: ["Date"], now });
    try {
      await persistQueryClientRestore({ queryClient: target, ...persistOptions(createQueryPersister(name)!, "0.1.0") });
    } finally {
      vi.useRealTimers();
    }
    expect(target.getQueryData(meKey) !== undefined).toBe(restored);
    expect((await get(cacheEntryKey, cacheStore(name))) !== undefined).toBe(restored);
  });

  it("never restores an entry that belongs to nobody, as after a sign-out", async () => {
    const name = freshDb();
    const persister = createQueryPersister(name)!;
    const empty = createQueryClient();
    empty.setQueryData(["events", "p", null, "2026-W10"], []);
    await persistQueryClientSave({ queryClient: empty, ...persistOptions(persister, "0.1.0") });
    const target = new QueryClient();
    await persistQueryClientRestore({ queryClient: target, ...persistOptions(createQueryPersister(name)!, "0.1.0") });
    expect(target.getQueryCache().getAll()).toHaveLength(0);
    expect(await get(cacheEntryKey, cacheStore(name))).toBeUndefined();
  });

  it("a read-only page (the quick-add window) restores but never writes over the entry", async () => {
    const name = freshDb();
    const main = createQueryPersister(name)!;
    await persistQueryClientSave({ queryClient: await signedInClient(), ...persistOptions(main, "0.1.0") });
    const before = await get<string>(cacheEntryKey, cacheStore(name));
    const quick = createQueryPersister(name, { readOnly: true })!;
    const target = new QueryClient();
    await persistQueryClientRestore({ queryClient: target, ...persistOptions(quick, "0.1.0") });
    expect(target.getQueryData(meKey)).toBeDefined();
    target.clear();
    await persistQueryClientSave({ queryClient: target, ...persistOptions(quick, "0.1.0") });
    expect(await get<string>(cacheEntryKey, cacheStore(name))).toBe(before);
  });

  it("a write paused offline is saved and, after a restore, reaches the service once it answers", async () => {
    const name = freshDb();
    const variables = { principalId: "not-a-principal", clientRequestId: "offline-write-1" };
    const before = await signedInClient();
    onlineManager.setOnline(false);
    try {
      registerWriteMutationDefaults(before, client);
      const pending = before.getMutationCache().build(before, { mutationKey: ["write", "create"], networkMode: "online" }).execute(variables as never);
      pending.catch(() => {});
      await new Promise((r) => setTimeout(r, 20));
      expect(before.getMutationCache().getAll()[0]?.state.isPaused).toBe(true);
      await persistQueryClientSave({ queryClient: before, ...persistOptions(createQueryPersister(name)!, "0.1.0") });
      expect(JSON.parse((await get<string>(cacheEntryKey, cacheStore(name)))!).clientState.mutations).toHaveLength(1);

      // A new page: defaults first (as the boot does), then the restore, then the network returns.
      await service.control("requests", undefined, "DELETE");
      const after = createQueryClient();
      registerWriteMutationDefaults(after, client);
      await persistQueryClientRestore({ queryClient: after, ...persistOptions(createQueryPersister(name)!, "0.1.0") });
      onlineManager.setOnline(true);
      await after.resumePausedMutations();
      const { requests } = await service.control("requests");
      expect(requests.filter((r: { procedures: string[] }) => r.procedures.includes("write.create"))).toHaveLength(1);
    } finally {
      onlineManager.setOnline(true);
    }
  });
});

// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApiClient, type ApiClient } from "../api/client";
import { TRPCProvider } from "../api/binding";
import { weekEventsKey } from "../api/keys";
import { startStandInForPage, type StandInProcess } from "../api/testing/standIn";
import { uuidv7, type EventView } from "@pellory/contract";
import {
  useCreateEvent, useDeleteEvent, useMoveEvent, useResizeEvent, useUndoMutation, useUpdateEvent,
  cachedSlices, combineSlices, overlapsSlice, sliceRange, useEventRange, weekKeysForRange, weekQueryOptions, zonedMidnight,
  type EventRange, type EventRangeArgs, type SliceState,
} from "./index";
import { signedIn, testQueryClient, until, type Seed } from "./testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("zoned midnight", () => {
  it.each([
    ["2026-03-04", "UTC", "2026-03-04T00:00:00.000Z"],
    ["2026-03-02", "America/Chicago", "2026-03-02T06:00:00.000Z"],
    // The spring-forward day still begins on standard time; the next day on summer time.
    ["2026-03-08", "America/New_York", "2026-03-08T05:00:00.000Z"],
    ["2026-03-09", "America/New_York", "2026-03-09T04:00:00.000Z"],
    ["2026-03-05", "Asia/Kolkata", "2026-03-04T18:30:00.000Z"],
    ["2026-10-04", "Australia/Lord_Howe", "2026-10-03T13:30:00.000Z"],
    ["2026-04-05", "Pacific/Auckland", "2026-04-04T11:00:00.000Z"],
    // Santiago skips from 00:00 to 01:00: no midnight exists, the corrections swing
    // between 03:00Z and 04:00Z, and the fourth one ends on 03:00Z.
    ["2025-09-07", "America/Santiago", "2025-09-07T03:00:00.000Z"],
  ])("%s in %s begins at %s", (date, zone, instant) => {
    expect(zonedMidnight(date, zone)).toBe(instant);
  });

  it("gives a week slice the midnights of its first day and seven days on", () => {
    expect(sliceRange("2026-03-02", "America/Chicago")).toEqual({ from: "2026-03-02T06:00:00.000Z", to: "2026-03-09T05:00:00.000Z" });
  });
});

describe("week keys", () => {
  it.each([
    ["ten days from a Wednesday, Monday weeks", { start: "2026-03-04", days: 10 }, 1, ["2026-03-02", "2026-03-09"]],
    ["ten days from a Wednesday, Sunday weeks", { start: "2026-03-04", days: 10 }, 0, ["2026-03-01", "2026-03-08"]],
    ["one day", { start: "2026-03-04", days: 1 }, 1, ["2026-03-02"]],
    ["a whole week from its first day", { start: "2026-03-02", days: 7 }, 1, ["2026-03-02"]],
    ["eight days from a week's first day", { start: "2026-03-02", days: 8 }, 1, ["2026-03-02", "2026-03-09"]],
    ["a month grid", { start: "2026-02-23", days: 35 }, 1, ["2026-02-23", "2026-03-02", "2026-03-09", "2026-03-16", "2026-03-23"]],
    ["across a year end", { start: "2026-12-30", days: 5 }, 0, ["2026-12-27", "2027-01-03"]],
  ] as const)("%s", (_name, range, weekStartsOn, keys) => {
    expect(weekKeysForRange(range, weekStartsOn)).toEqual(keys);
  });
});

describe("slice overlap", () => {
  const f = "2026-03-02T06:00:00.000Z", t = "2026-03-09T05:00:00.000Z";
  it.each([
    ["ends exactly at the first midnight", "2026-03-02T05:00:00.000Z", f, false],
    ["zero length at the first midnight", f, f, true],
    ["crosses the first midnight", "2026-03-02T05:00:00.000Z", "2026-03-02T07:00:00.000Z", true],
    ["inside", "2026-03-04T15:00:00.000Z", "2026-03-04T16:00:00.000Z", true],
    ["starts at the end", t, "2026-03-09T06:00:00.000Z", false],
    ["zero length just before the end", "2026-03-09T04:59:00.000Z", "2026-03-09T04:59:00.000Z", true],
    ["zero length before the start", "2026-03-02T05:59:00.000Z", "2026-03-02T05:59:00.000Z", false],
  ])("%s: %s", (_name, s, e, inside) => {
    expect(overlapsSlice(s, e, f, t)).toBe(inside);
  });
});

describe("combining slices", () => {
  const view = (id: string) => ({ instanceId: id }) as EventView;
  const slice = (data: EventView[] | undefined, extra: Partial<SliceState> = {}): SliceState => ({
    data, isPending: data === undefined, isFetching: false, error: null, dataUpdatedAt: data ? 100 : 0, ...extra,
  });

  it("keeps each occurrence once, the first in week order", () => {
    const a = view("a"), b1 = view("b"), b2 = view("b"), c = view("c");
    const r = combineSlices([slice([a, b1]), slice([b2, c])]);
    expect(r.events).toEqual([a, b1, c]);
    expect(r.events[1]).toBe(b1);
  });

  it("reports the first error in week order and the oldest data time", () => {
    const e1 = new Error("one"), e2 = new Error("two");
    const r = combineSlices([
      slice([view("a")], { dataUpdatedAt: 300 }), slice(undefined, { error: e1, isPending: false }),
      slice([view("b")], { dataUpdatedAt: 200, isFetching: true }), slice(undefined, { error: e2 }),
    ]);
    expect(r).toMatchObject({ error: e1, updatedAt: 200, isPending: true, isFetching: true });
    expect(r.events.map((e) => e.instanceId)).toEqual(["a", "b"]);
  });

  it("keeps the last list while it holds the same events, as when only the loading state changes", () => {
    const a = view("a"), b = view("b");
    const first = combineSlices([slice([a, b])]);
    const refetching = combineSlices([slice([a, b], { isFetching: true })], first.events);
    expect(refetching.isFetching).toBe(true);
    expect(refetching.events).toBe(first.events);
    expect(combineSlices([slice([b, a])], first.events).events).toEqual([b, a]);
    expect(combineSlices([slice([a, view("b")])], first.events).events).not.toBe(first.events);
  });

  it("has no data time while no slice has data", () => {
    expect(combineSlices([slice(undefined), slice(undefined)])).toMatchObject({ updatedAt: 0, isPending: true, events: [] });
  });
});

describe("loading against the service", () => {
  let svc: StandInProcess;
  let api: ApiClient;
  let seed: Seed;
  let alex: string;
  let queryClient: QueryClient;
  let root: Root | null = null;
  let host: HTMLElement;
  let signals: AbortSignal[];
  let urls: string[];

  beforeAll(async () => {
    svc = await startStandInForPage();
  }, 60_000);
  afterAll(async () => { await svc?.stop(); });
  beforeEach(async () => {
    const s = await signedIn(svc);
    seed = s.seed;
    alex = s.userId;
    const token = (await svc.control("session", { email: "alex@pellory.test" })).token;
    signals = [];
    urls = [];
    api = createApiClient({
      baseUrl: `${svc.url}/api`, getToken: () => token,
      fetch: (url, init) => { urls.push(url); if (init.signal) signals.push(init.signal); return fetch(url, init); },
    });
    queryClient = testQueryClient();
    host = document.createElement("div");
    document.body.append(host);
    await svc.control("requests", undefined, "DELETE");
  });
  afterEach(async () => {
    await act(async () => root?.unmount());
    root = null;
    host.remove();
    queryClient.clear();
    await svc.control("faults", undefined, "DELETE");
  });

  const weekCalls = async () =>
    ((await svc.control("requests")).requests as { procedures?: string[] }[]).flatMap((r) => r.procedures ?? []).filter((p) => p === "events.week");

  function Probe({ args, seen }: { args: EventRangeArgs; seen: EventRange[] }) {
    seen.push(useEventRange(args));
    return null;
  }

  function mount(args: EventRangeArgs, seen: EventRange[]) {
    const node = (
      <QueryClientProvider client={queryClient}>
        <TRPCProvider trpcClient={api} queryClient={queryClient}><Probe args={args} seen={seen} /></TRPCProvider>
      </QueryClientProvider>
    );
    if (!root) root = createRoot(host);
    act(() => root!.render(node));
  }

  const tenDays = (): EventRangeArgs => ({
    principalId: alex, setId: null, timeZone: "America/Chicago", weekStartsOn: 1, range: { start: "2026-03-04", days: 10 },
  });

  it("loads the range's weeks, merges them and fetches the weeks either side", async () => {
    const seen: EventRange[] = [];
    mount(tenDays(), seen);
    await until(() => !seen.at(-1)!.isPending && !seen.at(-1)!.isFetching, "the range");
    const r = seen.at(-1)!;
    expect(r.error).toBeNull();
    expect(r.updatedAt).toBeGreaterThan(0);
    const titles = r.events.map((e) => "title" in e ? e.title : "");
    expect(titles).toEqual(expect.arrayContaining(["Gym", "Quarterly planning", "Family dinner"]));
    expect(new Set(r.events.map((e) => e.instanceId)).size).toBe(r.events.length);
    await until(() => queryClient.getQueryCache().findAll({ queryKey: ["events", alex] }).every((q) => q.state.status === "success") &&
      cachedSlices(queryClient, alex).length === 4, "the neighbours");
    expect(cachedSlices(queryClient, alex).map((s) => s.key[3]).sort()).toEqual(["2026-02-23", "2026-03-02", "2026-03-09", "2026-03-16"]);
    const q = queryClient.getQueryCache().find({ queryKey: weekEventsKey(alex, null, "2026-03-09"), exact: true })!;
    expect(q.meta).toEqual({ from: "2026-03-09T05:00:00.000Z", to: "2026-03-16T05:00:00.000Z" });
    expect(await weekCalls()).toHaveLength(4);

    // Mounted again over the same weeks: everything is cached and fresh, nothing is asked.
    await act(async () => root?.unmount());
    root = null;
    await svc.control("requests", undefined, "DELETE");
    const again: EventRange[] = [];
    mount(tenDays(), again);
    expect(again.at(-1)!.isPending).toBe(false);
    expect(again.at(-1)!.events).toEqual(r.events);
    await new Promise((res) => setTimeout(res, 200));
    expect(await weekCalls()).toHaveLength(0);
  });

  it("returns the same result object while the slices are unchanged", async () => {
    const seen: EventRange[] = [];
    const args = tenDays();
    mount(args, seen);
    await until(() => !seen.at(-1)!.isFetching && !seen.at(-1)!.isPending, "the range");
    const before = seen.at(-1)!;
    mount({ ...args, range: { ...args.range } }, seen);
    expect(seen.at(-1)).toBe(before);
  });

  it("hands on the cached event objects themselves when the range moves by a week", async () => {
    const seen: EventRange[] = [];
    mount(tenDays(), seen);
    await until(() => !seen.at(-1)!.isPending && !seen.at(-1)!.isFetching, "the range");
    const before = seen.at(-1)!.events;
    mount({ ...tenDays(), range: { start: "2026-03-11", days: 10 } }, seen);
    await until(() => !seen.at(-1)!.isPending && !seen.at(-1)!.isFetching, "the next range");
    const after = seen.at(-1)!.events;
    const cached = new Set(cachedSlices(queryClient, alex).flatMap((s) => s.events));
    // The week both ranges hold moved to the front: its events changed places in the list.
    const kept = after.filter((e) => before.includes(e));
    expect(kept.length).toBeGreaterThan(0);
    expect(kept.some((e) => before.indexOf(e) !== after.indexOf(e))).toBe(true);
    expect(after.filter((e) => !cached.has(e))).toEqual([]);
  });

  it("asks for one set's week with its range and set", async () => {
    await queryClient.fetchQuery(weekQueryOptions(api, alex, seed.sets.work, "2026-03-02", "America/Chicago"));
    const week = urls.find((u) => u.includes("events.week"))!;
    const input = JSON.parse(new URL(week).searchParams.get("input")!)["0"];
    expect(input).toEqual({ principalId: alex, from: "2026-03-02T06:00:00.000Z", to: "2026-03-09T05:00:00.000Z", setId: seed.sets.work });
    const events = queryClient.getQueryData<EventView[]>(weekEventsKey(alex, seed.sets.work, "2026-03-02"))!;
    expect(events.length).toBeGreaterThan(0);
    expect(new Set(events.map((e) => e.calendarId))).toEqual(new Set([seed.calendars.work, seed.calendars.team]));
  });

  it("shows the other weeks when one week fails, and reports that failure", async () => {
    await svc.control("faults", { target: "events.week", code: "NOT_FOUND", times: 1 });
    const seen: EventRange[] = [];
    mount({ ...tenDays(), range: { start: "2026-03-02", days: 14 } }, seen);
    await until(() => !seen.at(-1)!.isPending || seen.at(-1)!.error !== null && !seen.at(-1)!.isFetching, "the range");
    await until(() => !seen.at(-1)!.isFetching, "settling");
    const r = seen.at(-1)!;
    expect(r.error).toBeTruthy();
    expect(r.events.length).toBeGreaterThan(0);
  });

  it("cancels a slice's request with the query", async () => {
    await svc.control("faults", { target: "events.week", delayMs: 3_000, times: 1 });
    const opts = weekQueryOptions(api, alex, null, "2026-03-02", "UTC");
    const started = Date.now();
    const fetching = queryClient.fetchQuery(opts).catch((e: unknown) => e);
    await until(() => signals.length > 0, "the request");
    await queryClient.cancelQueries({ queryKey: opts.queryKey });
    await fetching;
    expect(signals.at(-1)!.aborted).toBe(true);
    expect(Date.now() - started).toBeLessThan(2_500);
    expect(queryClient.getQueryState(opts.queryKey)?.data).toBeUndefined();
  });

  it("lets a screen change an event through the write hooks and see it at once", async () => {
    type Hooks = { update: ReturnType<typeof useUpdateEvent>; kinds: unknown[] };
    const seen: EventRange[] = [];
    const hooks: Hooks[] = [];
    function Screen() {
      seen.push(useEventRange(tenDays()));
      const update = useUpdateEvent();
      const others = [useCreateEvent(), useMoveEvent(), useResizeEvent(), useDeleteEvent(), useUndoMutation()];
      hooks.push({ update, kinds: others.map((m) => m.status) });
      return null;
    }
    if (!root) root = createRoot(host);
    act(() => root!.render(
      <QueryClientProvider client={queryClient}>
        <TRPCProvider trpcClient={api} queryClient={queryClient}><Screen /></TRPCProvider>
      </QueryClientProvider>,
    ));
    await until(() => !seen.at(-1)!.isPending && !seen.at(-1)!.isFetching, "the range");
    const focus = seen.at(-1)!.events.find((e) => "title" in e && e.title === "Focus time")!;
    await svc.control("faults", { target: "write.update", delayMs: 400, times: 1 });
    let done: Promise<unknown> = Promise.resolve();
    act(() => {
      done = hooks.at(-1)!.update.mutateAsync({
        principalId: alex as never, clientRequestId: uuidv7() as never, eventId: focus.eventId!, instanceId: focus.instanceId,
        scope: "instance", baseEtag: null, patch: { title: "Deep work" },
      });
    });
    await until(() => seen.at(-1)!.events.some((e) => "title" in e && e.title === "Deep work"), "the optimistic title");
    expect(hooks.at(-1)!.update.isPending).toBe(true);
    await act(async () => { await done; });
    await until(() => !seen.at(-1)!.isFetching, "the refetch");
    expect(seen.at(-1)!.events.find((e) => e.instanceId === focus.instanceId)).toMatchObject({ title: "Deep work" });
    expect(hooks.at(-1)!.kinds).toEqual(["idle", "idle", "idle", "idle", "idle"]);
  });
});

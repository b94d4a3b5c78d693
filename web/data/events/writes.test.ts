import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MutationObserver, QueryObserver, dehydrate, focusManager, hydrate, type MutationOptions, type QueryClient } from "@tanstack/react-query";
import { httpStatusOf, isConflictError } from "../api/errors";
import { weekEventsKey } from "../api/keys";
import type { ApiClient } from "../api/client";
import { startStandInProcess, type StandInProcess } from "../api/testing/standIn";
import { uuidv7, type EventView } from "@pellory/contract";
import {
  cachedSlices, createEventOptions, deleteEventOptions, moveEventOptions, resizeEventOptions, undoOptions, updateEventOptions, weekQueryOptions,
  type WriteResultOut,
} from "./index";
import { signedIn, testQueryClient, until, type Seed } from "./testing";

const ZONE = "America/Chicago";
const WEEK = "2026-03-02", NEXT = "2026-03-09";

let svc: StandInProcess;
let api: ApiClient;
let seed: Seed;
let alex: string;
let qc: QueryClient;
let stops: (() => void)[] = [];

beforeAll(async () => { svc = await startStandInProcess(); }, 60_000);
afterAll(async () => { await svc?.stop(); });
beforeEach(async () => {
  ({ api, seed, userId: alex } = await signedIn(svc));
  qc = testQueryClient();
});
afterEach(async () => {
  for (const s of stops) s();
  stops = [];
  qc.clear();
  await svc.control("faults", undefined, "DELETE");
});

/** Loads a slice and keeps it on screen, so marking it stale refetches it. */
async function show(principal: string, setId: string | null, week: string, client = api): Promise<readonly unknown[]> {
  const opts = weekQueryOptions(client, principal, setId, week, ZONE);
  const observer = new QueryObserver(qc, opts);
  stops.push(observer.subscribe(() => {}));
  await until(() => observer.getCurrentResult().isSuccess && !observer.getCurrentResult().isFetching, `slice ${week}`);
  return opts.queryKey;
}

const data = (key: readonly unknown[]) => qc.getQueryData<EventView[]>(key) ?? [];
const titled = (key: readonly unknown[], title: string) => data(key).find((e) => "title" in e && e.title === title);
const byId = (key: readonly unknown[], id: string) => data(key).find((e) => e.instanceId === id);
const settled = () => qc.isFetching({ queryKey: ["events"] }) === 0 && qc.isMutating() === 0;

async function weekCalls(): Promise<number> {
  const reqs = (await svc.control("requests")).requests as { procedures?: string[] }[];
  return reqs.flatMap((r) => r.procedures ?? []).filter((p) => p === "events.week").length;
}
async function calls(procedure: string): Promise<number> {
  const reqs = (await svc.control("requests")).requests as { procedures?: string[] }[];
  return reqs.flatMap((r) => r.procedures ?? []).filter((p) => p === procedure).length;
}
const clearRequests = () => svc.control("requests", undefined, "DELETE");

function run<V>(options: MutationOptions<WriteResultOut, unknown, V, any>, variables: V): Promise<WriteResultOut> {
  return new MutationObserver(qc, options).mutate(variables);
}

function target(v: EventView) {
  return { principalId: alex, clientRequestId: uuidv7(), eventId: v.eventId!, instanceId: v.instanceId, scope: "instance" as const, baseEtag: null };
}
const timed = (instant: string) => ({ instant, timeZone: ZONE });
const plus = (instant: string, ms: number) => new Date(Date.parse(instant) + ms).toISOString();
const HOUR = 3_600_000;

describe("optimistic writes against the service", () => {
  it("shows an update at once, and the service's answer after the weeks refetch", async () => {
    const key = await show(alex, null, WEEK);
    await show(alex, null, NEXT);
    const focus = titled(key, "Focus time")!;
    await svc.control("faults", { target: "write.update", delayMs: 500, times: 1 });
    await clearRequests();
    const writing = run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Deep work" } });
    await until(() => titled(key, "Deep work") !== undefined, "the optimistic title");
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Deep work", start: focus.start, end: focus.end });
    expect(await weekCalls()).toBe(0);
    expect((await writing).kind).toBe("applied");
    await until(settled, "the refetch");
    expect(await weekCalls()).toBe(2);
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Deep work" });
    expect(byId(key, focus.instanceId)).not.toBe(focus);
  });

  describe.each([
    ["a server error", { code: "INTERNAL_SERVER_ERROR" }, (e: unknown) => httpStatusOf(e) === 500],
    ["a conflict", { code: "CONFLICT" }, (e: unknown) => isConflictError(e)],
    ["a dropped connection", { drop: true }, (e: unknown) => e instanceof Error],
  ])("rolls back on %s", (_name, fault, recognise) => {
    it.each(["update", "move", "delete", "create"] as const)("of a %s", async (kind) => {
      const key = await show(alex, null, WEEK);
      const next = await show(alex, null, NEXT);
      const before = [structuredClone(data(key)), structuredClone(data(next))];
      const review = titled(key, "Design review")!;
      const procedure = kind === "create" ? "write.create" : kind === "move" ? "write.move" : `write.${kind}`;
      await svc.control("faults", { target: procedure, delayMs: 300, times: 1, ...fault });
      const changed = () => JSON.stringify([data(key), data(next)]) !== JSON.stringify(before);
      let writing: Promise<WriteResultOut>;
      if (kind === "update") writing = run(updateEventOptions(qc, api), { ...target(review), patch: { title: "Nope" } });
      else if (kind === "delete") writing = run(deleteEventOptions(qc, api), target(review));
      else if (kind === "move") writing = run(moveEventOptions(qc, api), { ...target(review), start: timed(plus(review.start, 7 * 24 * HOUR)), end: timed(plus(review.end, 7 * 24 * HOUR)) });
      else writing = run(createEventOptions(qc, api), { principalId: alex, clientRequestId: uuidv7(), calendarId: seed.calendars.work as never, draft: { title: "Nope", start: timed("2026-03-04T12:00:00.000Z"), end: timed("2026-03-04T13:00:00.000Z") } });
      await until(changed, "the optimistic change");
      const error = await writing.then(() => null, (e: unknown) => e);
      expect(recognise(error)).toBe(true);
      expect([data(key), data(next)]).toEqual(before);
      await until(settled, "the refetch");
      expect([data(key), data(next)]).toEqual(before);
      if (!("drop" in fault)) expect(await calls(procedure)).toBe(1);
    });
  });

  it("takes back a change the service answers with a conflict result", async () => {
    const key = await show(alex, null, WEEK);
    const before = structuredClone(data(key));
    const review = titled(key, "Design review")!;
    await svc.control("faults", { target: "write.update", delayMs: 300, times: 1 });
    const writing = run(updateEventOptions(qc, api), { ...target(review), baseEtag: "an-older-version", patch: { title: "Mine" } });
    await until(() => titled(key, "Mine") !== undefined, "the optimistic title");
    expect((await writing).kind).toBe("conflict");
    expect(data(key)).toEqual(before);
  });
});

describe("overlapping writes", () => {
  it("restores only the failed write's change, and refetches once the last one settles", async () => {
    const key = await show(alex, null, WEEK);
    const next = await show(alex, null, NEXT);
    const focus = titled(key, "Focus time")!, review = titled(key, "Design review")!;
    // The failing write is held at the service until released, so it is surely still running below.
    await svc.control("faults", { target: "write.update", code: "INTERNAL_SERVER_ERROR", hold: true, times: 1 });
    await clearRequests();
    const failing = run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Will fail" } }).catch((e: unknown) => e);
    await until(() => titled(key, "Will fail") !== undefined, "the first change");
    await until(async () => (await svc.control("faults")).holding === 1, "the first write held at the service");
    const moved = { start: plus(review.start, 7 * 24 * HOUR), end: plus(review.end, 7 * 24 * HOUR) };
    expect((await run(moveEventOptions(qc, api), { ...target(review), start: timed(moved.start), end: timed(moved.end) })).kind).toBe("applied");
    // The first write still runs: nothing is refetched, both changes show.
    expect(await weekCalls()).toBe(0);
    expect(byId(key, review.instanceId)).toBeUndefined();
    expect(byId(next, review.instanceId)).toMatchObject(moved);
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Will fail" });

    await svc.control("faults/release", {});
    expect(httpStatusOf(await failing)).toBe(500);
    expect(byId(key, focus.instanceId)).toEqual(focus);
    expect(byId(next, review.instanceId)).toMatchObject(moved);
    await until(settled, "the refetch");
    expect(await weekCalls()).toBe(2);
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Focus time" });
    expect(byId(next, review.instanceId)).toMatchObject(moved);
  });

  it("keeps a later write's change to the same event when an earlier one fails", async () => {
    const key = await show(alex, null, WEEK);
    const focus = titled(key, "Focus time")!;
    await svc.control("faults", { target: "write.update", code: "INTERNAL_SERVER_ERROR", hold: true, times: 1 });
    const failing = run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Will fail" } }).catch((e: unknown) => e);
    await until(() => titled(key, "Will fail") !== undefined, "the first change");
    await until(async () => (await svc.control("faults")).holding === 1, "the first write held at the service");
    const located = run(updateEventOptions(qc, api), { ...target(focus), patch: { location: "Room 4" } });
    await until(() => byId(key, focus.instanceId)?.redaction === "full" && (byId(key, focus.instanceId) as { location: string | null }).location === "Room 4", "the second change");
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Will fail", location: "Room 4" });
    await svc.control("faults/release", {});
    await failing;
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Focus time", location: "Room 4" });
    await located;
    await until(settled, "the refetch");
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Focus time", location: "Room 4" });
  });

  it("refetches once when writes sent together settle together", async () => {
    const key = await show(alex, null, WEEK);
    await show(alex, null, NEXT);
    const focus = titled(key, "Focus time")!, review = titled(key, "Design review")!;
    await clearRequests();
    const results = await Promise.all([
      run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "One" } }),
      run(updateEventOptions(qc, api), { ...target(review), patch: { title: "Two" } }),
    ]);
    expect(results.map((r) => r.kind)).toEqual(["applied", "applied"]);
    const reqs = (await svc.control("requests")).requests as { procedures?: string[] }[];
    expect(reqs.some((r) => r.procedures?.filter((p) => p === "write.update").length === 2)).toBe(true);
    await until(settled, "the refetch");
    expect(await weekCalls()).toBe(2);
    expect(titled(key, "One")).toBeDefined();
    expect(titled(key, "Two")).toBeDefined();
  });
});

describe("refetches while writes run", () => {
  it("wait for the writes, so polling and focus do not overwrite the optimistic change", async () => {
    const key = await show(alex, null, WEEK);
    await show(alex, null, NEXT);
    const focus = titled(key, "Focus time")!;
    await svc.control("faults", { target: "write.update", delayMs: 900, times: 1 });
    const titles: (string | undefined)[] = [focus.redaction === "full" ? focus.title : undefined];
    stops.push(qc.getQueryCache().subscribe(() => {
      const v = byId(key, focus.instanceId);
      const t = v && "title" in v ? v.title : undefined;
      if (titles.at(-1) !== t) titles.push(t);
    }));
    const writing = run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Deep work" } });
    await until(() => titled(key, "Deep work") !== undefined, "the optimistic title");
    await clearRequests();
    // The poller marks everything stale; the window loses and regains focus.
    await Promise.race([qc.invalidateQueries(), new Promise((r) => setTimeout(r, 300))]);
    focusManager.setFocused(false);
    focusManager.setFocused(true);
    focusManager.setFocused(undefined);
    await new Promise((r) => setTimeout(r, 300));
    expect(await weekCalls()).toBe(0);
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Deep work" });
    await writing;
    await until(settled, "the refetch");
    expect(await weekCalls()).toBe(2);
    expect(titles.filter((t) => t !== undefined)).toEqual(["Focus time", "Deep work"]);
  });

  it("do not hold back a week that has not loaded yet", async () => {
    const key = await show(alex, null, WEEK);
    const focus = titled(key, "Focus time")!;
    await svc.control("faults", { target: "write.update", delayMs: 1_500, times: 1 });
    const writing = run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Deep work" } });
    await until(() => titled(key, "Deep work") !== undefined, "the optimistic title");
    const later = await show(alex, null, "2026-03-16");
    expect(qc.isMutating()).toBe(1);
    expect(data(later).length).toBeGreaterThan(0);
    await writing;
  });

  it("cancel a slice fetch already on its way when a write begins", async () => {
    const key = await show(alex, null, WEEK);
    const focus = titled(key, "Focus time")!;
    // The service retitles the event behind the client's back, and its answer is slow.
    await api.write.update.mutate({ ...target(focus), patch: { title: "Renamed elsewhere" } });
    await svc.control("faults", { target: "events.week", delayMs: 800, times: 1 });
    void qc.invalidateQueries({ queryKey: key });
    await until(() => qc.isFetching({ queryKey: key }) === 1, "the slow fetch");
    await svc.control("faults", { target: "write.update", delayMs: 1_200, times: 1 });
    const writing = run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Deep work" } });
    await until(() => titled(key, "Deep work") !== undefined, "the optimistic title");
    await new Promise((r) => setTimeout(r, 900));
    expect(titled(key, "Renamed elsewhere")).toBeUndefined();
    expect(titled(key, "Deep work")).toBeDefined();
    await writing;
    await until(settled, "the refetch");
    expect(titled(key, "Deep work")).toBeDefined();
  });
});

describe("what each write shows", () => {
  it("moves only the start of an event, keeping its length, as the service does", async () => {
    const key = await show(alex, null, WEEK);
    const focus = titled(key, "Focus time")!; // 19:00–21:00 UTC
    await svc.control("faults", { target: "write.update", delayMs: 400, times: 1 });
    const start = plus(focus.end, HOUR); // after the old end
    const writing = run(updateEventOptions(qc, api), { ...target(focus), patch: { start: timed(start) } });
    await until(() => byId(key, focus.instanceId)?.start === start, "the optimistic start");
    const shown = byId(key, focus.instanceId)!;
    expect(shown.end).toBe(plus(start, 2 * HOUR));
    await writing;
    await until(settled, "the refetch");
    expect(byId(key, focus.instanceId)).toMatchObject({ start, end: plus(start, 2 * HOUR) });
  });

  it("moves an occurrence in the slices of every set that held it and leaves another principal's alone", async () => {
    const all = await show(alex, null, WEEK), work = await show(alex, seed.sets.work, WEEK);
    const allNext = await show(alex, null, NEXT), workNext = await show(alex, seed.sets.work, NEXT), homeNext = await show(alex, seed.sets.home, NEXT);
    const sam = await show(seed.users.sam!.id, null, WEEK);
    const samBefore = data(sam), homeBefore = data(homeNext);
    const review = titled(work, "Design review")!;
    await svc.control("faults", { target: "write.move", delayMs: 400, times: 1 });
    const moved = { start: plus(review.start, 7 * 24 * HOUR), end: plus(review.end, 7 * 24 * HOUR) };
    const writing = run(moveEventOptions(qc, api), { ...target(review), start: timed(moved.start), end: timed(moved.end) });
    await until(() => byId(allNext, review.instanceId) !== undefined, "the move");
    expect(byId(all, review.instanceId)).toBeUndefined();
    expect(byId(work, review.instanceId)).toBeUndefined();
    expect(byId(workNext, review.instanceId)).toMatchObject(moved);
    expect(data(homeNext)).toBe(homeBefore);
    expect(data(sam)).toBe(samBefore);
    await writing;
    await until(settled, "the refetch");
    expect(byId(workNext, review.instanceId)).toMatchObject(moved);
  });

  it("resizes under its own key through the move procedure", async () => {
    const key = await show(alex, null, WEEK);
    const focus = titled(key, "Focus time")!;
    await svc.control("faults", { target: "write.move", delayMs: 400, times: 1 });
    await clearRequests();
    const end = plus(focus.end, HOUR);
    const writing = run(resizeEventOptions(qc, api), { ...target(focus), start: timed(focus.start), end: timed(end) });
    await until(() => byId(key, focus.instanceId)?.end === end, "the new end");
    expect(qc.getMutationCache().getAll().at(-1)!.options.mutationKey).toEqual(["write", "resize"]);
    await writing;
    expect(await calls("write.move")).toBe(1);
    await until(settled, "the refetch");
    expect(byId(key, focus.instanceId)).toMatchObject({ start: focus.start, end });
  });

  it("shows a new event in the week of its set and of all calendars, then the saved one", async () => {
    const all = await show(alex, null, WEEK), work = await show(alex, seed.sets.work, WEEK), home = await show(alex, seed.sets.home, WEEK);
    const homeBefore = data(home);
    await svc.control("faults", { target: "write.create", delayMs: 400, times: 1 });
    const draft = { title: "Roadmap sync", start: timed("2026-03-05T14:00:00.000Z"), end: timed("2026-03-05T14:30:00.000Z") };
    const writing = run(createEventOptions(qc, api, seed.sets.work), { principalId: alex, clientRequestId: uuidv7(), calendarId: seed.calendars.work as never, draft });
    await until(() => titled(all, "Roadmap sync") !== undefined, "the draft");
    const shown = titled(work, "Roadmap sync")!;
    expect(shown).toMatchObject({ eventId: null, provider: "microsoft", readOnly: true, start: "2026-03-05T14:00:00.000Z", timeZone: ZONE });
    expect(titled(all, "Roadmap sync")).toEqual(shown);
    expect(data(home)).toBe(homeBefore);
    const result = await writing;
    expect(result.kind).toBe("applied");
    await until(settled, "the refetch");
    const saved = titled(work, "Roadmap sync")!;
    expect(saved.eventId).toBe(result.kind === "applied" ? result.eventId : null);
    expect(saved.readOnly).toBe(false);
  });

  it("removes every cached occurrence of a series, and then matches the service", async () => {
    const key = await show(alex, null, WEEK), next = await show(alex, null, NEXT);
    const standUp = titled(key, "Team stand-up")!;
    const series = standUp.recurrenceMasterId!;
    const inSeries = (e: EventView) => e.recurrenceMasterId === series || e.eventId === series;
    expect(data(key).filter(inSeries).length).toBeGreaterThan(2);
    await svc.control("faults", { target: "write.delete", delayMs: 400, times: 1 });
    const writing = run(deleteEventOptions(qc, api), { ...target(standUp), scope: "series" });
    await until(() => !data(key).some(inSeries), "the removal");
    expect(data(next).some(inSeries)).toBe(false);
    await writing;
    await until(settled, "the refetch");
    expect(data(key).some(inSeries)).toBe(false);
  });

  it("shows nothing ahead of a write that becomes a proposal", async () => {
    const j = await signedIn(svc, "jordan@pellory.test");
    // The seed is fresh again; Jordan looks at Alex's weeks.
    alex = seed.users.alex!.id;
    const key = await show(alex, null, WEEK, j.api);
    const proposeMode = data(key).find((e) => e.capabilities.mode === "propose" && e.capabilities.move && e.eventId !== null)!;
    expect(proposeMode).toBeDefined();
    const before = data(key);
    await svc.control("faults", { target: "write.move", delayMs: 300, times: 1 });
    await clearRequests();
    const writing = run(moveEventOptions(qc, j.api), {
      ...target(proposeMode), start: timed(plus(proposeMode.start, HOUR)), end: timed(plus(proposeMode.end, HOUR)),
    });
    await until(() => qc.isMutating() === 1, "the write");
    await new Promise((r) => setTimeout(r, 100));
    expect(data(key)).toBe(before);
    expect((await writing).kind).toBe("proposal");
    await until(settled, "the refetch");
    expect(await weekCalls()).toBe(1);
  });
});

describe("undo", () => {
  it("refetches the weeks after undoing, but not while another write runs", async () => {
    const key = await show(alex, null, WEEK);
    const focus = titled(key, "Focus time")!;
    await run(updateEventOptions(qc, api), { ...target(focus), patch: { title: "Deep work" } });
    await until(settled, "the first refetch");
    const page = await api.audit.list.query({ principalId: alex as never, limit: 5 });
    const last = page.items[0]!;
    // The move is held at the service until released, so it surely still runs while the undo lands.
    await svc.control("faults", { target: "write.move", hold: true, times: 1 });
    const review = titled(key, "Design review")!;
    const moving = run(moveEventOptions(qc, api), { ...target(review), start: timed(plus(review.start, HOUR)), end: timed(plus(review.end, HOUR)) });
    await until(() => byId(key, review.instanceId)?.start === plus(review.start, HOUR), "the move");
    await until(async () => (await svc.control("faults")).holding === 1, "the move held at the service");
    await clearRequests();
    const undone = await run(undoOptions(qc, api), { principalId: alex as never, auditEventId: last.id, clientRequestId: uuidv7() as never });
    expect(undone.kind).toBe("applied");
    // The undo's own refetch would be asked for as it settles; it must wait for the running move.
    await new Promise((r) => setTimeout(r, 100));
    expect(await weekCalls()).toBe(0);
    expect(titled(key, "Deep work")).toBeDefined();
    await svc.control("faults/release", {});
    await moving;
    await until(settled, "the refetch");
    expect(await weekCalls()).toBe(1);
    expect(byId(key, focus.instanceId)).toMatchObject({ title: "Focus time" });
  });
});

describe("restored slices", () => {
  it("keep their range, so writes still change them after a restart", async () => {
    const key = await show(alex, null, WEEK);
    const saved = JSON.parse(JSON.stringify(dehydrate(qc)));
    for (const s of stops) s();
    stops = [];
    qc.clear();
    hydrate(qc, saved);
    const [restored] = cachedSlices(qc, alex);
    expect(restored).toMatchObject({ key, setId: null, from: "2026-03-02T06:00:00.000Z", to: "2026-03-09T05:00:00.000Z" });
    const focus = titled(key, "Focus time")!;
    await svc.control("faults", { target: "write.delete", delayMs: 300, times: 1 });
    const deleting = run(deleteEventOptions(qc, api), target(focus));
    await until(() => byId(key, focus.instanceId) === undefined, "the removal");
    await deleting;
  });
});

it("keys slices by principal, set and week", () => {
  expect(weekQueryOptions(api, "p", null, WEEK, ZONE).queryKey).toEqual(weekEventsKey("p", null, WEEK));
});

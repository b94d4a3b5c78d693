import { randomUUID } from "node:crypto";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, query, start, tokenFor } from "./harness";

// A save writes what its request changed: what one write costs the store (records turned into
// text, rows written) is the same whether the store holds a few events or many more.

let svc: RunningStandIn;
let seed: any;
let alex: string;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  seed = await control(svc.url, "seed", undefined, "GET");
  alex = await tokenFor(svc.url);
});

const at = (day: string, hour: number) => ({ instant: `${day}T${String(hour).padStart(2, "0")}:00:00.000Z`, timeZone: "America/Chicago" });
const draft = (title: string, day = "2026-03-05", extra: object = {}) => ({ title, start: at(day, 15), end: at(day, 16), ...extra });
const create = (title: string, extra: object = {}) => mutate(svc.url, "write.create", {
  principalId: seed.users.alex.id, clientRequestId: randomUUID(), calendarId: seed.calendars.work, draft: draft(title, "2026-03-05", extra),
}, alex);

/** Adds `n` events through the write path, fifty to a request. */
async function fill(n: number): Promise<void> {
  for (let i = 0; i < n; i += 50) {
    const calls = Array.from({ length: Math.min(50, n - i) }, (_, k) => ({
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), calendarId: seed.calendars.work,
      draft: draft(`Filler ${i + k}`, `2026-0${3 + ((i + k) % 6)}-1${(i + k) % 10}`, (i + k) % 10 === 0 ? { rrule: "FREQ=WEEKLY" } : {}),
    }));
    const res = await fetch(`${svc.url}/api/trpc/${calls.map(() => "write.create").join(",")}?batch=1`, {
      method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${alex}` },
      body: JSON.stringify(Object.fromEntries(calls.map((c, k) => [String(k), c]))),
    });
    expect(res.status).toBe(200);
  }
}

async function costOf(write: () => Promise<unknown>): Promise<{ serialised: number; written: number }> {
  const before = { ...svc.app.store.stats };
  await write();
  return { serialised: svc.app.store.stats.serialised - before.serialised, written: svc.app.store.stats.written - before.written };
}

async function weekOf(title: string): Promise<any[]> {
  const views = data(await query(svc.url, "events.week", {
    principalId: seed.users.alex.id, from: "2026-03-09T06:00:00.000Z", to: "2026-03-16T05:00:00.000Z",
  }, alex));
  return views.filter((v: any) => v.title === title);
}

/** Each write, with whatever it needs set up first (not counted). */
const writes: [string, () => Promise<() => Promise<unknown>>][] = [
  ["a new event", async () => () => create("Counted")],
  ["a move of one occurrence of a series", async () => {
    data(await create("Weekly counted", { rrule: "FREQ=WEEKLY" }));
    const [v] = await weekOf("Weekly counted");
    return () => mutate(svc.url, "write.move", {
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), eventId: v.eventId, instanceId: v.instanceId, scope: "instance",
      baseEtag: v.etag, start: { instant: "2026-03-12T17:00:00.000Z", timeZone: "America/Chicago" }, end: { instant: "2026-03-12T18:00:00.000Z", timeZone: "America/Chicago" },
    }, alex);
  }],
  ["a deletion", async () => {
    const { eventId } = data(await create("Deleted"));
    return () => mutate(svc.url, "write.delete", {
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), eventId, instanceId: null, scope: "series", baseEtag: null,
    }, alex);
  }],
  ["an undo", async () => {
    const { eventId } = data(await create("Undone"));
    data(await mutate(svc.url, "write.update", {
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: "Changed" },
    }, alex));
    const log = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, limit: 1 }, alex)).items;
    return () => mutate(svc.url, "write.undo", { principalId: seed.users.alex.id, clientRequestId: randomUUID(), auditEventId: log[0].id }, alex);
  }],
];

describe("what a write costs the store", () => {
  it.each(writes)("%s costs the same with 300 more events stored", async (_name, prepare) => {
    const few = await costOf(await prepare());
    await fill(300);
    const many = await costOf(await prepare());
    expect(many).toEqual(few);
    // The records of the change itself: the event, its audit entry, its answer, its undo and the etag counter.
    expect(few.written).toBeGreaterThan(0);
    expect(few.written).toBeLessThanOrEqual(8);
  });

  it("has saved each write once it is answered", async () => {
    await fill(100);
    const { eventId } = data(await create("Kept"));
    // Memory put back to what the store holds still has it.
    svc.app.store.revert();
    expect(svc.app.state.events.get(eventId)?.title).toBe("Kept");
    expect([...svc.app.state.events.values()].filter((e) => e.title.startsWith("Filler "))).toHaveLength(100);
  });

  it("fails a save whose change was not reported, and keeps what the store holds", async () => {
    const record = [...svc.app.state.events.values()][0]!;
    const title = record.title;
    // Changed behind the store's back: no request path does this.
    record.title = "Unreported";
    await expect(fetch(`${svc.url}/api/trpc/auth.me`, { headers: { authorization: `Bearer ${alex}` } }).then((r) => r.text())).rejects.toThrow();
    expect(svc.app.state.events.get(record.id)?.title).toBe(title);
  });
});

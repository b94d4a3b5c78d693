import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, query, start, tokenFor } from "./harness";

let svc: RunningStandIn;
let seed: any;
let alex: string;
let jordan: string;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  seed = await control(svc.url, "seed", undefined, "GET");
  alex = await tokenFor(svc.url, "alex@pellory.test");
  jordan = await tokenFor(svc.url, "jordan@pellory.test");
});

const uuid = () => crypto.randomUUID();
const WEEK = { from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" };
async function views(principalId: string, token: string): Promise<any[]> {
  return data(await query(svc.url, "events.week", { principalId, ...WEEK }, token));
}
async function audit(principalId: string, token: string, targetId: string): Promise<any[]> {
  return data(await query(svc.url, "audit.list", { principalId, targetType: "event", targetId, limit: 20 }, token)).items;
}
async function rawControl(path: string, body: string, method = "POST"): Promise<number> {
  return (await fetch(`${svc.url}/__test/${path}`, { method, headers: { "content-type": "application/json" }, body })).status;
}

describe("scripted write answers", () => {
  it("answers a create with a conflict and stores nothing", async () => {
    await control(svc.url, "write-answers", { procedure: "write.create", kind: "conflict", times: 1 });
    const input = {
      principalId: seed.users.alex.id, clientRequestId: uuid(), calendarId: seed.calendars.personal,
      draft: { title: "Clashing", start: { date: "2026-03-05" }, end: { date: "2026-03-06" } },
    };
    const result = data(await mutate(svc.url, "write.create", input, alex));
    expect(result).toMatchObject({ kind: "conflict", remoteEtag: '"ffffffff"' });
    expect((await views(seed.users.alex.id, alex)).some((v) => v.title === "Clashing")).toBe(false);
    // Used up: the next create runs.
    expect(data(await mutate(svc.url, "write.create", { ...input, clientRequestId: uuid() }, alex)).kind).toBe("applied");
    const log = (await control(svc.url, "writes", undefined, "GET")).writes;
    expect(log.map((w: any) => [w.procedure, w.scripted, w.result.kind])).toEqual([["write.create", true, "conflict"], ["write.create", false, "applied"]]);
    expect(log[0].input).toEqual(input);
  });

  it("logs refused writes with their error", async () => {
    const club = (await views(seed.users.jordan.id, jordan)).find((v) => v.title === "Book club");
    const r = await mutate(svc.url, "write.update", {
      principalId: seed.users.jordan.id, clientRequestId: uuid(), eventId: club.eventId, instanceId: club.instanceId, scope: "instance", baseEtag: club.etag,
      patch: { title: "Only this one" },
    }, jordan);
    expect(r.status).toBe(400);
    const [w] = (await control(svc.url, "writes", undefined, "GET")).writes;
    expect(w).toMatchObject({ procedure: "write.update", result: null, error: { code: "BAD_REQUEST" } });
  });

  it.each([
    ["no procedure", { kind: "conflict" }],
    ["a procedure that is no write", { procedure: "events.week", kind: "conflict" }],
    ["an unknown kind", { procedure: "write.create", kind: "maybe" }],
    ["an event id that is no UUID", { procedure: "write.move", kind: "conflict", eventId: "../x" }],
    ["zero times", { procedure: "write.move", kind: "conflict", times: 0 }],
  ])("refuses %s", async (_name, body) => {
    expect(await rawControl("write-answers", JSON.stringify(body))).toBe(400);
  });

  it.each([
    ["bytes that are no JSON", "\u0000\u00ff{"],
    ["a JSON array", "[1,2]"],
    ["invalid UTF-8", Buffer.from([0x7b, 0x22, 0xc3, 0x28, 0x22, 0x7d]).toString("latin1")],
  ])("refuses %s", async (_name, body) => {
    expect(await rawControl("write-answers", body)).toBe(400);
  });
});

describe("recurrence scopes of a calendar", () => {
  it.each([
    ["jordan-club", "instance", 400],
    ["jordan-club", "following", 400],
    ["jordan-club", "series", 200],
    ["jordan-shifts", "following", 400],
    ["jordan-shifts", "instance", 200],
    ["jordan-shifts", "series", 200],
  ])("%s takes a move with scope %s: %i", async (calendar, scope, status) => {
    const v = (await views(seed.users.jordan.id, jordan)).find((x) => x.calendarId === seed.calendars[calendar]);
    const plusHour = (i: string) => new Date(Date.parse(i) + 3_600_000).toISOString();
    const r = await mutate(svc.url, "write.move", {
      principalId: seed.users.jordan.id, clientRequestId: uuid(), eventId: v.eventId, instanceId: v.instanceId, scope, baseEtag: v.etag,
      start: { instant: plusHour(v.start), timeZone: v.timeZone }, end: { instant: plusHour(v.end), timeZone: v.timeZone },
    }, jordan);
    expect(r.status).toBe(status);
  });
});

describe("undo", () => {
  it("undoes two changes of one event in a row, newest first", async () => {
    const principalId = seed.users.alex.id;
    const lunch = (await views(principalId, alex)).find((v) => v.title === "Lunch with Sam");
    const change = async (title: string) => {
      const now = (await views(principalId, alex)).find((v) => v.instanceId === lunch.instanceId);
      return data(await mutate(svc.url, "write.update", {
        principalId, clientRequestId: uuid(), eventId: now.eventId, instanceId: null, scope: "series", baseEtag: now.etag, patch: { title },
      }, alex));
    };
    const first = await change("Lunch with Sam and Jo");
    const second = await change("Lunch with Jo");
    const entries = await audit(principalId, alex, lunch.eventId);
    const entryOf = (r: any) => entries.find((e) => e.commandId === r.id);
    for (const r of [second, first]) {
      const undone = await mutate(svc.url, "write.undo", { principalId, auditEventId: entryOf(r).id, clientRequestId: uuid() }, alex);
      expect(undone.status).toBe(200);
    }
    expect((await views(principalId, alex)).find((v) => v.instanceId === lunch.instanceId).title).toBe("Lunch with Sam");
    const after = await audit(principalId, alex, lunch.eventId);
    expect(after.slice(0, 4).map((e) => [e.action, e.undoOfAuditEventId])).toEqual([
      ["event.update", entryOf(first).id], ["event.update", entryOf(second).id], ["event.update", null], ["event.update", null],
    ]);
  });
});

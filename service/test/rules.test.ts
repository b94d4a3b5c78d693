import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { EventView, WriteResult } from "@pellory/contract";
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
const week = (principalId: string, from: string, to: string, token: string) => query(svc.url, "events.week", { principalId, from, to }, token);

describe("event ranges", () => {
  it.each([
    ["2026-03-01T06:00:00.000Z", "2026-04-15T06:00:00.000Z", 200, null],
    ["2026-03-01T06:00:00.000Z", "2026-04-16T06:00:00.000Z", 400, "range exceeds 45 days"],
    ["2026-03-01T06:00:00.000Z", "2026-03-01T06:00:00.000Z", 400, "to must be after from"],
    ["2026-03-08T06:00:00.000Z", "2026-03-01T06:00:00.000Z", 400, "to must be after from"],
  ])("from %s to %s answers %i", async (from, to, status, message) => {
    const a = await week(seed.users.alex.id, from, to, alex);
    expect(a.status).toBe(status);
    if (message) {
      expect(a.body.error.data.code).toBe("BAD_REQUEST");
      expect(a.body.error.message).toContain(message);
    }
  });

  it("returns the seeded week as valid views, recurring, all-day and with video links", async () => {
    const views = data(await week(seed.users.alex.id, "2026-03-01T06:00:00.000Z", "2026-03-08T06:00:00.000Z", alex));
    expect(views.length).toBeGreaterThan(20);
    for (const v of views) expect(EventView.safeParse(v).success).toBe(true);
    expect(views.some((v: any) => v.recurrenceMasterId !== null)).toBe(true);
    expect(views.some((v: any) => v.allDay)).toBe(true);
    expect(views.some((v: any) => v.redaction === "full" && v.conferenceUrl)).toBe(true);
    expect(views.some((v: any) => v.source === "proposal" && v.proposal?.state === "pending")).toBe(true);
    const standups = views.filter((v: any) => v.redaction === "full" && v.title.startsWith("Team stand-up"));
    // Five weekdays, one excluded (Friday), one moved (Wednesday, kept as an exception).
    expect(standups).toHaveLength(4);
    expect(standups.filter((v: any) => v.isException)).toHaveLength(1);
  });

  it("shows a delegate only what the grant allows", async () => {
    const views = data(await week(seed.users.alex.id, "2026-03-01T06:00:00.000Z", "2026-03-08T06:00:00.000Z", jordan));
    const work = views.filter((v: any) => v.calendarId === seed.calendars.work && v.source !== "proposal");
    const personal = views.filter((v: any) => v.calendarId === seed.calendars.personal);
    expect(work.every((v: any) => v.redaction === "full" && v.capabilities.mode === "propose")).toBe(true);
    expect(personal.length).toBeGreaterThan(0);
    expect(personal.every((v: any) => v.redaction === "busy" && !("title" in v))).toBe(true);
    const stranger = await week(seed.users.sam.id, "2026-03-01T06:00:00.000Z", "2026-03-08T06:00:00.000Z", jordan);
    expect(stranger.status).toBe(403);
    expect(stranger.body.error.data.denyReason).toBe("no_grant");
  });
});

async function firstOwnView(title: string) {
  const views = data(await week(seed.users.alex.id, "2026-03-01T06:00:00.000Z", "2026-03-15T05:00:00.000Z", alex));
  return views.find((v: any) => v.redaction === "full" && v.title === title);
}

describe("etags on writes", () => {
  it("applies a write made against the current etag and changes the etag", async () => {
    const v = await firstOwnView("Design review");
    const r = data(await mutate(svc.url, "write.update", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), eventId: v.eventId, instanceId: v.instanceId, scope: "series",
      baseEtag: v.etag, patch: { title: "Design review (v2)" },
    }, alex));
    expect(WriteResult.parse(r).kind).toBe("applied");
    const after = await firstOwnView("Design review (v2)");
    expect(after.etag).not.toBe(v.etag);
  });

  it("answers a conflict for a stale etag and changes nothing", async () => {
    const v = await firstOwnView("Design review");
    const r = data(await mutate(svc.url, "write.move", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), eventId: v.eventId, instanceId: v.instanceId, scope: "series",
      baseEtag: '"stale"', start: { instant: "2026-03-05T20:00:00.000Z", timeZone: "America/Chicago" },
      end: { instant: "2026-03-05T21:00:00.000Z", timeZone: "America/Chicago" },
    }, alex));
    expect(r).toEqual({ kind: "conflict", id: expect.any(String), eventId: v.eventId, remoteEtag: v.etag });
    expect((await firstOwnView("Design review")).start).toBe(v.start);
  });

  it("answers a repeated client request id with the first answer, applying once", async () => {
    const id = uuid();
    const input = {
      principalId: seed.users.alex.id, clientRequestId: id, calendarId: seed.calendars.personal,
      draft: { title: "Once only", start: { date: "2026-03-06" }, end: { date: "2026-03-07" } },
    };
    const a = data(await mutate(svc.url, "write.create", input, alex));
    const b = data(await mutate(svc.url, "write.create", input, alex));
    expect(b).toEqual(a);
    const views = data(await week(seed.users.alex.id, "2026-03-01T06:00:00.000Z", "2026-03-08T06:00:00.000Z", alex));
    expect(views.filter((v: any) => v.title === "Once only")).toHaveLength(1);
  });

  it("undoes a change once, and refuses an undo after a later change", async () => {
    const v = await firstOwnView("Lunch with Sam");
    const change = (title: string, baseEtag: string | null) => mutate(svc.url, "write.update", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), eventId: v.eventId, instanceId: null, scope: "series", baseEtag, patch: { title },
    }, alex);
    data(await change("Lunch with Sam and Jo", v.etag));
    const log = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, actions: ["event.update"], limit: 1 }, alex));
    const undo = () => mutate(svc.url, "write.undo", { principalId: seed.users.alex.id, auditEventId: log.items[0].id, clientRequestId: uuid() }, alex);
    expect(data(await undo()).kind).toBe("applied");
    expect(await firstOwnView("Lunch with Sam")).toBeTruthy();
    const twice = await undo();
    expect(twice.status).toBe(409);
    expect(twice.body.error.data.code).toBe("CONFLICT");

    data(await change("Lunch, moved", null));
    const log2 = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, actions: ["event.update"], limit: 1 }, alex));
    data(await change("Lunch, moved again", null));
    const stale = await mutate(svc.url, "write.undo", { principalId: seed.users.alex.id, auditEventId: log2.items[0].id, clientRequestId: uuid() }, alex);
    expect(stale.status).toBe(409);
  });
});

describe("delegate writes", () => {
  it("turns a proposing delegate's create into a proposal and refuses edits of others' events", async () => {
    const create = data(await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), calendarId: seed.calendars.work,
      draft: { title: "Jordan's idea", start: { date: "2026-03-06" }, end: { date: "2026-03-07" } },
    }, jordan));
    expect(create.kind).toBe("proposal");
    const v = await firstOwnView("Design review");
    const edit = await mutate(svc.url, "write.update", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), eventId: v.eventId, instanceId: null, scope: "series", baseEtag: null,
      patch: { title: "mine now" },
    }, jordan);
    expect(edit.status).toBe(403);
    expect(edit.body.error.data.code).toBe("FORBIDDEN");
    expect(edit.body.error.data.denyReason).toBe("not_own");
    const busy = await firstOwnView("Lunch with Sam");
    const hidden = await mutate(svc.url, "write.delete", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), eventId: busy.eventId, instanceId: null, scope: "series", baseEtag: null,
    }, jordan);
    expect(hidden.body.error.data.denyReason).toBe("hidden");
  });
});

describe("grant versions", () => {
  async function jordanGrants() {
    const list = data(await query(svc.url, "delegations.list", undefined, alex));
    return list.asOwner.find((d: any) => d.delegate?.email === "jordan@pellory.test");
  }

  it("accepts the version it saw, bumps it, and refuses the old version as a conflict", async () => {
    const view = await jordanGrants();
    const row = view.grants.find((g: any) => g.calendarId === seed.calendars.work);
    const { id: _i, tenantId: _t, delegationId: _d, calendarId: _c, preset: _p, version, createdAt: _a, updatedAt: _u, ...policy } = row;
    const send = (expectedVersion: number, canInvite: boolean) => mutate(svc.url, "grants.upsertMany", {
      delegationId: view.delegation.id, upserts: [{ calendarId: row.calendarId, policy: { ...policy, canInvite }, expectedVersion }], removals: [],
    }, alex);
    const ok = data(await send(version, true));
    expect(ok[0].version).toBe(version + 1);
    expect(ok[0].preset).toBe("custom");
    const stale = await send(version, false);
    expect(stale.status).toBe(409);
    expect(stale.body.error.data.code).toBe("CONFLICT");
    expect((await jordanGrants()).grants.find((g: any) => g.id === row.id).canInvite).toBe(true);
  });

  it("needs version 0 for a new row and refuses the whole batch when one row is stale", async () => {
    const view = await jordanGrants();
    const policy = { visibility: "titles", hidePrivate: true, hideKeywords: [], hideCategories: [], canCreate: false, canEditOwn: false,
      canEditAll: false, canDeleteOwn: false, canDeleteAll: false, canInvite: false, mode: "direct", requiresApprovalForInvites: false };
    const bad = await mutate(svc.url, "grants.upsertMany", {
      delegationId: view.delegation.id, removals: [],
      upserts: [{ calendarId: seed.calendars.family, policy, expectedVersion: 0 }, { calendarId: seed.calendars.work, policy, expectedVersion: 99 }],
    }, alex);
    expect(bad.status).toBe(409);
    expect((await jordanGrants()).grants.some((g: any) => g.calendarId === seed.calendars.family)).toBe(false);
    const wrongNew = await mutate(svc.url, "grants.upsertMany", {
      delegationId: view.delegation.id, removals: [], upserts: [{ calendarId: seed.calendars.family, policy, expectedVersion: 1 }],
    }, alex);
    expect(wrongNew.status).toBe(409);
    expect(data(await mutate(svc.url, "grants.upsertMany", {
      delegationId: view.delegation.id, removals: [], upserts: [{ calendarId: seed.calendars.family, policy, expectedVersion: 0 }],
    }, alex))[0].version).toBe(1);
  });

  it("lets only the owner change grants", async () => {
    const view = await jordanGrants();
    const a = await mutate(svc.url, "grants.upsertMany", { delegationId: view.delegation.id, upserts: [], removals: [] }, jordan);
    expect(a.body.error.data.denyReason).toBe("owner_only");
  });
});

describe("proposals", () => {
  it("applies an approved proposal once; a second decision is a conflict", async () => {
    const list = data(await query(svc.url, "proposals.list", { principalId: seed.users.alex.id, states: ["pending"] }, alex));
    const vendor = list.items.find((p: any) => p.targetTitle?.startsWith("Vendor call"));
    const decided = data(await mutate(svc.url, "proposals.decide", { proposalId: vendor.proposal.id, decision: "approve" }, alex));
    expect(decided.state).toBe("applied");
    const again = await mutate(svc.url, "proposals.decide", { proposalId: vendor.proposal.id, decision: "reject" }, alex);
    expect(again.status).toBe(409);
    expect(await firstOwnView("Vendor call – Fabrikam")).toBeTruthy();
    const byJordan = await mutate(svc.url, "proposals.decide", { proposalId: list.items[0].proposal.id, decision: "approve" }, jordan);
    expect(byJordan.body.error.data.denyReason).toBe("owner_only");
  });
});

const WEEK_SPAN = { from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" };
async function views(principalId: string, token: string): Promise<any[]> {
  return data(await query(svc.url, "events.week", { principalId, ...WEEK_SPAN }, token));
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

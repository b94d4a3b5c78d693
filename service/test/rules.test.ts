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

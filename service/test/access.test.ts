import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { presetPolicy, type GrantPolicy } from "@pellory/contract";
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

const FROM = "2026-03-01T06:00:00.000Z";
const TO = "2026-03-08T06:00:00.000Z";
const uuid = () => crypto.randomUUID();

async function jordanView(): Promise<any> {
  const list = data(await query(svc.url, "delegations.list", undefined, alex));
  return list.asOwner.find((d: any) => d.delegate?.email === "jordan@pellory.test");
}
const grantAt = (view: any, calendarId: string | null) => view.grants.find((g: any) => g.calendarId === calendarId);
const save = (delegationId: string, upserts: unknown[], removals: unknown[] = [], token = alex) =>
  mutate(svc.url, "grants.upsertMany", { delegationId, upserts, removals }, token);
const policy = (over: Partial<GrantPolicy> = {}): GrantPolicy => ({ ...presetPolicy("viewer"), ...over });

describe("saving grants", () => {
  it("creates at version 0, updates at the stored version, removes at the removed grant's version", async () => {
    const view = await jordanView();
    const work = grantAt(view, seed.calendars.work);
    const fallback = grantAt(view, null);
    const out = data(await save(view.delegation.id,
      [{ calendarId: seed.calendars.family, policy: policy(), expectedVersion: 0 },
        { calendarId: seed.calendars.work, policy: presetPolicy("assistant"), expectedVersion: work.version }],
      [{ grantId: fallback.id, expectedVersion: fallback.version }]));
    expect(out.map((g: any) => [g.calendarId, g.version, g.preset])).toEqual(
      [[seed.calendars.family, 1, "viewer"], [seed.calendars.work, work.version + 1, "assistant"]]);
    const after = await jordanView();
    expect(after.grants.map((g: any) => g.id).sort()).toEqual(out.map((g: any) => g.id).sort());
    const log = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, delegationId: view.delegation.id, limit: 3 }, alex));
    expect(log.items.map((e: any) => [e.action, e.target.type]).sort()).toEqual([["grant.create", "grant"], ["grant.delete", "grant"], ["grant.update", "grant"]]);
  });

  it.each([
    ["a stale update", (v: any) => [[{ calendarId: seed.calendars.work, policy: policy(), expectedVersion: grantAt(v, seed.calendars.work).version + 1 }], []]],
    ["a new row that exists", (v: any) => [[{ calendarId: null, policy: policy(), expectedVersion: 0 }], []]],
    ["a stale removal among good rows", (v: any) => [[{ calendarId: seed.calendars.family, policy: policy(), expectedVersion: 0 }],
      [{ grantId: grantAt(v, null).id, expectedVersion: 7 }]]],
  ])("%s is a conflict and stores nothing", async (_name, build) => {
    const before = await jordanView();
    const [upserts, removals] = build(before) as [unknown[], unknown[]];
    const a = await save(before.delegation.id, upserts, removals);
    expect(a.status).toBe(409);
    expect(a.body.error.data.code).toBe("CONFLICT");
    expect((await jordanView()).grants).toEqual(before.grants);
  });

  it.each([
    ["Free / busy with create", () => seed.calendars.work, policy({ visibility: "free_busy", canCreate: true }), "canCreate requires visibility titles or full"],
    ["edit all without edit own", () => seed.calendars.work, { ...presetPolicy("manager"), canEditOwn: false }, "canEditAll implies canEditOwn"],
    ["every rule at once", () => null, policy({ visibility: "none", canDeleteAll: true, canInvite: true }),
      "canDeleteAll implies canDeleteOwn; canDeleteAll requires visibility titles or full; canInvite requires visibility titles or full"],
    ["someone else's calendar", () => seed.calendars["sam-work"], policy(), "A calendar is not one of yours."],
  ])("refuses %s and changes nothing", async (_name, calendar, p, message) => {
    const before = await jordanView();
    const row = grantAt(before, calendar());
    const a = await save(before.delegation.id, [{ calendarId: calendar(), policy: p, expectedVersion: row?.version ?? 0 }]);
    expect(a.status).toBe(400);
    expect(a.body.error.data.code).toBe("BAD_REQUEST");
    expect(a.body.error.message).toBe(message);
    // The list stays readable: nothing inconsistent was kept.
    expect((await jordanView()).grants).toEqual(before.grants);
  });
});

describe("what only the owner may do", () => {
  it.each([
    ["grants.upsertMany", "mutate", (id: string) => ({ delegationId: id, upserts: [], removals: [] })],
    ["grants.preview", "query", (id: string) => ({ delegationId: id, from: FROM, to: TO })],
    ["delegations.update", "mutate", (id: string) => ({ delegationId: id, expiresAt: null })],
  ] as const)("the delegate's own %s answers owner_only", async (path, kind, input) => {
    const view = await jordanView();
    const call = kind === "query" ? query : mutate;
    const a = await call(svc.url, path, input(view.delegation.id), jordan);
    expect(a.status).toBe(403);
    expect(a.body.error.data.denyReason).toBe("owner_only");
    expect(await jordanView()).toEqual(view);
  });

  it("logs a new end and a new label with before and after objects", async () => {
    const view = await jordanView();
    data(await mutate(svc.url, "delegations.update", { delegationId: view.delegation.id, expiresAt: "2026-03-28T23:00:00.000Z", label: "EA" }, alex));
    const log = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, delegationId: view.delegation.id, limit: 10 }, alex));
    const by = (action: string) => log.items.find((e: any) => e.action === action);
    expect(by("delegation.set_expiry")).toMatchObject({ before: { expiresAt: null }, after: { expiresAt: "2026-03-28T23:00:00.000Z" } });
    expect(by("delegation.relabel")).toMatchObject({ before: { label: "Team assistant" }, after: { label: "EA" } });
    expect((await jordanView()).delegation.expiresAt).toBe("2026-03-28T23:00:00.000Z");
  });
});

describe("what the delegate sees and may do after a save", () => {
  beforeEach(async () => {
    const view = await jordanView();
    data(await save(view.delegation.id, [
      { calendarId: seed.calendars.work, policy: policy({ visibility: "free_busy" }), expectedVersion: grantAt(view, seed.calendars.work).version },
      { calendarId: seed.calendars.family, policy: { ...presetPolicy("viewer"), hideKeywords: ["  PLAY "] }, expectedVersion: 0 },
      { calendarId: seed.calendars.team, policy: presetPolicy("scheduler"), expectedVersion: 0 },
      { calendarId: null, policy: policy({ visibility: "none" }), expectedVersion: grantAt(view, null).version },
    ]));
  });
  const jordanWeek = async () => data(await query(svc.url, "events.week", { principalId: seed.users.alex.id, from: FROM, to: TO }, jordan));

  it("carries no details on a Free / busy calendar, busy for a filtered event, nothing of a calendar at none", async () => {
    const views = await jordanWeek();
    const on = (key: string) => views.filter((v: any) => v.calendarId === seed.calendars[key] && v.source !== "proposal");
    expect(on("work").length).toBeGreaterThan(3);
    for (const v of on("work")) {
      expect(v.redaction).toBe("busy");
      for (const field of ["title", "description", "location", "attendees", "organizer"]) expect(v).not.toHaveProperty(field);
    }
    const family = on("family");
    expect(family.find((v: any) => v.redaction === "busy")).toBeTruthy();
    expect(family.filter((v: any) => v.redaction === "full").map((v: any) => v.title)).not.toContain("School play");
    expect(family.some((v: any) => v.redaction === "full")).toBe(true);
    expect(on("personal")).toEqual([]);
  });

  async function ownerView(title: string) {
    const views = data(await query(svc.url, "events.week", { principalId: seed.users.alex.id, from: FROM, to: TO }, alex));
    return views.find((v: any) => v.title?.startsWith(title));
  }
  const create = (calendar: string) => mutate(svc.url, "write.create", {
    principalId: seed.users.alex.id, clientRequestId: uuid(), calendarId: seed.calendars[calendar],
    draft: { title: "From Jordan", start: { date: "2026-03-06" }, end: { date: "2026-03-07" } },
  }, jordan);
  const update = async (title: string) => {
    const v = await ownerView(title);
    return mutate(svc.url, "write.update", {
      principalId: seed.users.alex.id, clientRequestId: uuid(), eventId: v.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: "x" },
    }, jordan);
  };

  it.each([
    ["create on a calendar at none", "no_grant", () => create("personal")],
    ["create on a Viewer calendar", "no_create", () => create("family")],
    ["edit on a Viewer calendar", "no_edit", () => update("Family dinner")],
    ["edit of someone else's event", "not_own", () => update("On call")],
    ["edit of a filtered event", "hidden", () => update("School play")],
    ["edit on a Free / busy calendar", "hidden", () => update("Design review")],
  ])("%s answers %s", async (_name, reason, write) => {
    const a = await write();
    expect(a.status).toBe(403);
    expect(a.body.error.data.denyReason).toBe(reason);
  });

  it("a scheduler may still add to the calendar it schedules", async () => {
    expect(data(await create("team")).kind).toBe("applied");
  });
});

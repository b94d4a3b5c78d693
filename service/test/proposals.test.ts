import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, query, start, tokenFor, type Answer } from "./harness";

let svc: RunningStandIn;
let seed: any;
let alex: string;
let jordan: string;
let sam: string;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  seed = await control(svc.url, "seed", undefined, "GET");
  alex = await tokenFor(svc.url, "alex@pellory.test");
  jordan = await tokenFor(svc.url, "jordan@pellory.test");
  sam = await tokenFor(svc.url, "sam@pellory.test");
});

const uuid = () => crypto.randomUUID();
const FROM = "2026-02-20T06:00:00.000Z";
const TO = "2026-03-20T06:00:00.000Z";
const alexId = () => seed.users.alex.id;

async function proposals(token = alex, states?: string[]): Promise<any[]> {
  return data(await query(svc.url, "proposals.list", { principalId: alexId(), ...(states ? { states } : {}), limit: 100 }, token)).items;
}
async function byTitle(title: string): Promise<any> {
  return (await proposals()).find((v) => v.targetTitle === title);
}
async function eventsTitled(title: string): Promise<any[]> {
  const views = data(await query(svc.url, "events.week", { principalId: alexId(), from: FROM, to: TO }, alex));
  return views.filter((v: any) => v.title === title);
}
async function audit(token = alex, extra: Record<string, unknown> = {}): Promise<any[]> {
  return data(await query(svc.url, "audit.list", { principalId: alexId(), limit: 200, ...extra }, token)).items;
}
const decide = (proposalId: string, decision: "approve" | "reject", extra: Record<string, unknown> = {}, token = alex) =>
  mutate(svc.url, "proposals.decide", { proposalId, decision, ...extra }, token);
const denyReason = (a: Answer) => a.body?.error?.data?.denyReason;
/** The instant (or date) of an event time, as views and payloads write it. */
const when = (t: any): string => (typeof t === "string" ? t : t.instant ?? t.date);

async function ownerRetitles(title: string, to: string): Promise<void> {
  const [v] = await eventsTitled(title);
  data(await mutate(svc.url, "write.update", {
    principalId: alexId(), clientRequestId: uuid(), eventId: v.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: to },
  }, alex));
}

/** Jordan's work grant, switched to the given policy keys by Alex. */
async function setJordanWork(over: Record<string, unknown>): Promise<void> {
  const list = data(await query(svc.url, "delegations.list", undefined, alex));
  const view = list.asOwner.find((d: any) => d.delegate?.email === "jordan@pellory.test");
  const g = view.grants.find((x: any) => x.calendarId === seed.calendars.work);
  const { id: _i, tenantId: _t, delegationId: _d, calendarId: _c, preset: _p, version, createdAt: _a, updatedAt: _u, ...policy } = g;
  data(await mutate(svc.url, "grants.upsertMany", {
    delegationId: view.delegation.id, upserts: [{ calendarId: seed.calendars.work, policy: { ...policy, ...over }, expectedVersion: version }], removals: [],
  }, alex));
}

/** Jordan changes an event directly (a direct-mode grant that may edit everything) and returns its audit entry. */
async function jordanEdits(title: string, to: string): Promise<any> {
  await setJordanWork({ mode: "direct", canEditAll: true });
  const [v] = await eventsTitled(title);
  const r = data(await mutate(svc.url, "write.update", {
    principalId: alexId(), clientRequestId: uuid(), eventId: v.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: to },
  }, jordan));
  expect(r.kind).toBe("applied");
  return (await audit(alex, { actions: ["event.update"] })).find((e) => e.actorId === seed.users.jordan.id);
}

describe("deciding", () => {
  it("approving writes the change and answers applied, logging approve then apply", async () => {
    const move = await byTitle("Design review");
    const out = data(await decide(move.proposal.id, "approve"));
    expect(out.state).toBe("applied");
    const [ev] = await eventsTitled("Design review");
    expect(when(ev.start)).toBe(when(move.proposal.payload.start));
    const log = await audit(alex, { targetType: "proposal", targetId: move.proposal.id });
    expect(log.map((e) => [e.action, e.after])).toEqual([["proposal.apply", null], ["proposal.approve", { amended: false }],
      ["proposal.create", { op: "move", title: "Design review", restore: false }]]);
  });

  it("approving after the owner changed the target answers apply_failed and writes nothing", async () => {
    const move = await byTitle("Design review");
    await ownerRetitles("Design review", "Design review (moved room)");
    const [before] = await eventsTitled("Design review (moved room)");
    const out = data(await decide(move.proposal.id, "approve"));
    expect(out.state).toBe("apply_failed");
    const [after] = await eventsTitled("Design review (moved room)");
    expect(after.start).toEqual(before.start);
    const failed = (await audit(alex, { actions: ["proposal.apply_failed"] }))[0];
    expect(failed.after).toEqual({ reason: "changed" });
  });

  it("approving on a paused connection queues it (approved) until the connection resumes (applied)", async () => {
    const move = await byTitle("Design review");
    const work = data(await query(svc.url, "calendars.list", { principalId: alexId() }, alex)).find((c: any) => c.id === seed.calendars.work);
    await mutate(svc.url, "connections.pause", { connectionId: work.connectionId }, alex);
    expect(data(await decide(move.proposal.id, "approve")).state).toBe("approved");
    const [still] = await eventsTitled("Design review");
    expect(when(still.start)).not.toBe(when(move.proposal.payload.start));
    data(await mutate(svc.url, "connections.resume", { connectionId: work.connectionId }, alex));
    const now = data(await query(svc.url, "proposals.get", { proposalId: move.proposal.id }, alex));
    expect(now.proposal.state).toBe("applied");
    expect(when((await eventsTitled("Design review"))[0].start)).toBe(when(move.proposal.payload.start));
  });

  it("an edited payload is written in place of the proposed one, and logged as amended", async () => {
    const vendor = await byTitle("Vendor call – Fabrikam");
    const amended = { ...vendor.proposal.payload, title: "Fabrikam pricing" };
    expect(data(await decide(vendor.proposal.id, "approve", { amendedPayload: amended })).state).toBe("applied");
    expect(await eventsTitled("Fabrikam pricing")).toHaveLength(1);
    expect(await eventsTitled("Vendor call – Fabrikam")).toHaveLength(0);
    expect((await audit(alex, { actions: ["proposal.approve"] }))[0].after).toEqual({ amended: true });
  });

  it.each([
    ["a move given a patch", "Design review", { title: "Not a move" }],
    ["an addition given only times", "Vendor call – Fabrikam", { start: { date: "2026-03-06" }, end: { date: "2026-03-07" } }],
  ])("%s is refused and leaves the proposal pending", async (_n, title, amendedPayload) => {
    const v = await byTitle(title);
    const a = await decide(v.proposal.id, "approve", { amendedPayload });
    expect(a.status).toBe(400);
    expect((await byTitle(title)).proposal.state).toBe("pending");
  });

  it("declining stores the note, logs it, and tells the proposer", async () => {
    const vendor = await byTitle("Vendor call – Fabrikam");
    const out = data(await decide(vendor.proposal.id, "reject", { note: "Not this week" }));
    expect([out.state, out.decisionNote]).toEqual(["rejected", "Not this week"]);
    expect((await audit(alex, { actions: ["proposal.reject"] }))[0].after).toEqual({ note: "Not this week" });
    const mine = data(await query(svc.url, "notifications.list", { limit: 50 }, jordan)).items;
    expect(mine.some((n: any) => n.category === "decision" && n.link === `/inbox/${vendor.proposal.id}`)).toBe(true);
    expect((await proposals(jordan, ["rejected"])).map((v) => v.proposal.id)).toContain(vendor.proposal.id);
  });

  it("approving many approves what it can and leaves a stale one pending among the failed", async () => {
    const vendor = await byTitle("Vendor call – Fabrikam");
    const move = await byTitle("Design review");
    await ownerRetitles("Design review", "Design review v2");
    const out = data(await mutate(svc.url, "proposals.decideMany", { proposalIds: [vendor.proposal.id, move.proposal.id], decision: "approve" }, alex));
    expect(out).toEqual({ decided: 1, failed: [move.proposal.id] });
    const states = Object.fromEntries((await proposals()).map((v) => [v.proposal.id, v.proposal.state]));
    expect([states[vendor.proposal.id], states[move.proposal.id]]).toEqual(["applied", "pending"]);
  });

  it("the proposer withdraws a pending proposal; a decided one cannot be withdrawn", async () => {
    const vendor = await byTitle("Vendor call – Fabrikam");
    expect(data(await mutate(svc.url, "proposals.withdraw", { proposalId: vendor.proposal.id }, jordan)).state).toBe("withdrawn");
    expect((await mutate(svc.url, "proposals.withdraw", { proposalId: vendor.proposal.id }, jordan)).status).toBe(409);
    expect((await audit(alex, { actions: ["proposal.withdraw"] }))[0].actorId).toBe(seed.users.jordan.id);
  });

  it("proposals past their end expire on the test clock and can no longer be approved", async () => {
    await control(svc.url, "clock", { advanceMs: 15 * 86_400_000 });
    const pending = await proposals(alex, ["pending"]);
    expect(pending).toEqual([]);
    const expired = await proposals(alex, ["expired"]);
    expect(expired).toHaveLength(2);
    expect((await decide(expired[0].proposal.id, "approve")).status).toBe(409);
    expect((await audit(alex, { actions: ["proposal.expire"] })).map((e) => e.actorType)).toEqual(["system", "system"]);
  });

  it("a delegate's write in propose mode records the event's version with the proposal", async () => {
    await setJordanWork({ mode: "propose", canEditAll: true });
    const [v] = await eventsTitled("Design review");
    const r = data(await mutate(svc.url, "write.update", {
      principalId: alexId(), clientRequestId: uuid(), eventId: v.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { location: "Room 4" },
    }, jordan));
    expect(r.kind).toBe("proposal");
    const p = data(await query(svc.url, "proposals.get", { proposalId: r.id }, alex)).proposal;
    expect(p.baseEtag).toBe(v.etag);
  });
});

describe("what a delegate may not do", () => {
  it.each([
    ["decide the owner's proposal", async () => {
      const a = await decide((await byTitle("Design review")).proposal.id, "approve", {}, jordan);
      expect([a.status, denyReason(a)]).toEqual([403, "owner_only"]);
    }],
    ["approve many of the owner's proposals", async () => {
      const ids = (await proposals()).filter((v) => v.proposal.state === "pending").map((v) => v.proposal.id);
      const out = data(await mutate(svc.url, "proposals.decideMany", { proposalIds: ids, decision: "approve" }, jordan));
      expect(out).toEqual({ decided: 0, failed: ids });
    }],
    ["withdraw someone else's proposal", async () => {
      const a = await mutate(svc.url, "proposals.withdraw", { proposalId: (await byTitle("Design review")).proposal.id }, alex);
      expect(a.status).toBe(403);
    }],
    ["read a proposal that is neither theirs nor to them", async () => {
      const a = await query(svc.url, "proposals.get", { proposalId: (await byTitle("Design review")).proposal.id }, sam);
      expect(a.status).toBe(404);
    }],
    ["mark another user's notifications read", async () => {
      const theirs = data(await query(svc.url, "notifications.list", { limit: 50 }, alex)).items.map((n: any) => n.id);
      expect(data(await mutate(svc.url, "notifications.markRead", { ids: theirs }, jordan))).toEqual({ updated: 0 });
      expect(data(await query(svc.url, "notifications.list", { limit: 50 }, alex)).unreadCount).toBeGreaterThan(0);
    }],
    ["export the owner's log", async () => {
      const a = await mutate(svc.url, "audit.export", { principalId: alexId(), from: FROM, to: TO, format: "csv" }, jordan);
      expect([a.status, denyReason(a)]).toEqual([403, "owner_only"]);
    }],
    ["undo the owner's change", async () => {
      await ownerRetitles("Design review", "Design review (owner)");
      const entry = (await audit(alex, { actions: ["event.update"] }))[0];
      const a = await mutate(svc.url, "write.undo", { principalId: alexId(), auditEventId: entry.id, clientRequestId: uuid() }, jordan);
      expect([a.status, denyReason(a)]).toEqual([403, "owner_only"]);
    }],
  ])("%s", async (_name, run) => { await run(); });

  it("undoing its own change after losing the right to edit is refused with the grant's reason, changing nothing", async () => {
    const entry = await jordanEdits("Design review", "Design review by Jordan");
    await setJordanWork({ mode: "direct", canEditAll: false, canEditOwn: false });
    const a = await mutate(svc.url, "write.undo", { principalId: alexId(), auditEventId: entry.id, clientRequestId: uuid() }, jordan);
    expect([a.status, denyReason(a)]).toEqual([403, "no_edit"]);
    expect(await eventsTitled("Design review by Jordan")).toHaveLength(1);
  });

  it("undoing its own change in propose mode stores a proposal and leaves the event as it is", async () => {
    const entry = await jordanEdits("Design review", "Design review by Jordan");
    await setJordanWork({ mode: "propose" });
    const r = data(await mutate(svc.url, "write.undo", { principalId: alexId(), auditEventId: entry.id, clientRequestId: uuid() }, jordan));
    expect(r.kind).toBe("proposal");
    const p = data(await query(svc.url, "proposals.get", { proposalId: r.id }, alex)).proposal;
    expect([p.state, p.op, p.payload.title]).toEqual(["pending", "update", "Design review"]);
    expect(await eventsTitled("Design review by Jordan")).toHaveLength(1);
    expect(data(await decide(r.id, "approve")).state).toBe("applied");
    expect(await eventsTitled("Design review")).toHaveLength(1);
  });

  it("reads only its own entries of the owner's log", async () => {
    const mine = await audit(jordan);
    expect(mine.length).toBeGreaterThan(0);
    expect(mine.every((e) => e.actorId === seed.users.jordan.id)).toBe(true);
    expect((await audit(alex)).some((e) => e.actorId === seed.users.alex.id)).toBe(true);
  });
});

describe("the seeded activity", () => {
  it("names the seeded event creation's event, as an entry of a real create does", async () => {
    const seeded = (await audit()).find((e) => e.action === "event.create");
    expect(seeded?.after?.title).toBe("Customer call – Northwind");
    data(await mutate(svc.url, "write.create", {
      principalId: alexId(), clientRequestId: uuid(), calendarId: seed.calendars.work,
      draft: { title: "Logged", start: { instant: "2026-03-05T10:00:00.000Z", timeZone: "UTC" }, end: { instant: "2026-03-05T10:30:00.000Z", timeZone: "UTC" } },
    }, alex));
    const real = (await audit()).find((e) => e.action === "event.create" && e.after?.title === "Logged");
    expect(Object.keys(seeded.after).sort()).toEqual(Object.keys(real.after).sort());
  });
});

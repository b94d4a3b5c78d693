import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, query, start, tokenFor } from "./harness";

const PREPARED = 600_000;
let svc: RunningStandIn;
let token: string;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  // Exports are prepared by the service clock alone, which the tests move, so load cannot ripen them early.
  await control(svc.url, "settings", { exportPreparationMs: PREPARED });
  token = await tokenFor(svc.url);
});

const api = (path: string, init: RequestInit = {}, t: string = token) => fetch(`${svc.url}/account${path}`, {
  ...init, headers: { "content-type": "application/json", authorization: `Bearer ${t}` },
});
const DAY = 86_400_000;

async function notifications(t: string): Promise<{ category: string; title: string; link: string | null }[]> {
  return data(await query(svc.url, "notifications.list", { limit: 100 }, t)).items;
}

async function confirmDeletion(): Promise<string> {
  const res = await api("/deletion", { method: "POST", body: JSON.stringify({ confirmEmail: "alex@pellory.test" }) });
  expect(res.status).toBe(200);
  return (await res.json()).scheduledFor;
}

describe("account exports", () => {
  it("tells the user once, with a system notification, when an export is ready", async () => {
    await api("/exports", { method: "POST", body: "{}" });
    const ready = (list: { title: string }[]) => list.filter((n) => n.title === "Your data export is ready");
    expect(ready(await notifications(token))).toHaveLength(0);
    await control(svc.url, "clock", { advanceMs: PREPARED + 1000 });
    const once = ready(await notifications(token));
    expect(once).toEqual([expect.objectContaining({ category: "system", link: "/settings/account" })]);
    expect(ready(await notifications(token))).toHaveLength(1);
  });

  it("refuses an unknown export, another user's export and an expired download address", async () => {
    const mine = (await (await api("/exports", { method: "POST", body: "{}" })).json()).export;
    await control(svc.url, "clock", { advanceMs: PREPARED + 1000 });
    const sam = await tokenFor(svc.url, "sam@pellory.test");
    expect((await api(`/exports/${mine.id}/download`, { method: "POST", body: "{}" }, sam)).status).toBe(404);
    expect((await api(`/exports/${encodeURIComponent("nope/../x")}/download`, { method: "POST", body: "{}" })).status).toBe(404);
    const { url } = await (await api(`/exports/${mine.id}/download`, { method: "POST", body: "{}" })).json();
    expect((await fetch(url.replace(/token=[^&]+/, "token=wrong"))).status).toBe(404);
    expect((await fetch(url.replace(/token=[^&]+/, "token=%ZZ"))).status).toBe(404);
    await control(svc.url, "clock", { advanceMs: 6 * 60_000 });
    expect((await fetch(url)).status).toBe(404);
  });

  it("answers a plain-text page when a fault asks for one", async () => {
    await control(svc.url, "faults", { target: "/account/exports", code: "INTERNAL_SERVER_ERROR", plainText: true, times: 1 });
    const res = await api("/exports");
    expect(res.status).toBe(500);
    expect(res.headers.get("content-type")).toMatch(/^text\/plain/);
    await expect(res.clone().json()).rejects.toThrow();
    expect((await api("/exports")).status).toBe(200);
  });
});

describe("account deletion", () => {
  it("pauses syncing, suspends delegations both ways, tells the other side and mails the details", async () => {
    const before = data(await query(svc.url, "connections.list", undefined, token));
    await confirmDeletion();
    expect((await query(svc.url, "auth.me", undefined, token)).status).toBe(401);

    const jordan = await tokenFor(svc.url, "jordan@pellory.test");
    const sam = await tokenFor(svc.url, "sam@pellory.test");
    for (const t of [jordan, sam]) {
      expect((await notifications(t)).some((n) => n.category === "delegation" && n.title.includes("is deleting their account"))).toBe(true);
    }
    const mail = (await control(svc.url, "mail?to=alex@pellory.test", undefined, "GET")).mail;
    expect(mail.some((m: { subject: string }) => m.subject.startsWith("Your Pellory account will be deleted on"))).toBe(true);

    // A sign-in before the date brings everything back as it was.
    const again = await tokenFor(svc.url);
    const after = data(await query(svc.url, "connections.list", undefined, again));
    expect(after.map((c: { id: string; status: string }) => [c.id, c.status])).toEqual(before.map((c: { id: string; status: string }) => [c.id, c.status]));
    const samView = data(await query(svc.url, "delegations.list", undefined, sam));
    expect(samView.asOwner[0].delegation.status).toBe("active");
    expect(samView.asOwner[0].suspension).toBeNull();
    expect((await (await api("/deletion", {}, again)).json()).scheduledFor).toBeDefined();
  });

  it("holds the paused state while the deletion waits, then deletes everything but the activity log", async () => {
    const seed = await control(svc.url, "seed", undefined, "GET");
    const alexId: string = seed.users.alex.id;
    const scheduledFor = await confirmDeletion();
    // While it waits, syncing stays paused (read through the store: nobody can sign in as Alex without cancelling).
    expect([...svc.app.state.connections.values()].filter((c) => c.tenantId === alexId).every((c) => c.status === "paused" || c.status === "disconnected")).toBe(true);
    await control(svc.url, "clock", { advanceMs: Date.parse(scheduledFor) - Date.now() - DAY });
    expect(svc.app.state.users.has(alexId)).toBe(true);
    await control(svc.url, "clock", { advanceMs: 2 * DAY });
    await fetch(`${svc.url}/health`);
    await query(svc.url, "auth.me", undefined, token);
    const s = svc.app.state;
    expect(s.users.has(alexId)).toBe(false);
    for (const [name, rows] of Object.entries({
      connections: [...s.connections.values()].filter((c) => c.tenantId === alexId),
      calendars: [...s.calendars.values()].filter((c) => c.tenantId === alexId),
      events: [...s.events.values()].filter((e) => e.tenantId === alexId),
      sets: [...s.sets.values()].filter((x) => x.userId === alexId),
      delegations: [...s.delegations.values()].filter((d) => d.tenantId === alexId || d.delegateUserId === alexId),
      grants: [...s.grants.values()].filter((g) => g.tenantId === alexId),
      notifications: [...s.notifications.values()].filter((n) => n.userId === alexId),
      push: [...s.push.values()].filter((p) => p.userId === alexId),
      pending: [...s.proposals.values()].filter((p) => p.tenantId === alexId && p.state === "pending"),
    })) expect({ name, left: rows.length }).toEqual({ name, left: 0 });
    expect(s.prefs.has(alexId)).toBe(false);
    expect(s.audit.some((a) => a.tenantId === alexId && a.action === "account.delete")).toBe(true);
    // The address signs up afresh: a new, empty account.
    const fresh = await tokenFor(svc.url);
    const me = data(await query(svc.url, "auth.me", undefined, fresh));
    expect(me.user.id).not.toBe(alexId);
    expect(data(await query(svc.url, "connections.list", undefined, fresh))).toEqual([]);
  });
});

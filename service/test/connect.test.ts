import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, query, start, tokenFor } from "./harness";

// Provider connections at the stand-in: the start answers, the consent page and its answers, and
// what pause, resume, sync, disconnect and sets do to the stored data.
let svc: RunningStandIn;
let token: string;
let seed: any;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  token = await tokenFor(svc.url);
  seed = await control(svc.url, "seed", undefined, "GET");
});

const connections = async () => data(await query(svc.url, "connections.list", undefined, token)) as any[];
const byProvider = async (p: string) => (await connections()).find((c) => c.provider === p);
const consent = (provider: string, fields: Record<string, string>) =>
  fetch(`${svc.url}/oauth/${provider}/consent`, { method: "POST", body: new URLSearchParams(fields), redirect: "manual" });

describe("starting a connection", () => {
  it.each([
    ["beginConnect", "connections.beginConnect", () => ({ provider: "google", client: "desktop" })],
    ["reauthorize", "connections.reauthorize", async () => ({ connectionId: (await byProvider("zoho")).id, client: "desktop" })],
  ])("%s answers an address on the service's own consent page with its state", async (_name, path, input) => {
    const answer = data(await mutate(svc.url, path, await input(), token));
    const url = new URL(answer.authorizeUrl);
    expect(url.origin).toBe(svc.url);
    expect(url.searchParams.get("state")).toBe(answer.state);
    expect(answer.state).toMatch(/^[A-Za-z0-9_-]{20,}$/);
    const page = await fetch(answer.authorizeUrl);
    expect(page.status).toBe(200);
    expect(await page.text()).toContain('value="allow"');
  });

  it.each([
    ["an unknown provider", "connections.beginConnect", { provider: "caldav", client: "desktop" }, 400],
    ["an unknown client", "connections.beginConnect", { provider: "google", client: "tv" }, 400],
    ["another user's connection", "connections.reauthorize", { connectionId: "0194f0a0-0000-7000-8000-000000000000", client: "web" }, 404],
  ])("refuses %s", async (_name, path, input, status) => {
    expect((await mutate(svc.url, path, input, token)).status).toBe(status);
  });

  it("refuses a start without a session", async () => {
    expect((await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "web" })).status).toBe(401);
  });

  it.each([
    ["desktop", "pellory://oauth/done?error=signin_required&provider=zoho"],
    ["web", "http://127.0.0.1:4173/settings/connections?error=signin_required&provider=zoho"],
  ])("a signed-out browser's %s start returns with signin_required", async (client, location) => {
    const res = await fetch(`${svc.url}/api/oauth/zoho/start?client=${client}`, { redirect: "manual" });
    expect(res.headers.get("location")).toBe(location);
  });
});

describe("the consent page's answers", () => {
  it("Allow on a desktop connect returns a link that carries that connect's own state as its nonce", async () => {
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "desktop" }, token));
    const res = await consent("google", { state: start.state, decision: "allow", email: "robin@gmail.example" });
    expect(res.status).toBe(303);
    const link = new URL(res.headers.get("location")!);
    expect(`${link.protocol}//${link.host}${link.pathname}`).toBe("pellory://oauth/done");
    expect([...link.searchParams.keys()]).toEqual(["nonce", "provider"]);
    expect(link.searchParams.get("nonce")).toBe(start.state);
    expect(link.searchParams.get("provider")).toBe("google");
    const made = (await connections()).find((c) => c.email === "robin@gmail.example");
    expect(made).toMatchObject({ provider: "google", status: "active" });
    const calendars = data(await query(svc.url, "calendars.list", { principalId: seed.users.alex.id }, token)) as any[];
    expect(calendars.filter((c) => c.connectionId === made.id).map((c) => c.name)).toEqual(["robin@gmail.example", "Birthdays"]);
  });

  it.each([
    ["Allow on the web", "web", "allow", "http://127.0.0.1:4173/settings/connections?connected=microsoft"],
    ["Cancel on the web", "web", "deny", "http://127.0.0.1:4173/settings/connections?error=access_denied&provider=microsoft"],
    ["Cancel on the desktop", "desktop", "deny", "pellory://oauth/done?error=access_denied&provider=microsoft"],
  ])("%s returns to %s", async (_name, client, decision, location) => {
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "microsoft", client }, token));
    const res = await consent("microsoft", { state: start.state, decision, email: "robin@outlook.example" });
    expect(res.headers.get("location")).toBe(location);
  });

  it("a reconnect as another account answers wrong_account and leaves the connection as it was", async () => {
    const zoho = await byProvider("zoho");
    const start = data(await mutate(svc.url, "connections.reauthorize", { connectionId: zoho.id, client: "desktop" }, token));
    const res = await consent("zoho", { state: start.state, decision: "allow", email: "someone@elsewhere.example" });
    expect(res.headers.get("location")).toBe("pellory://oauth/done?error=wrong_account&provider=zoho");
    expect(await byProvider("zoho")).toMatchObject({ status: "needs_reauth", lastError: zoho.lastError });
  });

  it("a reconnect as the same account makes it active and clears its error", async () => {
    const zoho = await byProvider("zoho");
    expect(zoho.lastError).not.toBeNull();
    const start = data(await mutate(svc.url, "connections.reauthorize", { connectionId: zoho.id, client: "web" }, token));
    await consent("zoho", { state: start.state, decision: "allow", email: zoho.email.toUpperCase() });
    expect(await byProvider("zoho")).toMatchObject({ id: zoho.id, status: "active", lastError: null });
  });

  it.each([
    ["a state of bad bytes", { state: "\uFFFD\u0000\uD800x", decision: "allow", email: "a@b.example" }],
    ["no state", { decision: "allow", email: "a@b.example" }],
    ["a used state", null],
  ])("answers %s with the expired page and connects nothing", async (_name, fields) => {
    const before = (await connections()).length;
    let body = fields as Record<string, string> | null;
    if (body === null) {
      const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "web" }, token));
      await consent("google", { state: start.state, decision: "deny" });
      body = { state: start.state, decision: "allow", email: "late@gmail.example" };
    }
    const res = await consent("google", body);
    expect(res.status).toBe(400);
    expect(await res.text()).toContain("This link has expired");
    expect((await connections()).length).toBe(before);
  });

  it("refuses a state started for another provider", async () => {
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "web" }, token));
    expect((await fetch(`${svc.url}/oauth/zoho/consent?state=${encodeURIComponent(start.state)}`)).status).toBe(400);
    expect((await consent("zoho", { state: start.state, decision: "allow", email: "a@zoho.example" })).status).toBe(400);
  });

  it.each([["not an address"], ["a@b"], ["\u0000@\uD800.example"], ["a b@c.example"], [`${"a".repeat(320)}@c.example`], [""]])("an Allow with the account %j connects nothing", async (email) => {
    const before = (await connections()).length;
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "desktop" }, token));
    const res = await consent("google", { state: start.state, decision: "allow", email });
    expect(res.headers.get("location")).toBe("pellory://oauth/done?error=invalid_request&provider=google");
    expect((await connections()).length).toBe(before);
  });

  it("escapes what the page shows of its input", async () => {
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "google", client: "web" }, token));
    const page = await (await fetch(`${svc.url}/oauth/google/consent?state=${encodeURIComponent(start.state)}&x=%3Cscript%3E`)).text();
    expect(page).not.toContain("<script>");
  });
});

describe("a connection's state", () => {
  it("pause, a refused sync while paused, resume and sync read back", async () => {
    const google = await byProvider("google");
    const id = { connectionId: google.id };
    expect((await mutate(svc.url, "connections.pause", id, token)).status).toBe(200);
    expect((await byProvider("google")).status).toBe("paused");
    const refused = await mutate(svc.url, "connections.syncNow", id, token);
    expect(refused.status).toBe(412);
    expect(refused.body.error.data.code).toBe("PRECONDITION_FAILED");
    expect((await mutate(svc.url, "connections.resume", id, token)).status).toBe(200);
    expect((await byProvider("google")).status).toBe("active");
    expect(data(await mutate(svc.url, "connections.syncNow", id, token))).toEqual({ enqueued: 3 });
    expect((await mutate(svc.url, "connections.resume", id, token)).status).toBe(412);
  });

  it("disconnect removes the account's calendars, events, set members and grants and cancels its held writes", async () => {
    const alexId = seed.users.alex.id;
    const microsoft = await byProvider("microsoft");
    const gone = [seed.calendars.work, seed.calendars.team];
    const queued = data(await mutate(svc.url, "write.create", {
      principalId: alexId, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.side,
      draft: { title: "Held for Zoho", start: { date: "2026-03-05" }, end: { date: "2026-03-06" } },
    }, token));
    expect(queued.kind).toBe("queued");
    expect((await mutate(svc.url, "connections.disconnect", { connectionId: microsoft.id }, token)).status).toBe(200);
    const zoho = await byProvider("zoho");
    expect((await mutate(svc.url, "connections.disconnect", { connectionId: zoho.id }, token)).status).toBe(200);

    expect((await connections()).map((c) => c.provider)).toEqual(["google"]);
    const calendars = data(await query(svc.url, "calendars.list", { principalId: alexId }, token)) as any[];
    expect(calendars.some((c) => gone.includes(c.id) || c.id === seed.calendars.side)).toBe(false);
    const week = data(await query(svc.url, "events.week", { principalId: alexId, from: "2026-02-22T06:00:00.000Z", to: "2026-03-15T06:00:00.000Z" }, token)) as any[];
    expect(week.length).toBeGreaterThan(0);
    expect(week.filter((v) => gone.includes(v.calendarId) || v.title === "Held for Zoho")).toEqual([]);
    const sets = data(await query(svc.url, "sets.list", { principalId: alexId }, token)) as any[];
    expect(sets.find((s) => s.id === seed.sets.work).calendarIds).toEqual([]);
    const owner = data(await query(svc.url, "delegations.list", undefined, token)).asOwner as any[];
    const grants = owner.flatMap((d) => d.grants);
    expect(grants.length).toBeGreaterThan(0);
    expect(grants.filter((g) => gone.includes(g.calendarId))).toEqual([]);
    // The calendars are gone for the delegate too.
    const jordan = await tokenFor(svc.url, "jordan@pellory.test");
    const seen = data(await query(svc.url, "calendars.list", { principalId: alexId }, jordan)) as any[];
    expect(seen.some((c) => gone.includes(c.id))).toBe(false);
  });
});

describe("sets", () => {
  const upsert = (input: Record<string, unknown>) => mutate(svc.url, "sets.upsert", { principalId: seed.users.alex.id, ...input }, token);

  it("a key another set uses answers CONFLICT and changes nothing", async () => {
    const res = await upsert({ name: "Errands", hotkey: 1, calendarIds: [seed.calendars.side] });
    expect(res.status).toBe(409);
    expect(res.body.error.data.code).toBe("CONFLICT");
    const sets = data(await query(svc.url, "sets.list", { principalId: seed.users.alex.id }, token)) as any[];
    expect(sets.map((s) => s.name).sort()).toEqual(["Home", "Work"]);
  });

  it("a set keeps its own key on an edit, and new, edit and remove read back", async () => {
    const made = data(await upsert({ name: "Errands", hotkey: 3, calendarIds: [seed.calendars.side, seed.calendars.family] }));
    const edited = data(await upsert({ id: made.id, name: "Errands and trips", hotkey: 3, calendarIds: [seed.calendars.family] }));
    expect(edited).toMatchObject({ id: made.id, name: "Errands and trips", hotkey: 3, calendarIds: [seed.calendars.family] });
    expect((await mutate(svc.url, "sets.remove", { id: made.id }, token)).status).toBe(200);
    const sets = data(await query(svc.url, "sets.list", { principalId: seed.users.alex.id }, token)) as any[];
    expect(sets.some((s) => s.id === made.id)).toBe(false);
  });

  it.each([
    ["a calendar the user cannot see", { name: "X", hotkey: null, calendarIds: ["0194f0a0-0000-7000-8000-000000000001"] }, 400],
    ["an empty name", { name: "", hotkey: null, calendarIds: [] }, 400],
    ["a key of ten", { name: "X", hotkey: 10, calendarIds: [] }, 400],
  ])("refuses %s", async (_name, input, status) => {
    expect((await upsert(input)).status).toBe(status);
  });
});

import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { strFromU8, unzipSync } from "fflate";
import { control, data, mutate, query, start, tokenFor } from "./harness";
import { SEED_INVITATION_TOKEN } from "../src/store/seed";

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

const api = (path: string, init: RequestInit = {}, t: string | null = token) => fetch(`${svc.url}/account${path}`, {
  ...init, headers: { "content-type": "application/json", ...(t ? { authorization: `Bearer ${t}` } : {}) },
});

describe("account API", () => {
  it("refuses callers without a session", async () => {
    const res = await api("/exports", {}, null);
    expect(res.status).toBe(401);
    expect((await res.json()).error).toBe("unauthorized");
  });

  it("prepares an export, downloads it once ready, and limits exports to three a day", async () => {
    const first = (await (await api("/exports", { method: "POST", body: "{}" })).json()).export;
    expect(first.state).toBe("queued");
    expect((await api(`/exports/${first.id}/download`, { method: "POST", body: "{}" })).status).toBe(409);
    await control(svc.url, "clock", { advanceMs: PREPARED + 1000 });
    const list = (await (await api("/exports")).json()).exports;
    expect(list[0]).toMatchObject({ id: first.id, state: "ready" });
    expect(list[0].sizeBytes).toBeGreaterThan(0);
    const { url } = await (await api(`/exports/${encodeURIComponent(first.id)}/download`, { method: "POST", body: "{}" })).json();
    const res = await fetch(url);
    expect(res.headers.get("content-type")).toBe("application/zip");
    const files = unzipSync(new Uint8Array(await res.arrayBuffer()));
    const read = (name: string) => strFromU8(files[name]!);
    expect(JSON.parse(read("profile.json")).email).toBe("alex@pellory.test");
    const names = Object.keys(files);
    expect(names).toEqual(expect.arrayContaining(["settings.json", "connections.json", "people.json", "proposals.json", "activity.json"]));
    const icsFiles = names.filter((n) => n.endsWith(".ics"));
    expect(icsFiles).toHaveLength(6);
    expect(names.filter((n) => /^calendars\/.+\.json$/.test(n))).toHaveLength(6);
    for (const n of icsFiles) {
      const text = read(n);
      expect(text.startsWith("BEGIN:VCALENDAR\r\n")).toBe(true);
      expect(text.trimEnd().endsWith("END:VCALENDAR")).toBe(true);
      expect(text.split("BEGIN:VEVENT").length).toBe(text.split("END:VEVENT").length);
      for (const line of text.split("\r\n")) expect(Buffer.byteLength(line)).toBeLessThanOrEqual(75);
    }
    const everything = names.map(read).join("\n");
    expect(everything).not.toContain("googleapis.com/auth"); // scopes stay out
    expect(everything).not.toContain(token);
    expect(everything).not.toMatch(/"(prevHash|hash|scopes|tokenHash|digest)"/);
    expect(everything).not.toMatch(/\b[0-9a-f]{64}\b/); // no SHA-256 digest of any kind

    await api("/exports", { method: "POST", body: "{}" });
    await api("/exports", { method: "POST", body: "{}" });
    const fourth = await api("/exports", { method: "POST", body: "{}" });
    expect(fourth.status).toBe(429);
    const body = await fourth.json();
    expect(body.error).toBe("rate_limited");
    expect(body.retryAfter).toBeGreaterThan(0);
  });

  it("schedules a deletion only with the account's address, and signing in again cancels it", async () => {
    const pre = await (await api("/deletion")).json();
    expect(pre).toMatchObject({ email: "alex@pellory.test", reauthRequired: false, graceDays: 7 });
    expect(pre.impact).toMatchObject({ connections: 3, calendars: 6 });
    const wrong = await api("/deletion", { method: "POST", body: JSON.stringify({ confirmEmail: "sam@pellory.test" }) });
    expect((await wrong.json()).error).toBe("confirmation_mismatch");
    const ok = await api("/deletion", { method: "POST", body: JSON.stringify({ confirmEmail: "  ALEX@pellory.test " }) });
    expect(Date.parse((await ok.json()).scheduledFor)).toBeGreaterThan(Date.now());
    expect((await query(svc.url, "auth.me", undefined, token)).status).toBe(401);
    const sam = await tokenFor(svc.url, "sam@pellory.test");
    const samView = data(await query(svc.url, "delegations.list", undefined, sam));
    expect(samView.asOwner[0].suspension).toEqual({ reason: "account_deletion" });
  });

  it("asks for a fresh sign-in when the session is old", async () => {
    await control(svc.url, "settings", { deletionReauthAfterMs: 0 });
    await control(svc.url, "clock", { advanceMs: 10 });
    expect((await (await api("/deletion")).json()).reauthRequired).toBe(true);
    const res = await api("/deletion", { method: "POST", body: JSON.stringify({ confirmEmail: "alex@pellory.test" }) });
    expect((await res.json()).error).toBe("reauth_required");
    await control(svc.url, "settings", { deletionReauthAfterMs: 86_400_000 });
  });
});

describe("provider connect", () => {
  it("connects a new account through the consent page and the desktop link", async () => {
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "microsoft", client: "desktop" }, token));
    expect((await fetch(start.authorizeUrl)).status).toBe(200);
    const form = new URLSearchParams({ state: start.state, decision: "allow", email: "alex@fabrikam.example" });
    const res = await fetch(`${svc.url}/oauth/microsoft/consent`, { method: "POST", body: form, redirect: "manual" });
    const link = new URL(res.headers.get("location")!);
    expect(`${link.protocol}//${link.host}${link.pathname}`).toBe("pellory://oauth/done");
    expect(link.searchParams.get("nonce")).toBeTruthy();
    const conns = data(await query(svc.url, "connections.list", undefined, token));
    expect(conns.some((c: any) => c.email === "alex@fabrikam.example" && c.status === "active")).toBe(true);
    const again = await fetch(`${svc.url}/oauth/microsoft/consent`, { method: "POST", body: form, redirect: "manual" });
    expect(again.status).toBe(400);
  });

  it("reports a cancelled consent and a browser that is not signed in", async () => {
    const start = data(await mutate(svc.url, "connections.beginConnect", { provider: "zoho", client: "desktop" }, token));
    const res = await fetch(`${svc.url}/oauth/zoho/consent`, { method: "POST", body: new URLSearchParams({ state: start.state, decision: "deny" }), redirect: "manual" });
    expect(res.headers.get("location")).toBe("pellory://oauth/done?error=access_denied&provider=zoho");
    const web = await fetch(`${svc.url}/oauth/google/start?client=web`, { redirect: "manual" });
    expect(web.headers.get("location")).toBe("http://127.0.0.1:4173/settings/connections?error=signin_required&provider=google");
  });

  it("holds writes while a connection needs a new sign-in and sends them after reconnecting", async () => {
    const seed = await control(svc.url, "seed", undefined, "GET");
    const r = data(await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.side,
      draft: { title: "Queued idea", start: { date: "2026-03-05" }, end: { date: "2026-03-06" } },
    }, token));
    expect(r).toMatchObject({ kind: "queued", reason: "outbox", eventId: null });
    const week = () => query(svc.url, "events.week", { principalId: seed.users.alex.id, from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" }, token);
    expect(data(await week()).some((v: any) => v.title === "Queued idea")).toBe(false);
    const zoho = data(await query(svc.url, "connections.list", undefined, token)).find((c: any) => c.provider === "zoho");
    const start = data(await mutate(svc.url, "connections.reauthorize", { connectionId: zoho.id, client: "web" }, token));
    await fetch(`${svc.url}/oauth/zoho/consent`, { method: "POST", body: new URLSearchParams({ state: start.state, decision: "allow", email: zoho.email }), redirect: "manual" });
    expect(data(await week()).some((v: any) => v.title === "Queued idea")).toBe(true);
  });
});

describe("delegation lifecycle", () => {
  it("invites, accepts with the token, and leaves", async () => {
    const priya = await tokenFor(svc.url, "priya@example.com");
    const inv = { token: SEED_INVITATION_TOKEN };
    const accepted = data(await mutate(svc.url, "delegations.accept", { token: inv.token }, priya));
    expect(accepted.status).toBe("active");
    const me = data(await query(svc.url, "auth.me", undefined, priya));
    expect(me.principals.map((p: any) => p.kind)).toEqual(["self", "delegate"]);
    expect((await mutate(svc.url, "delegations.accept", { token: inv.token }, priya)).status).toBe(409);
    const left = data(await mutate(svc.url, "delegations.leave", { delegationId: accepted.id }, priya));
    expect(left.status).toBe("revoked");
    expect(data(await query(svc.url, "auth.me", undefined, priya)).principals).toHaveLength(1);
  });

  it("lets an invitation expire after 14 days", async () => {
    const priya = await tokenFor(svc.url, "priya@example.com");
    await control(svc.url, "clock", { advanceMs: 14 * 86_400_000 });
    const a = await mutate(svc.url, "delegations.accept", { token: SEED_INVITATION_TOKEN }, priya);
    expect(a.status).toBe(404);
  });
});

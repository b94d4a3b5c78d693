import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, mutate, query, start, tokenFor } from "./harness";

let svc: RunningStandIn;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });

describe("HTTP surface", () => {
  it("answers health and listens on loopback only", async () => {
    expect(svc.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect(await (await fetch(`${svc.url}/health`)).json()).toEqual({ ok: true });
  });

  it.each([
    ["app://localhost", true],
    ["http://127.0.0.1:4173", true],
    ["http://localhost:4173", true],
    ["http://127.0.0.1:5173", true],
    ["https://evil.example", false],
    ["http://127.0.0.1:4174", false],
  ])("CORS for origin %s: %s", async (origin, allowed) => {
    const pre = await fetch(`${svc.url}/api/trpc/auth.me`, {
      method: "OPTIONS", headers: { origin, "access-control-request-method": "GET", "access-control-request-headers": "authorization" },
    });
    expect(pre.headers.get("access-control-allow-origin")).toBe(allowed ? origin : null);
    if (allowed) {
      expect(pre.status).toBe(204);
      expect(pre.headers.get("access-control-allow-credentials")).toBe("true");
      expect(pre.headers.get("access-control-allow-headers")).toContain("authorization");
    }
  });

  it("serves every route at the root and under /api", async () => {
    const token = await tokenFor(svc.url);
    for (const p of ["/trpc/auth.me", "/api/trpc/auth.me"]) {
      expect((await fetch(`${svc.url}${p}`, { headers: { authorization: `Bearer ${token}` } })).status).toBe(200);
    }
    for (const p of ["/push/vapid-public-key", "/api/push/vapid-public-key"]) {
      const key = (await (await fetch(`${svc.url}${p}`)).json()).publicKey;
      expect(Buffer.from(key, "base64url")).toHaveLength(65);
    }
  });

  it("keeps its records in the store this run asked for", () => {
    if (process.env.STAND_IN_STORE === "file") expect(svc.app.store.file).toMatch(/stand-in\.sqlite$/);
    else expect(svc.app.store.file).toBeNull();
  });

  it("has no test control unless started for tests", async () => {
    const plain = await start({ testControl: false });
    try {
      expect((await fetch(`${plain.url}/__test/reset`, { method: "POST" })).status).toBe(404);
    } finally {
      await plain.close();
    }
  });
});

describe("injected failures", () => {
  it("answers the injected code for the given number of calls, then recovers", async () => {
    const token = await tokenFor(svc.url);
    await control(svc.url, "faults", { target: "connections.list", code: "SERVICE_UNAVAILABLE", times: 2 });
    expect((await query(svc.url, "connections.list", undefined, token)).status).toBe(503);
    expect((await query(svc.url, "connections.list", undefined, token)).status).toBe(503);
    expect((await query(svc.url, "connections.list", undefined, token)).status).toBe(200);
  });

  it("carries an injected deny reason and conflict", async () => {
    const token = await tokenFor(svc.url);
    await control(svc.url, "faults", { target: "sets.remove", denyReason: "suspended", times: 1 });
    await control(svc.url, "faults", { target: "write.update", code: "CONFLICT", times: 1 });
    const denied = await mutate(svc.url, "sets.remove", { id: crypto.randomUUID() }, token);
    expect(denied.status).toBe(403);
    expect(denied.body.error.data.denyReason).toBe("suspended");
    const conflict = await mutate(svc.url, "write.update", {}, token);
    expect(conflict.status).toBe(409);
    expect(conflict.body.error.data.code).toBe("CONFLICT");
  });

  it("drops the connection and delays on request", async () => {
    await control(svc.url, "faults", { target: "auth.me", drop: true, times: 1 });
    await expect(fetch(`${svc.url}/api/trpc/auth.me`)).rejects.toThrow();
    await control(svc.url, "faults", { target: "/realtime/token", delayMs: 300, code: "INTERNAL_SERVER_ERROR", times: 1 });
    const t0 = Date.now();
    const res = await fetch(`${svc.url}/realtime/token`);
    expect(Date.now() - t0).toBeGreaterThanOrEqual(280);
    expect(res.status).toBe(500);
  });

  it("holds a procedure call until released, and a reset lets held calls go", async () => {
    const token = await tokenFor(svc.url);
    const get = () => fetch(`${svc.url}/api/trpc/auth.me`, { headers: { authorization: `Bearer ${token}` } });
    await control(svc.url, "faults", { target: "auth.me", hold: true, code: "INTERNAL_SERVER_ERROR", times: 1 });
    let settled = false;
    const held = get().then((r) => ((settled = true), r.status));
    const deadline = Date.now() + 10_000;
    while ((await control(svc.url, "faults", undefined, "GET")).holding !== 1) {
      if (Date.now() > deadline) throw new Error("timed out waiting for the call to be held");
      await new Promise((r) => setTimeout(r, 10));
    }
    // Other calls are answered meanwhile; the held one is not.
    expect((await get()).status).toBe(200);
    expect(settled).toBe(false);
    expect(await control(svc.url, "faults/release", {})).toEqual({ released: 1 });
    expect(await held).toBe(500);
    await control(svc.url, "faults", { target: "auth.me", hold: true, times: 1 });
    const second = get();
    while ((await control(svc.url, "faults", undefined, "GET")).holding !== 1) await new Promise((r) => setTimeout(r, 10));
    await control(svc.url, "faults", undefined, "DELETE");
    expect((await second).status).toBe(200);
  });

  it("keys a fault to one principal's calls, also within one batch", async () => {
    const { users } = await control(svc.url, "seed", undefined, "GET");
    const jordan = await tokenFor(svc.url, "jordan@pellory.test");
    await control(svc.url, "faults", { target: "calendars.list", code: "INTERNAL_SERVER_ERROR", principalId: users.alex.id, times: 2 });
    expect((await query(svc.url, "calendars.list", { principalId: users.jordan.id }, jordan)).status).toBe(200);
    expect((await query(svc.url, "calendars.list", { principalId: users.alex.id }, jordan)).status).toBe(500);
    // Another procedure naming the same principal is not met.
    expect((await query(svc.url, "sets.list", { principalId: users.alex.id }, jordan)).status).toBe(200);
    const input = encodeURIComponent(JSON.stringify({ 0: { principalId: users.jordan.id }, 1: { principalId: users.alex.id } }));
    const batch = await fetch(`${svc.url}/api/trpc/calendars.list,calendars.list?batch=1&input=${input}`, { headers: { authorization: `Bearer ${jordan}` } });
    const [own, failed] = await batch.json();
    expect(own.result.data.length).toBeGreaterThan(0);
    expect(failed.error.data.code).toBe("INTERNAL_SERVER_ERROR");
    // Used up after its two calls.
    expect((await query(svc.url, "calendars.list", { principalId: users.alex.id }, jordan)).status).toBe(200);
  });

  it.each([
    [{ principalId: 7 }, "principalId must be a user id"],
    [{ principalId: "" }, "principalId must be a user id"],
    [{ principalId: "x".repeat(201) }, "principalId must be a user id"],
    [{ principalId: "u", drop: true }, "cannot drop, hold, kill or delay"],
    [{ principalId: "u", delayMs: 10 }, "cannot drop, hold, kill or delay"],
    [{ principalId: "u", target: "/realtime/token" }, "procedure faults only"],
  ])("refuses a principal fault %j", async (fields, reason) => {
    const res = await fetch(`${svc.url}/__test/faults`, {
      method: "POST", headers: { "content-type": "application/json" },
      body: JSON.stringify({ target: "calendars.list", code: "INTERNAL_SERVER_ERROR", ...fields }),
    });
    expect(res.status).toBe(400);
    expect(await res.text()).toContain(reason);
    expect((await control(svc.url, "faults", undefined, "GET")).faults).toEqual([]);
  });

  it("records requests with how they authenticated, never the token itself", async () => {
    await control(svc.url, "requests", undefined, "DELETE");
    const token = await tokenFor(svc.url);
    await fetch(`${svc.url}/api/trpc/auth.me,connections.list?batch=1&input=%7B%7D`, { headers: { authorization: `Bearer ${token}`, "x-client": "t" } });
    const { requests } = await control(svc.url, "requests", undefined, "GET");
    const r = requests.find((x: any) => x.procedures.length === 2);
    expect(r.procedures).toEqual(["auth.me", "connections.list"]);
    expect(r.auth).toBe("bearer");
    expect(r.headers["x-client"]).toBe("t");
    expect(r.headers.authorization).toBeUndefined();
    expect(JSON.stringify(requests)).not.toContain(token);
    const { createHash } = await import("node:crypto");
    expect(r.bearerSha256).toBe(createHash("sha256").update(token).digest("hex"));
  });
});

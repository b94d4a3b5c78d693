import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, pkcePair, query, start } from "./harness";

let svc: RunningStandIn;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => { await control(svc.url, "reset", {}); });

async function desktopSignIn(challenge: string, state = "0b8a3f2e-1c4d-4e5f-8a9b-0c1d2e3f4a5b") {
  const form = new URLSearchParams({ state, code_challenge: challenge, code_challenge_method: "S256", email: "alex@pellory.test" });
  const res = await fetch(`${svc.url}/auth/desktop/login`, {
    method: "POST", body: form, redirect: "manual", headers: { "content-type": "application/x-www-form-urlencoded" },
  });
  return res;
}

describe("desktop sign-in page and code exchange", () => {
  it("shows a sign-in form for a valid request and refuses malformed ones", async () => {
    const { challenge } = pkcePair();
    const ok = await fetch(`${svc.url}/auth/desktop/login?state=s1&code_challenge=${challenge}&code_challenge_method=S256`);
    expect(ok.status).toBe(200);
    const html = await ok.text();
    expect(html).toContain('<form method="post" action="/auth/desktop/login">');
    expect(html).toContain('value="s1"');
    for (const q of [
      `state=s1&code_challenge=${challenge}&code_challenge_method=plain`,
      `state=s1&code_challenge=short&code_challenge_method=S256`,
      `code_challenge=${challenge}&code_challenge_method=S256`,
    ]) {
      expect((await fetch(`${svc.url}/auth/desktop/login?${q}`)).status).toBe(400);
    }
  });

  it("ends at the app's callback link, and the code and verifier buy a working token once", async () => {
    const { verifier, challenge } = pkcePair();
    const res = await desktopSignIn(challenge, "my-state");
    expect(res.status).toBe(303);
    const link = new URL(res.headers.get("location")!);
    expect(link.protocol).toBe("pellory:");
    expect(link.host + link.pathname).toBe("auth/callback");
    expect(link.searchParams.get("state")).toBe("my-state");
    const code = link.searchParams.get("code")!;
    expect(code).toMatch(/^[A-Za-z0-9._~-]{1,512}$/);

    const first = data(await mutate(svc.url, "auth.exchangeDesktopCode", { code, codeVerifier: verifier }));
    expect(typeof first.token).toBe("string");
    expect(Date.parse(first.expiresAt)).toBeGreaterThan(Date.now());
    const me = data(await query(svc.url, "auth.me", undefined, first.token));
    expect(me.user.email).toBe("alex@pellory.test");

    const again = await mutate(svc.url, "auth.exchangeDesktopCode", { code, codeVerifier: verifier });
    expect(again.status).toBe(400);
    expect(again.body.error.data.code).toBe("BAD_REQUEST");
  });

  it("refuses a wrong verifier, and the code is spent by the attempt", async () => {
    const { verifier, challenge } = pkcePair();
    const code = new URL((await desktopSignIn(challenge)).headers.get("location")!).searchParams.get("code")!;
    const wrong = await mutate(svc.url, "auth.exchangeDesktopCode", { code, codeVerifier: pkcePair().verifier });
    expect(wrong.status).toBe(400);
    const right = await mutate(svc.url, "auth.exchangeDesktopCode", { code, codeVerifier: verifier });
    expect(right.status).toBe(400);
  });

  it("lets a code expire after five minutes", async () => {
    const { verifier, challenge } = pkcePair();
    const code = new URL((await desktopSignIn(challenge)).headers.get("location")!).searchParams.get("code")!;
    await control(svc.url, "clock", { advanceMs: 5 * 60_000 + 1 });
    expect((await mutate(svc.url, "auth.exchangeDesktopCode", { code, codeVerifier: verifier })).status).toBe(400);
  });

  it("checks the verifier's form before anything else", async () => {
    const a = await mutate(svc.url, "auth.exchangeDesktopCode", { code: "x", codeVerifier: "too-short" });
    expect(a.status).toBe(400);
  });
});

describe("browser sign-in routes", () => {
  async function requestLink(email: string) {
    const res = await fetch(`${svc.url}/auth/sign-in/magic-link`, {
      method: "POST", headers: { "content-type": "application/json", origin: "http://127.0.0.1:4173" },
      body: JSON.stringify({ email, callbackURL: "http://127.0.0.1:4173/week" }),
    });
    return res;
  }

  it("e-mails a one-time link that signs in with a cookie", async () => {
    const res = await requestLink("alex@pellory.test");
    expect(res.status).toBe(200);
    expect(res.headers.get("access-control-allow-origin")).toBe("http://127.0.0.1:4173");
    const { mail } = await control(svc.url, "mail?to=alex@pellory.test", undefined, "GET");
    expect(mail).toHaveLength(1);
    const verify = await fetch(mail[0].url, { redirect: "manual" });
    expect(verify.status).toBe(303);
    expect(verify.headers.get("location")).toBe("http://127.0.0.1:4173/week");
    const cookie = verify.headers.get("set-cookie")!.split(";")[0]!;
    expect(cookie).toMatch(/^pellory_session=/);
    expect(verify.headers.get("set-cookie")).toContain("HttpOnly");

    const me = await fetch(`${svc.url}/api/trpc/auth.me`, { headers: { cookie } });
    expect((await me.json()).result.data.user.email).toBe("alex@pellory.test");

    const reuse = await fetch(mail[0].url, { redirect: "manual" });
    expect(new URL(reuse.headers.get("location")!).searchParams.get("error")).toBe("invalid");
  });

  it("lets a link expire after ten minutes", async () => {
    await requestLink("alex@pellory.test");
    const { mail } = await control(svc.url, "mail", undefined, "GET");
    await control(svc.url, "clock", { advanceMs: 10 * 60_000 + 1 });
    const verify = await fetch(mail[0].url, { redirect: "manual" });
    const to = new URL(verify.headers.get("location")!);
    expect(to.pathname).toBe("/signin");
    expect(to.searchParams.get("error")).toBe("expired");
  });

  it("refuses a return address on a foreign origin", async () => {
    const res = await fetch(`${svc.url}/auth/sign-in/magic-link`, {
      method: "POST", headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: "alex@pellory.test", callbackURL: "https://evil.example/steal" }),
    });
    expect(res.status).toBe(400);
    expect((await res.json()).message).toBeTruthy();
  });

  it("answers the code hint for review accounts and checks their code", async () => {
    expect(await (await requestLink("review@pellory.test")).json()).toEqual({ status: true, next: "code" });
    const post = (code: string) => fetch(`${svc.url}/auth/sign-in/review-code`, {
      method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ email: "review@pellory.test", code }),
    });
    expect((await post("000000")).status).toBe(401);
    const ok = await post("424242");
    expect(ok.status).toBe(200);
    expect(ok.headers.get("set-cookie")).toMatch(/^pellory_session=/);
  });

  it("ends a bearer session at sign-out", async () => {
    const { token } = await control(svc.url, "session", { email: "alex@pellory.test" });
    expect((await query(svc.url, "auth.me", undefined, token)).status).toBe(200);
    const out = await fetch(`${svc.url}/auth/sign-out`, { method: "POST", headers: { authorization: `Bearer ${token}` } });
    expect(out.status).toBe(200);
    const after = await query(svc.url, "auth.me", undefined, token);
    expect(after.status).toBe(401);
    expect(after.body.error.data.code).toBe("UNAUTHORIZED");
  });

  it("issues realtime tokens only to a signed-in caller", async () => {
    expect((await fetch(`${svc.url}/realtime/token`)).status).toBe(401);
    const { token } = await control(svc.url, "session", { email: "alex@pellory.test" });
    const res = await fetch(`${svc.url}/api/realtime/token`, { headers: { authorization: `Bearer ${token}` } });
    expect(typeof (await res.json()).token).toBe("string");
  });
});

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createAuthClient } from "better-auth/client";
import { magicLinkClient } from "better-auth/client/plugins";
import { passkeyClient } from "@better-auth/passkey/client";
import { startStandInProcess, type StandInProcess } from "./testing/standIn";

// The stand-in's sign-in routes, driven by the same sign-in client the browser host uses.
let svc: StandInProcess;
beforeAll(async () => { svc = await startStandInProcess(); }, 60_000);
afterAll(async () => { await svc?.stop(); });

const authClient = () => createAuthClient({
  baseURL: `${svc.url}/auth`, plugins: [magicLinkClient(), passkeyClient()], fetchOptions: { credentials: "include" },
});

describe("sign-in routes through the sign-in client", () => {
  it("sends a magic link that the test mailbox reveals", async () => {
    const r = await authClient().signIn.magicLink({ email: "alex@pellory.test", callbackURL: "http://127.0.0.1:4173/week" });
    expect(r.error).toBeNull();
    expect(r.data).toEqual({ status: true });
    const { mail } = await svc.control("mail?to=alex@pellory.test");
    expect(mail.at(-1).url).toContain("/auth/magic-link/verify?token=");
  });

  it("answers the code step for a review account and reports a wrong code with a message", async () => {
    const c = authClient();
    expect((await c.signIn.magicLink({ email: "review@pellory.test", callbackURL: "http://127.0.0.1:4173/" })).data).toEqual({ status: true, next: "code" });
    const wrong = await c.$fetch("/sign-in/review-code", { method: "POST", body: { email: "review@pellory.test", code: "1" } });
    expect(wrong.error?.status).toBe(401);
    expect(wrong.error?.message).toBeTruthy();
  });

  it("answers a social sign-in with the address to go to", async () => {
    const r = await authClient().signIn.social({ provider: "google", callbackURL: "http://127.0.0.1:4173/", errorCallbackURL: "http://127.0.0.1:4173/signin" });
    expect(r.data).toMatchObject({ redirect: true });
    expect((r.data as { url: string }).url).toContain("/auth/social/google?flow=");
  });

  it("refuses passkeys with a message, signs out, and has no session without a cookie", async () => {
    const c = authClient();
    const pk = await c.signIn.passkey();
    expect(pk.error?.message).toContain("Passkeys");
    expect((await c.signOut()).data).toEqual({ success: true });
    expect((await c.getSession()).data).toBeNull();
  });
});

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { QueryClient } from "@tanstack/react-query";
import { TRPCClientError } from "@trpc/client";
import { createApiClient } from "../api";
import { startStandInProcess, type StandInProcess } from "../api/testing/standIn";
import { createBrowserPlatform } from "../../host/browser";
import type { FrameworkBridge } from "../../host/framework";
import { resetHostKindForTests } from "../../host/hostKind";
import { resetPlatformForTests } from "../../host/platform";
import { createPelloryAuthClient } from "./authClient";
import { beginDesktopSignIn, finishDesktopSignIn, startFailureMessage } from "./desktopSignIn";
import { SIGN_IN_SECRET, sessionSecretKey } from "./keys";
import { takeSignInRecord } from "./record";
import { sessionStateOf, shouldRetryMe } from "./useSession";
import { signOut } from "./signOut";
import { DesktopSecretError } from "../../host/secretError";

const verifier = "v".repeat(43);
const start = 1_700_000_000_000;

describe("the pending sign-in record", () => {
  const store = async (record: unknown) => {
    const secrets = createBrowserPlatform().secrets;
    await secrets.set(SIGN_IN_SECRET, typeof record === "string" ? record : JSON.stringify(record));
    return secrets;
  };
  it.each([
    ["14 minutes after the start", "s", start + 14 * 60_000, { verifier, next: "/" }],
    ["15 minutes and 1 ms after", "s", start + 900_001, null],
    ["dated in the future", "s", start - 1, null],
    ["another state", "t", start + 1, null],
    ["no state in the link", null, start + 1, null],
  ])("%s", async (_, state, now, expected) => {
    const secrets = await store({ state: "s", verifier, at: start });
    expect(await takeSignInRecord(secrets, state, now)).toEqual(expected);
    expect(await secrets.get(SIGN_IN_SECRET)).toBeNull();
  });
  it("is used once", async () => {
    const secrets = await store({ state: "s", verifier, at: start, next: "/w/2026-03-02" });
    expect(await takeSignInRecord(secrets, "s", start)).toEqual({ verifier, next: "/w/2026-03-02" });
    expect(await takeSignInRecord(secrets, "s", start)).toBeNull();
  });
  it.each([["not json"], [{ state: "s", verifier: "short", at: start }], [{ state: "s", verifier, at: "now" }], [{ verifier, at: start }]])(
    "refuses the malformed record %j", async (record) => {
      expect(await takeSignInRecord(await store(record), "s", start)).toBeNull();
    });
  it("reduces an unsafe return path to the root", async () => {
    for (const next of ["//evil.example/x", "https://evil.example/", "javascript:alert(1)"]) {
      expect(await takeSignInRecord(await store({ state: "s", verifier, at: start, next }), "s", start)).toEqual({ verifier, next: "/" });
    }
  });
  it("names the shell's reason only for an unavailable keychain", () => {
    expect(startFailureMessage(new DesktopSecretError("unavailable", " no Secret Service on the bus "))).toBe(
      "Couldn't start signing in: this device's keychain is unavailable. no Secret Service on the bus");
    expect(startFailureMessage(new DesktopSecretError("failed", "boom"))).toBe("Couldn't start signing in: this device's keychain is unavailable.");
    expect(startFailureMessage(new DesktopSecretError("unavailable", "  "))).toBe("Couldn't start signing in: this device's keychain is unavailable.");
  });
});

describe("session state", () => {
  const status = (code: number | null) =>
    new TRPCClientError("x", code === null ? {} : { result: { error: { data: { httpStatus: code } } } as never });
  const me = { user: { id: "u" }, principals: [] } as never;
  it.each([
    [{ data: undefined, error: null }, "loading"],
    [{ data: me, error: null }, "signedIn"],
    [{ data: me, error: status(401) }, "signedOut"],
    [{ data: undefined, error: status(500) }, "error"],
    [{ data: undefined, error: status(null) }, "error"],
  ])("%j is %s", (result, expected) => {
    expect(sessionStateOf({ ...result, refetch: () => {} }).status).toBe(expected);
  });
  it("retries only network failures, twice", () => {
    expect([shouldRetryMe(0, status(null)), shouldRetryMe(1, status(null)), shouldRetryMe(2, status(null)), shouldRetryMe(0, status(503))]).toEqual([true, true, false, false]);
  });
});

describe("desktop sign-in against the stand-in", () => {
  let service: StandInProcess;
  const secrets = new Map<string, string>();
  const opened: string[] = [];
  const fake: FrameworkBridge = {
    windowLabel: "main",
    listen: async () => async () => {},
    invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => {
      const key = String(args.key);
      if (command === "secrets_get") return (secrets.get(key) ?? null) as T;
      if (command === "secrets_set") return void secrets.set(key, String(args.value)) as T;
      if (command === "secrets_delete") return void secrets.delete(key) as T;
      if (command === "plugin:opener|open_url") return void opened.push(String(args.url)) as T;
      throw `Command ${command} not found`;
    },
  };

  beforeAll(async () => {
    service = await startStandInProcess();
    (globalThis as Record<string, unknown>).__FW_INTERNALS__ = fake;
    resetHostKindForTests();
    resetPlatformForTests();
  }, 60_000);
  afterAll(async () => {
    delete (globalThis as Record<string, unknown>).__FW_INTERNALS__;
    resetHostKindForTests();
    resetPlatformForTests();
    await service?.stop();
  });

  async function browserFollows(address: string): Promise<string> {
    const page = new URL(address);
    const form = new URLSearchParams(page.searchParams);
    form.set("email", "alex@pellory.test");
    const answer = await fetch(`${page.origin}${page.pathname}`, { method: "POST", body: form, redirect: "manual" });
    expect(answer.status).toBe(303);
    return answer.headers.get("location")!;
  }

  it("stores the token, clears the cache, goes to the return path; sign-out ends the session at the service", async () => {
    const api = `${service.url}/api`;
    const client = createApiClient({ baseUrl: api, getToken: () => secrets.get(sessionSecretKey) ?? null });
    const queryClient = new QueryClient();
    queryClient.setQueryData(["stale"], 1);
    const history: string[] = [];
    const router = { history: { push: (p: string) => history.push(`push ${p}`), replace: (p: string) => history.push(`replace ${p}`) } };

    await beginDesktopSignIn(api, "/w/2026-03-02?p=x");
    const record = JSON.parse(secrets.get(SIGN_IN_SECRET)!);
    expect(Object.keys(record)).toEqual(["state", "verifier", "at", "next"]);
    expect(record.state).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(record.verifier).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(opened).toHaveLength(1);
    expect(opened[0]!.startsWith(`${api}/auth/desktop/login?state=${record.state}&code_challenge=`)).toBe(true);

    const callback = new URL(await browserFollows(opened[0]!));
    expect(await finishDesktopSignIn({ client, queryClient, router }, callback.searchParams.get("code")!, callback.searchParams.get("state"))).toBe("signed-in");
    const token = secrets.get(sessionSecretKey)!;
    expect(token).toBeTruthy();
    expect(secrets.has(SIGN_IN_SECRET)).toBe(false);
    expect(queryClient.getQueryData(["stale"])).toBeUndefined();
    expect(history).toEqual(["replace /w/2026-03-02?p=x"]);
    expect((await client.auth.me.query()).user.email).toBe("alex@pellory.test");

    // The same code again: the record is gone, so this app did not start that sign-in.
    expect(await finishDesktopSignIn({ client, queryClient, router }, callback.searchParams.get("code")!, callback.searchParams.get("state"))).toBe("not-started");

    let authClient: ReturnType<typeof createPelloryAuthClient> | null = null;
    await signOut({ authClient: async () => (authClient ??= createPelloryAuthClient(api)), queryClient, persister: null });
    expect(secrets.has(sessionSecretKey)).toBe(false);
    const after = createApiClient({ baseUrl: api, getToken: () => token });
    await expect(after.auth.me.query()).rejects.toMatchObject({ data: { httpStatus: 401 } });
  });

  it("an expired or used code ends as an expired link", async () => {
    const api = `${service.url}/api`;
    await beginDesktopSignIn(api);
    const record = JSON.parse(secrets.get(SIGN_IN_SECRET)!);
    const client = createApiClient({ baseUrl: api });
    const router = { history: { push() {}, replace() {} } };
    expect(await finishDesktopSignIn({ client, queryClient: new QueryClient(), router }, "not-a-real-code", record.state)).toBe("expired");
    expect(secrets.has(sessionSecretKey)).toBe(false);
  });

  it("signing out deletes the token even when the service cannot be reached", async () => {
    secrets.set(sessionSecretKey, "some-token");
    await signOut({ authClient: async () => createPelloryAuthClient("http://127.0.0.1:9/api"), queryClient: new QueryClient(), persister: null });
    expect(secrets.has(sessionSecretKey)).toBe(false);
  });
});

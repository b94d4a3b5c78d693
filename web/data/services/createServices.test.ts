import { createHash } from "node:crypto";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startStandInProcess, type StandInProcess } from "../api/testing/standIn";
import { httpStatusOf } from "../api";
import { createAppConfig } from "../../host/config";
import { frameworkGlobal, type FrameworkBridge } from "../../host/framework";
import { resetHostKindForTests } from "../../host/hostKind";
import { resetPlatformForTests } from "../../host/platform";
import { createServices } from "./createServices";

let svc: StandInProcess;
let token: string;
beforeAll(async () => { svc = await startStandInProcess(); }, 60_000);
afterAll(async () => { await svc?.stop(); });
beforeEach(async () => {
  await svc.control("reset", {});
  token = (await svc.control("session", { email: "alex@pellory.test" })).token;
  await svc.control("requests", undefined, "DELETE");
});

const digest = (text: string) => createHash("sha256").update(text).digest("hex");
const recorded = async () =>
  ((await svc.control("requests")).requests as { procedures: string[]; auth: string | null; bearerSha256: string | null }[])
    .filter((r) => r.procedures.includes("auth.me"));
const config = () => createAppConfig({ VITE_BACKEND: "api", VITE_API_URL: `${svc.url}/api` }, "http://127.0.0.1:4173", "0.1.0");

/** The real fetch, noting the credentials mode each call asked for. */
function watchedFetch() {
  const modes: (RequestCredentials | undefined)[] = [];
  const f = ((input: string, init?: RequestInit) => {
    modes.push(init?.credentials);
    return fetch(input, init);
  }) as typeof fetch;
  return { f, modes };
}

function enterShell(secrets: { get: (key: string) => unknown }) {
  const bridge: FrameworkBridge = {
    windowLabel: "main",
    listen: async () => async () => {},
    invoke: async <T,>(command: string, args: Record<string, unknown> = {}) => {
      if (command === "secrets_get") return secrets.get(String(args.key)) as T;
      throw `Command ${command} not found`;
    },
  };
  (globalThis as Record<string, unknown>)[frameworkGlobal] = bridge;
  resetHostKindForTests();
  resetPlatformForTests();
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[frameworkGlobal];
  resetHostKindForTests();
  resetPlatformForTests();
});

describe("services in a browser", () => {
  it("send credentials with every request and never an authorization header", async () => {
    const { f, modes } = watchedFetch();
    const services = createServices(config(), { fetch: f, persist: false });
    const failure = await services.client.auth.me.query().catch((e: unknown) => e);
    expect(httpStatusOf(failure)).toBe(401);
    expect(modes).toEqual(["include"]);
    const [request] = await recorded();
    expect(request).toMatchObject({ auth: null, bearerSha256: null });
  });

  it("have no persister when asked not to persist and keep queries in memory for seven days", () => {
    const services = createServices(config(), { persist: false });
    expect(services.persister).toBeNull();
    expect(services.queryClient.getDefaultOptions().queries?.gcTime).toBe(604_800_000);
  });

  it("make one sign-in client, however many ask before it has loaded", async () => {
    const services = createServices(config(), { persist: false });
    const [a, b] = await Promise.all([services.authClient(), services.authClient()]);
    expect(a).toBe(b);
    expect(await services.authClient()).toBe(a);
  });
});

describe("services in the shell", () => {
  it("send no cookies and no authorization header while no token is stored", async () => {
    enterShell({ get: () => null });
    const { f, modes } = watchedFetch();
    const services = createServices(config(), { fetch: f, persist: false });
    const failure = await services.client.auth.me.query().catch((e: unknown) => e);
    expect(httpStatusOf(failure)).toBe(401);
    expect(modes).toEqual(["omit"]);
    expect(await recorded()).toMatchObject([{ auth: null, bearerSha256: null }]);
  });

  it("carry the stored token as a bearer token, read anew for each request", async () => {
    const stored = new Map([["session", token]]);
    enterShell({ get: (key) => stored.get(key) ?? null });
    const { f, modes } = watchedFetch();
    const services = createServices(config(), { fetch: f, persist: false });
    expect((await services.client.auth.me.query()).user.email).toBe("alex@pellory.test");

    // Another window signs in as someone else: the next request carries the new token.
    const other = (await svc.control("session", { email: "sam@pellory.test" })).token as string;
    stored.set("session", other);
    expect((await services.client.auth.me.query()).user.email).toBe("sam@pellory.test");

    expect(modes).toEqual(["omit", "omit"]);
    expect((await recorded()).map((r) => [r.auth, r.bearerSha256])).toEqual([["bearer", digest(token)], ["bearer", digest(other)]]);
  });

  it("go without a token when the credential store fails", async () => {
    enterShell({ get: () => { throw { kind: "unavailable", message: "no Secret Service on the bus" }; } });
    const services = createServices(config(), { persist: false });
    const failure = await services.client.auth.me.query().catch((e: unknown) => e);
    expect(httpStatusOf(failure)).toBe(401);
    expect(await recorded()).toMatchObject([{ auth: null }]);
  });
});

import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createApiClient, type ApiClient } from "../../../data/api/client";
import { startStandInProcess, type StandInProcess } from "../../../data/api/testing/standIn";
import { decodePushKey, pushState, subscribePush, unsubscribePush, type PushEnvironment } from "./push";

// Node has no service workers or push manager: each test hands in the browser side as a small object
// (a subscription as the push service would give it); everything after it runs against the stand-in.

interface FakeSubscription {
  endpoint: string;
  toJSON(): PushSubscriptionJSON;
  unsubscribe(): Promise<boolean>;
}

function subscriptionOf(endpoint: string, keys: { p256dh?: string; auth?: string } = { p256dh: "BPk", auth: "au" }): FakeSubscription & { gone: boolean } {
  const sub = {
    endpoint, gone: false,
    toJSON: () => ({ endpoint, keys: { ...keys } as Record<string, string> }),
    unsubscribe: async () => { sub.gone = true; return true; },
  };
  return sub;
}

function environment(options: {
  permission?: NotificationPermission;
  answer?: NotificationPermission;
  existing?: FakeSubscription | null;
  created?: FakeSubscription;
  readyNever?: boolean;
  push?: boolean;
}) {
  let current = options.existing ?? null;
  const subscribed: Uint8Array[] = [];
  const registration = {
    pushManager: {
      getSubscription: async () => current,
      subscribe: async (o: { applicationServerKey: Uint8Array }) => {
        subscribed.push(o.applicationServerKey);
        current = options.created ?? subscriptionOf("https://push.example/created");
        return current;
      },
    },
  } as unknown as ServiceWorkerRegistration;
  const env: PushEnvironment = {
    serviceWorker: {
      ready: options.readyNever ? new Promise<ServiceWorkerRegistration>(() => {}) : Promise.resolve(registration),
      getRegistration: async () => registration,
    } as PushEnvironment["serviceWorker"],
    hasPushManager: options.push ?? true,
    notification: { permission: options.permission ?? "default", requestPermission: async () => options.answer ?? "granted" },
    userAgent: `Probe/1 ${"x".repeat(600)}`,
  };
  return { env, subscribed };
}

let svc: StandInProcess;
let api: ApiClient;
let userId: string;
let keyServer: Server;
let keyAnswer: { status: number; body: string } = { status: 200, body: "{}" };
let keyBase = "";

beforeAll(async () => {
  svc = await startStandInProcess();
  keyServer = createServer((_req, res) => { res.writeHead(keyAnswer.status, { "content-type": "application/json" }); res.end(keyAnswer.body); });
  await new Promise<void>((resolve) => keyServer.listen(0, "127.0.0.1", resolve));
  keyBase = `http://127.0.0.1:${(keyServer.address() as AddressInfo).port}`;
}, 60_000);
afterAll(async () => {
  await new Promise((r) => keyServer?.close(r));
  await svc?.stop();
});
beforeEach(async () => {
  await svc.control("reset", {});
  await svc.control("faults", undefined, "DELETE");
  const s = await svc.control("session", { email: "alex@pellory.test" });
  userId = s.userId;
  api = createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => s.token });
});

const stored = async () => (await svc.control(`push?userId=${userId}`)).subscriptions as { endpoint: string; keys: unknown; userAgent: string }[];

describe("pushState", () => {
  it.each([
    [{ push: false }, "unsupported"],
    [{ permission: "denied" as const }, "denied"],
    [{ permission: "granted" as const, existing: subscriptionOf("https://push.example/a") }, "subscribed"],
    [{ permission: "granted" as const }, "not-subscribed"],
    [{ permission: "default" as const }, "prompt"],
  ])("%j → %s", async (options, state) => {
    expect(await pushState(environment(options).env)).toBe(state);
  });
});

describe("subscribePush", () => {
  it("subscribes with the stand-in's key and registers the subscription there", async () => {
    const { env, subscribed } = environment({});
    expect(await subscribePush(api.notifications, `${svc.url}/api`, { env })).toBe("subscribed");
    const { publicKey } = await (await fetch(`${svc.url}/api/push/vapid-public-key`)).json();
    expect(subscribed).toHaveLength(1);
    expect(subscribed[0]).toEqual(decodePushKey(publicKey));
    expect(subscribed[0]![0]).toBe(4); // an uncompressed P-256 point
    const rows = await stored();
    expect(rows).toEqual([expect.objectContaining({ endpoint: "https://push.example/created", keys: { p256dh: "BPk", auth: "au" } })]);
    expect(rows[0]!.userAgent).toHaveLength(512);
  });

  it("ends where permission ends: denied, or dismissed", async () => {
    expect(await subscribePush(api.notifications, `${svc.url}/api`, environment({ answer: "denied" }))).toBe("denied");
    expect(await subscribePush(api.notifications, `${svc.url}/api`, environment({ answer: "default" }))).toBe("prompt");
    expect(await subscribePush(api.notifications, `${svc.url}/api`, environment({ push: false }))).toBe("unsupported");
    expect(await stored()).toEqual([]);
  });

  it("fails with the key's status when the service has none", async () => {
    await svc.control("faults", { target: "/push/vapid-public-key", code: "NOT_FOUND", times: 1 });
    await expect(subscribePush(api.notifications, `${svc.url}/api`, environment({}))).rejects.toThrow("The server has no push key (404).");
  });

  it.each([["{}"], ['{"publicKey":""}'], ['{"publicKey":"   "}'], ['{"publicKey":42}'], ["not json"], ["\u0000\uFFFD"]])(
    "fails when the answer %j carries no key", async (body) => {
      keyAnswer = { status: 200, body };
      await expect(subscribePush(api.notifications, keyBase, environment({}))).rejects.toThrow("The server returned no push key.");
    });

  it("fails when the worker is not ready in time", async () => {
    await expect(subscribePush(api.notifications, `${svc.url}/api`, { ...environment({ readyNever: true }), timeoutMs: 50 }))
      .rejects.toThrow("The offline app is not installed yet. Reload and try again.");
  });

  it.each([[{ p256dh: "k" }], [{ auth: "a" }], [{}]])("refuses an incomplete subscription %j", async (keys) => {
    const env = environment({ created: subscriptionOf("https://push.example/x", keys) });
    await expect(subscribePush(api.notifications, `${svc.url}/api`, env)).rejects.toThrow("The browser returned an incomplete subscription.");
    expect(await stored()).toEqual([]);
  });

  it("is refused by the stand-in for an endpoint that is not https", async () => {
    const env = environment({ created: subscriptionOf("http://127.0.0.1:9/steal") });
    await expect(subscribePush(api.notifications, `${svc.url}/api`, env)).rejects.toThrow("A push endpoint must be an https address.");
  });

  it("decodes keys with and without padding", () => {
    expect([...decodePushKey("-_8")]).toEqual([0xfb, 0xff]);
    expect([...decodePushKey("-_8=")]).toEqual([0xfb, 0xff]);
    expect([...decodePushKey("AQID")]).toEqual([1, 2, 3]);
  });
});

describe("unsubscribePush", () => {
  it("unregisters at the stand-in, then in the browser", async () => {
    const existing = subscriptionOf("https://push.example/a");
    await api.notifications.registerPush.mutate({ endpoint: existing.endpoint, keys: { p256dh: "k", auth: "a" } });
    expect(await stored()).toHaveLength(1);
    expect(await unsubscribePush(api.notifications, environment({ permission: "granted", existing }).env)).toBe("not-subscribed");
    expect(existing.gone).toBe(true);
    expect(await stored()).toEqual([]);
    expect(await unsubscribePush(api.notifications, environment({ push: false }).env)).toBe("unsupported");
  });
});

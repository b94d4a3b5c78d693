import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import mqtt from "mqtt";
import { startStandInProcess, type StandInProcess } from "../api/testing/standIn";
import { until } from "../events/testing";
import { LiveUpdatesClient, backoffDelay, defaultBackoff, type FallbackHooks, type LiveStatus, type LiveUpdatesOptions } from "./client";
import { fetchRealtimeToken } from "./token";
import type { LiveMessage } from "@pellory/contract";

let svc: StandInProcess;
let broker: { endpoint: string; authorizer: string; stage: string; ca: string };
let alex: { id: string; session: string };
let samId: string;
const running: LiveUpdatesClient[] = [];

beforeAll(async () => {
  svc = await startStandInProcess(["--broker-port", "0"]);
  broker = await svc.control("live");
}, 60_000);
afterAll(async () => { await svc?.stop(); });
beforeEach(async () => {
  await svc.control("reset", {});
  const seed = await svc.control("seed");
  const { token, userId } = await svc.control("session", { email: "alex@pellory.test" });
  alex = { id: userId, session: token };
  samId = seed.users.sam.id;
});
afterEach(async () => {
  for (const c of running.splice(0)) c.stop();
  await svc.control("live/accepting", { accepting: true });
  await untilAsync(async () => (await brokerState()).connections.length === 0, "the broker to see every test connection gone");
});

function brokerState(): Promise<{ connections: { userId: string | null; subscriptions: string[] }[]; attempts: { at: number; reasonCode: number }[] }> {
  return svc.control("live");
}

async function untilAsync(check: () => Promise<boolean>, what: string, timeoutMs = 8_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

interface Made {
  client: LiveUpdatesClient;
  statuses: LiveStatus[];
  events: LiveMessage[];
  resyncs: number;
  pollers: { hooks: FallbackHooks; started: number; stopped: number }[];
}

function make(options: Partial<LiveUpdatesOptions> = {}): Made {
  const made: Made = { client: null as unknown as LiveUpdatesClient, statuses: [], events: [], resyncs: 0, pollers: [] };
  made.client = new LiveUpdatesClient({
    endpoint: broker.endpoint,
    authorizer: broker.authorizer,
    stage: broker.stage,
    userId: alex.id,
    getToken: () => fetchRealtimeToken(`${svc.url}/api`, { inShell: true, readSessionToken: async () => alex.session }),
    backoff: { initialMs: 40, maxMs: 400 },
    // The real MQTT.js, told to trust the certificate the stand-in made for this run.
    connect: (url, opts) => mqtt.connect(url, { ...opts, ca: broker.ca }),
    fallback: (hooks) => {
      const p = { hooks, started: 0, stopped: 0 };
      made.pollers.push(p);
      return { start: () => { p.started += 1; hooks.onStatus("polling"); }, stop: () => { p.stopped += 1; hooks.onStatus("stopped"); } };
    },
    onStatus: (s) => made.statuses.push(s),
    onEvent: (m) => made.events.push(m),
    onResync: () => { made.resyncs += 1; },
    ...options,
  });
  running.push(made.client);
  return made;
}

const changed = (title: string) => ({
  type: "calendar.changed", at: "2026-03-04T12:00:00.000Z", principalId: alex.id, calendarId: alex.id, range: null, title,
});

describe("LiveUpdatesClient against the stand-in's broker", () => {
  it("connects, subscribes to its own topic and hands on only valid messages", async () => {
    const m = make();
    expect(m.client.url).toBe(`wss://${broker.endpoint}/mqtt?x-amz-customauthorizer-name=pellory-live`);
    m.client.start();
    await until(() => m.client.status() === "connected", "connected");
    expect(m.statuses).toEqual(["connecting", "connected"]);
    // The first success after no failure marks nothing stale.
    expect(m.resyncs).toBe(0);
    expect((await brokerState()).connections).toEqual([{ userId: alex.id, subscriptions: [m.client.topic] }]);

    const bad: Record<string, unknown>[] = [
      { payload: "{not json" },
      { payloadBase64: Buffer.from([0xff, 0xfe, 0x7b, 0x7d]).toString("base64") },
      { payload: { ...changed("x"), type: "calendar.exploded" } },
      { payload: { type: "calendar.changed", principalId: alex.id, calendarId: alex.id, range: null } },
      { payload: "" },
      { payload: "null" },
    ];
    for (const b of bad) await svc.control("live/publish", { userId: alex.id, ...b });
    // Messages of one connection arrive in order: once the good one is in, every bad one was seen.
    const good = { ...changed("good"), at: "2026-03-04T12:34:56.000Z" };
    await svc.control("live/publish", { userId: alex.id, payload: good });
    await until(() => m.events.some((e) => e.at === good.at), "the valid message");
    expect(m.events).toEqual([{ type: "calendar.changed", at: good.at, principalId: alex.id, calendarId: alex.id, range: null }]);
    expect(m.client.status()).toBe("connected");
  });

  it("opens the connection with the parameters the broker expects, its timers on the page's own clock", async () => {
    const seen: Parameters<typeof mqtt.connect>[1][] = [];
    const m = make({ connect: (url, opts) => { seen.push(opts); return mqtt.connect(url, { ...opts, ca: broker.ca }); } });
    m.client.start();
    await until(() => m.client.status() === "connected", "connected");
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({
      protocolVersion: 5, username: "", reconnectPeriod: 0, connectTimeout: 10_000, keepalive: 60, clean: true,
      // No worker timers: a blob: worker is refused by the shell's policy.
      timerVariant: "native",
    });
    expect(seen[0]!.clientId).toMatch(new RegExp(`^pellory_${alex.id}_[0-9a-z]+$`));
    expect(typeof seen[0]!.password).toBe("string");
  });

  it("reconnects after a dropped connection and marks everything stale once", async () => {
    const m = make();
    m.client.start();
    await until(() => m.client.status() === "connected", "connected");
    await svc.control("live/drop", { userId: alex.id });
    await until(() => m.resyncs === 1 && m.client.status() === "connected", "the reconnection");
    expect(m.statuses).toEqual(["connecting", "connected", "reconnecting", "connected"]);
    await svc.control("live/publish", { userId: alex.id, payload: changed("after") });
    await until(() => m.events.length === 1, "a message on the new connection");
    expect(m.pollers).toHaveLength(0);
  });

  it("treats a refused subscription as a failure: it retries and falls back to polling from the third", async () => {
    // The token is Alex's, the topic Sam's: the broker refuses it.
    const m = make({ userId: samId });
    m.client.start();
    await until(() => m.pollers.length === 1, "the fallback poller");
    expect(m.statuses).toEqual(["connecting", "reconnecting", "polling"]);
    expect(m.pollers[0]!.started).toBe(1);
    const attempts = (await brokerState()).attempts.filter((a) => a.reasonCode === 0);
    expect(attempts.length).toBeGreaterThanOrEqual(3);
    expect(m.resyncs).toBe(0);
    m.client.stop();
    expect(m.client.status()).toBe("stopped");
    expect(m.pollers[0]!.stopped).toBe(1);
  });

  it.each([
    ["a 401 answer", { status: 401, body: "{\"error\":\"unauthorized\"}" }],
    ["a body that is not JSON", { body: "<html>" }],
    ["bad bytes", { bodyBase64: Buffer.from([0xc3, 0x28, 0xff]).toString("base64") }],
    ["a token that is no text", { body: "{\"token\":42}" }],
    ["an empty token", { body: "{\"token\":\"\"}" }],
  ])("ends unauthenticated, without polling, on %s to the token request", async (_name, answer) => {
    await svc.control("live/token-answer", answer);
    const m = make();
    m.client.start();
    await until(() => m.client.status() === "unauthenticated", "unauthenticated");
    expect(m.statuses).toEqual(["connecting", "unauthenticated"]);
    expect(m.pollers).toHaveLength(0);
    expect((await brokerState()).connections).toHaveLength(0);
  });

  it("polls after three failed connections, waits by the backoff, and on success stops polling and marks all stale", async () => {
    await svc.control("live/accepting", { accepting: false });
    const before = (await brokerState()).attempts.length;
    const m = make({ random: () => 0 });
    m.client.start();
    await until(() => m.client.status() === "polling", "polling");
    expect(m.statuses).toEqual(["connecting", "reconnecting", "polling"]);
    expect(m.pollers).toHaveLength(1);
    await untilAsync(async () => (await brokerState()).attempts.length - before >= 4, "a fourth refused attempt");
    // With no random share the waits are half of 40, 80 and 160 ms; an attempt never comes sooner.
    const times = (await brokerState()).attempts.slice(before).map((a) => a.at);
    const gaps = times.slice(1, 4).map((t, i) => t - times[i]!);
    [20, 40, 80].forEach((wait, i) => expect(gaps[i]!).toBeGreaterThanOrEqual(wait - 2));
    expect(m.pollers).toHaveLength(1);

    await svc.control("live/accepting", { accepting: true });
    await until(() => m.client.status() === "connected", "connected again");
    expect(m.pollers[0]!.stopped).toBe(1);
    expect(m.resyncs).toBe(1);
    expect(m.statuses.slice(-2)).toEqual(["polling", "connected"]);
  });

  it("opens nothing when stopped while it waits for its token", async () => {
    let release: (t: string) => void = () => {};
    const m = make({ getToken: () => new Promise((r) => { release = r; }) });
    m.client.start();
    m.client.stop();
    m.client.start();
    m.client.stop();
    release("unused");
    await new Promise((r) => setTimeout(r, 50));
    expect((await brokerState()).connections).toHaveLength(0);
    expect(m.statuses).toEqual(["connecting", "stopped", "connecting", "stopped"]);
  });

  it("refuses a stage outside the pattern when it is made", () => {
    expect(() => make({ stage: "Dev" })).toThrow('invalid stage "Dev"');
  });
});

describe("backoffDelay", () => {
  it.each([
    [1, 0, 500], [1, 1, 1_000], [2, 0, 1_000], [2, 0.5, 1_500], [3, 1, 4_000], [6, 0, 16_000],
    [7, 0, 30_000], [7, 1, 60_000], [20, 0.25, 37_500],
  ])("failure %i with random %f waits %i ms", (n, r, ms) => {
    expect(backoffDelay(n, defaultBackoff, () => r)).toBe(ms);
  });

  it("rounds to whole milliseconds", () => {
    expect(backoffDelay(1, { initialMs: 3, maxMs: 100, factor: 2 }, () => 1 / 3)).toBe(2);
  });
});

describe("fetchRealtimeToken", () => {
  it("joins a base with or without a trailing slash to one address", async () => {
    for (const base of [`${svc.url}/api`, `${svc.url}/api/`, `${svc.url}/api//`]) {
      expect(await fetchRealtimeToken(base, { inShell: true, readSessionToken: async () => alex.session })).toEqual(expect.any(String));
    }
  });

  it("asks nothing in the shell without a session, and gives none for a refused one", async () => {
    await svc.control("requests", undefined, "DELETE");
    expect(await fetchRealtimeToken(`${svc.url}/api`, { inShell: true, readSessionToken: async () => null })).toBeNull();
    const { requests } = await svc.control("requests");
    expect(requests.filter((r: { path: string }) => r.path === "/realtime/token")).toHaveLength(0);
    expect(await fetchRealtimeToken(`${svc.url}/api`, { inShell: true, readSessionToken: async () => "not-a-session" })).toBeNull();
    expect(await fetchRealtimeToken("http://127.0.0.1:1/api", { inShell: true, readSessionToken: async () => alex.session })).toBeNull();
  });
});

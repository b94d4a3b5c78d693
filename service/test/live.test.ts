import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import mqtt, { type MqttClient } from "mqtt";
import WebSocket from "ws";
import { LiveMessage, liveTopic } from "@pellory/contract";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, start, tokenFor } from "./harness";

let svc: RunningStandIn;
let seed: any;
const clients: MqttClient[] = [];

beforeAll(async () => {
  svc = await start({ broker: { port: 0 } });
  seed = await control(svc.url, "seed", undefined, "GET");
});
afterAll(async () => { await svc.close(); });
afterEach(async () => {
  await Promise.all(clients.splice(0).map((c) => new Promise<void>((r) => c.end(true, {}, () => r()))));
  await control(svc.url, "live/accepting", { accepting: true });
});

const brokerUrl = (authorizer = "pellory-live") => `wss://${svc.broker!.endpoint}/mqtt?x-amz-customauthorizer-name=${encodeURIComponent(authorizer)}`;

async function realtimeToken(email = "alex@pellory.test"): Promise<string> {
  const res = await fetch(`${svc.url}/realtime/token`, { headers: { authorization: `Bearer ${await tokenFor(svc.url, email)}` } });
  expect(res.status).toBe(200);
  return ((await res.json()) as { token: string }).token;
}

/** Connects and resolves with the client once connected, or rejects with the broker's refusal. */
function connect(password: string, options: { url?: string; protocolVersion?: 4 | 5 } = {}): Promise<MqttClient> {
  const client = mqtt.connect(options.url ?? brokerUrl(), {
    protocolVersion: options.protocolVersion ?? 5, username: "", password, reconnectPeriod: 0, connectTimeout: 8_000,
    clean: true, ca: svc.broker!.ca, clientId: `test_${Math.random().toString(36).slice(2)}`,
  });
  clients.push(client);
  return new Promise((resolve, reject) => {
    client.once("connect", () => resolve(client));
    client.once("error", reject);
    client.once("close", () => reject(new Error("closed before connecting")));
  });
}

/** "granted", or the refusal the client reports. */
function subscribe(client: MqttClient, topic: string): Promise<string> {
  return new Promise((resolve) => {
    client.subscribe(topic, { qos: 1 }, (err, granted) => resolve(err ? err.message : granted?.[0]?.qos === 1 ? "granted" : `qos ${granted?.[0]?.qos}`));
  });
}

function nextMessage(client: MqttClient, timeoutMs = 8_000): Promise<{ topic: string; payload: Buffer }> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("timed out waiting for a live message")), timeoutMs);
    client.once("message", (topic, payload) => { clearTimeout(timer); resolve({ topic, payload }); });
  });
}

function messages(client: MqttClient): LiveMessage[] {
  const got: LiveMessage[] = [];
  client.on("message", (_t, payload) => got.push(LiveMessage.parse(JSON.parse(payload.toString("utf8")))));
  return got;
}

async function until(check: () => boolean, what: string, timeoutMs = 8_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

const own = (who: string) => liveTopic("dev", seed.users[who].id);

describe("live broker", () => {
  it("takes the realtime token as the password and grants only the token's own user's topic", async () => {
    const client = await connect(await realtimeToken());
    expect(await subscribe(client, own("alex"))).toBe("granted");
    for (const foreign of [own("sam"), "pellory/dev/user/#", "pellory/+/user/+", "#", liveTopic("prod", seed.users.alex.id)]) {
      expect(await subscribe(client, foreign), foreign).toBe("Subscribe error: Not authorized");
    }
    const state = await control(svc.url, "live", undefined, "GET");
    expect(state.connections).toEqual([{ userId: seed.users.alex.id, subscriptions: [own("alex")] }]);
  });

  it.each([
    ["no password", ""],
    ["an unknown token", "x".repeat(43)],
    ["a session token instead of a realtime one", "session"],
  ])("refuses %s as bad credentials", async (_name, password) => {
    const pw = password === "session" ? await tokenFor(svc.url) : password;
    await expect(connect(pw)).rejects.toMatchObject({ code: 0x86 });
  });

  it("refuses a token once it has run out", async () => {
    const token = await realtimeToken();
    await control(svc.url, "clock", { advanceMs: 16 * 60_000 });
    await expect(connect(token)).rejects.toMatchObject({ code: 0x86 });
  });

  it.each([
    ["the wrong authorizer", () => brokerUrl("other"), ["mqtt"], 401],
    ["no authorizer", () => `wss://${svc.broker!.endpoint}/mqtt`, ["mqtt"], 401],
    ["another path", () => `wss://${svc.broker!.endpoint}/elsewhere?x-amz-customauthorizer-name=pellory-live`, ["mqtt"], 404],
    ["no mqtt subprotocol", () => brokerUrl(), ["chat"], 400],
  ])("refuses the WebSocket handshake with %s", async (_name, url, protocols, status) => {
    const ws = new WebSocket(url(), protocols, { ca: svc.broker!.ca });
    const got = await new Promise<number>((resolve, reject) => {
      ws.once("unexpected-response", (_req, res) => { resolve(res.statusCode ?? 0); ws.terminate(); });
      ws.once("open", () => reject(new Error("the handshake was accepted")));
      ws.once("error", () => {});
    });
    expect(got).toBe(status);
  });

  it("refuses an older protocol version", async () => {
    await expect(connect(await realtimeToken(), { protocolVersion: 4 })).rejects.toMatchObject({ code: 1 });
  });

  it("refuses everyone as unavailable while told to, and accepts again", async () => {
    await control(svc.url, "live/accepting", { accepting: false });
    await expect(connect(await realtimeToken())).rejects.toMatchObject({ code: 0x88 });
    await control(svc.url, "live/accepting", { accepting: true });
    await expect(connect(await realtimeToken())).resolves.toBeTruthy();
  });

  it("publishes calendar.changed with the changed range to the owner and active delegates only", async () => {
    const [alex, jordan, sam] = await Promise.all([connect(await realtimeToken()), connect(await realtimeToken("jordan@pellory.test")), connect(await realtimeToken("sam@pellory.test"))]);
    await Promise.all([subscribe(alex, own("alex")), subscribe(jordan, own("jordan")), subscribe(sam, own("sam"))]);
    const [forAlex, forJordan, forSam] = [messages(alex), messages(jordan), messages(sam)];
    const created = data(await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.personal,
      draft: { title: "Live one", start: { instant: "2026-03-05T15:00:00.000Z", timeZone: "UTC" }, end: { instant: "2026-03-05T16:00:00.000Z", timeZone: "UTC" } },
    }, await tokenFor(svc.url)));
    expect(created.kind).toBe("applied");
    await until(() => forAlex.length > 0 && forJordan.length > 0, "the change on both topics");
    const expected = { type: "calendar.changed", principalId: seed.users.alex.id, calendarId: seed.calendars.personal, range: { from: "2026-03-05T15:00:00.000Z", to: "2026-03-05T16:00:00.000Z" } };
    expect(forAlex).toEqual([expect.objectContaining(expected)]);
    expect(forJordan).toEqual([expect.objectContaining(expected)]);

    // A move covers where the event was and where it went.
    data(await mutate(svc.url, "write.move", {
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), eventId: created.eventId, instanceId: null, scope: "series", baseEtag: null,
      start: { instant: "2026-03-09T15:00:00.000Z", timeZone: "UTC" }, end: { instant: "2026-03-09T16:00:00.000Z", timeZone: "UTC" },
    }, await tokenFor(svc.url)));
    await until(() => forAlex.length > 1, "the move");
    expect(forAlex[1]).toMatchObject({ type: "calendar.changed", range: { from: "2026-03-05T15:00:00.000Z", to: "2026-03-09T16:00:00.000Z" } });
    expect(forSam).toEqual([]);
  });

  it.each([
    ["an all-day event, widened for every zone", { start: { date: "2026-03-06" }, end: { date: "2026-03-07" } },
      { from: "2026-03-05T10:00:00.000Z", to: "2026-03-07T14:00:00.000Z" }],
    ["a series, which may change any week", { start: { instant: "2026-03-05T15:00:00.000Z", timeZone: "UTC" }, end: { instant: "2026-03-05T16:00:00.000Z", timeZone: "UTC" }, rrule: "FREQ=WEEKLY" },
      null],
  ])("gives the range of %s", async (_name, times, range) => {
    const alex = await connect(await realtimeToken());
    await subscribe(alex, own("alex"));
    const got = messages(alex);
    data(await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.personal, draft: { title: "Ranged", ...times },
    }, await tokenFor(svc.url)));
    await until(() => got.length > 0, "the change");
    expect(got).toEqual([expect.objectContaining({ type: "calendar.changed", range })]);
  });

  it("publishes a proposal to owner and proposer and the notification to the owner", async () => {
    const [alex, jordan] = await Promise.all([connect(await realtimeToken()), connect(await realtimeToken("jordan@pellory.test"))]);
    await Promise.all([subscribe(alex, own("alex")), subscribe(jordan, own("jordan"))]);
    const [forAlex, forJordan] = [messages(alex), messages(jordan)];
    const r = data(await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.work,
      draft: { title: "Proposed", start: { instant: "2026-03-05T18:00:00.000Z", timeZone: "UTC" }, end: { instant: "2026-03-05T19:00:00.000Z", timeZone: "UTC" } },
    }, await tokenFor(svc.url, "jordan@pellory.test")));
    expect(r.kind).toBe("proposal");
    await until(() => forAlex.length >= 2 && forJordan.length >= 1, "the proposal messages");
    const created = { type: "proposal.created", principalId: seed.users.alex.id, proposalId: r.id, calendarId: seed.calendars.work };
    expect(forAlex).toEqual(expect.arrayContaining([expect.objectContaining(created), expect.objectContaining({ type: "notification.created", category: "proposal" })]));
    expect(forJordan).toEqual([expect.objectContaining(created)]);
  });

  it("passes any payload of the test control on, bad bytes included", async () => {
    const client = await connect(await realtimeToken());
    await subscribe(client, own("alex"));
    const bytes = Buffer.from([0xff, 0xfe, 0x00, 0x7b, 0xc3]);
    const got = nextMessage(client);
    expect(await control(svc.url, "live/publish", { userId: seed.users.alex.id, payloadBase64: bytes.toString("base64") })).toMatchObject({ delivered: 1 });
    expect((await got).payload.equals(bytes)).toBe(true);
    const refused = await fetch(`${svc.url}/__test/live/publish`, { method: "POST", body: JSON.stringify({ userId: "pellory/#", payload: "x" }) });
    expect(refused.status).toBe(400);
  });

  it("ends a client that publishes, and every client on a drop", async () => {
    const publisher = await connect(await realtimeToken());
    const closed = new Promise<void>((r) => publisher.once("close", () => r()));
    publisher.publish(own("alex"), "{}", { qos: 0 });
    await closed;
    const dropped = await connect(await realtimeToken());
    const gone = new Promise<void>((r) => dropped.once("close", () => r()));
    expect((await control(svc.url, "live/drop", {})).dropped).toBe(1);
    await gone;
  });

  it.each([
    ["bytes that are no MQTT packet", Buffer.from([0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x01]), true],
    ["a text frame", "CONNECT", false],
    ["a subscription before CONNECT", Buffer.from([0x82, 0x06, 0x00, 0x01, 0x00, 0x01, 0x23, 0x01]), true],
  ])("closes a connection that sends %s", async (_name, frame, binary) => {
    const ws = new WebSocket(brokerUrl(), "mqtt", { ca: svc.broker!.ca });
    await new Promise<void>((resolve, reject) => { ws.once("open", () => resolve()); ws.once("error", reject); });
    const closed = new Promise<void>((r) => ws.once("close", () => r()));
    ws.send(frame, { binary });
    await closed;
    expect(ws.readyState).toBe(WebSocket.CLOSED);
  });

  it("answers the token route's test-control override once, then tokens again", async () => {
    const session = await tokenFor(svc.url);
    await control(svc.url, "live/token-answer", { bodyBase64: Buffer.from([0xc3, 0x28, 0x7b]).toString("base64") });
    const odd = await fetch(`${svc.url}/realtime/token`, { headers: { authorization: `Bearer ${session}` } });
    expect(Buffer.from(await odd.arrayBuffer()).equals(Buffer.from([0xc3, 0x28, 0x7b]))).toBe(true);
    const next = await fetch(`${svc.url}/realtime/token`, { headers: { authorization: `Bearer ${session}` } });
    expect(((await next.json()) as { token: unknown }).token).toEqual(expect.any(String));
    expect((await fetch(`${svc.url}/realtime/token`)).status).toBe(401);
  });
});

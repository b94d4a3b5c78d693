import { createServer, type Server } from "node:https";
import type { AddressInfo, Socket } from "node:net";
import mqttPacket, { type IConnectPacket, type ISubscribePacket, type IUnsubscribePacket, type Packet } from "mqtt-packet";
import { WebSocketServer, type WebSocket } from "ws";
import { liveTopic } from "@pellory/contract";
import { loopbackCertificate } from "./certificate";
import type { RealtimeTokens } from "./tokens";

export const brokerPath = "/mqtt";
export const authorizerParameter = "x-amz-customauthorizer-name";

export interface BrokerOptions {
  port: number;
  /** The deployment stage whose user topics clients may subscribe to. */
  stage: string;
  /** The authorizer clients must name in the address. */
  authorizer: string;
  tokens: RealtimeTokens;
  now: () => number;
}

export interface BrokerConnectionInfo {
  userId: string | null;
  subscriptions: string[];
}

export interface RunningBroker {
  /** Host and port, as the web build's endpoint setting takes it. */
  endpoint: string;
  port: number;
  /** The PEM of the certificate made at start, for clients to trust. */
  ca: string;
  stage: string;
  authorizer: string;
  /** Sends a payload to every client subscribed to the topic; answers how many got it. */
  publish(topic: string, payload: Buffer | string): number;
  /** Ends connections at once (one user's, or all). */
  drop(userId?: string): number;
  /** While false, every connection attempt is refused as the server being unavailable. */
  accepting: boolean;
  /** When each CONNECT arrived, and how it was answered. */
  attempts: { at: number; reasonCode: number }[];
  /** How many TLS handshakes failed (a client that does not trust the certificate ends its handshake). */
  readonly tlsFailures: number;
  connections(): BrokerConnectionInfo[];
  close(): Promise<void>;
}

const V5 = { protocolVersion: 5 } as const;
const REASON = { success: 0, unsupportedVersion: 0x84, badCredentials: 0x86, notAuthorized: 0x87, unavailable: 0x88, protocolError: 0x82 } as const;

/** One client connection: CONNECT first, then subscriptions to its own user's topic only; clients never publish. */
class BrokerClient {
  userId: string | null = null;
  readonly subscriptions = new Set<string>();
  private readonly parser = mqttPacket.parser(V5);
  private connected = false;
  private closed = false;
  private nextMessageId = 1;
  private keepaliveTimer: ReturnType<typeof setTimeout> | null = null;
  private keepaliveMs = 0;

  constructor(private readonly ws: WebSocket, private readonly broker: BrokerState) {
    this.parser.on("packet", (packet: Packet) => this.onPacket(packet));
    this.parser.on("error", () => this.close());
    ws.on("message", (data: Buffer, isBinary: boolean) => {
      // MQTT travels in binary frames only; anything else is a broken client.
      if (!isBinary || this.closed) return this.close();
      this.parser.parse(Buffer.isBuffer(data) ? data : Buffer.concat(data as unknown as Buffer[]));
    });
    ws.on("close", () => this.close());
    ws.on("error", () => this.close());
    // A client that never says who it is goes away.
    this.armKeepalive(10_000);
  }

  send(packet: Packet, options: { protocolVersion: 4 | 5 } = V5): void {
    if (this.closed) return;
    this.ws.send(mqttPacket.generate(packet, options));
  }

  deliver(topic: string, payload: Buffer): boolean {
    if (!this.connected || !this.subscriptions.has(topic)) return false;
    const messageId = this.nextMessageId;
    this.nextMessageId = messageId >= 65_535 ? 1 : messageId + 1;
    this.send({ cmd: "publish", topic, payload, qos: 1, messageId, retain: false, dup: false });
    return true;
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.connected = false;
    if (this.keepaliveTimer) clearTimeout(this.keepaliveTimer);
    this.broker.clients.delete(this);
    this.ws.terminate();
  }

  private armKeepalive(ms: number): void {
    if (this.keepaliveTimer) clearTimeout(this.keepaliveTimer);
    this.keepaliveTimer = ms > 0 ? setTimeout(() => this.close(), ms) : null;
  }

  private onPacket(packet: Packet): void {
    if (this.closed) return;
    this.armKeepalive(this.connected ? this.keepaliveMs : 10_000);
    if (!this.connected) {
      if (packet.cmd !== "connect") return this.close();
      return this.onConnect(packet);
    }
    switch (packet.cmd) {
      case "subscribe": return this.onSubscribe(packet);
      case "unsubscribe": return this.onUnsubscribe(packet);
      case "pingreq": return this.send({ cmd: "pingresp" });
      case "puback": return;
      case "disconnect": return this.close();
      case "publish":
        this.send({ cmd: "disconnect", reasonCode: REASON.notAuthorized });
        return this.close();
      default:
        this.send({ cmd: "disconnect", reasonCode: REASON.protocolError });
        return this.close();
    }
  }

  private onConnect(packet: IConnectPacket): void {
    const refuse = (reasonCode: number) => {
      this.broker.attempts.push({ at: Date.now(), reasonCode });
      this.send({ cmd: "connack", reasonCode, sessionPresent: false });
      this.close();
    };
    if (packet.protocolVersion !== 5) {
      // An older client reads only its own form of the answer: "unacceptable protocol version".
      this.broker.attempts.push({ at: Date.now(), reasonCode: REASON.unsupportedVersion });
      this.send({ cmd: "connack", returnCode: 1, sessionPresent: false }, { protocolVersion: 4 });
      return this.close();
    }
    if (!this.broker.accepting) return refuse(REASON.unavailable);
    const password = packet.password === undefined ? "" : Buffer.from(packet.password).toString("utf8");
    const userId = password === "" ? null : this.broker.tokens.userOf(password, this.broker.now());
    if (userId === null) return refuse(REASON.badCredentials);
    this.userId = userId;
    this.connected = true;
    const keepalive = packet.keepalive ?? 0;
    this.keepaliveMs = keepalive > 0 ? keepalive * 1500 : 0;
    this.armKeepalive(this.keepaliveMs);
    this.broker.attempts.push({ at: Date.now(), reasonCode: REASON.success });
    this.send({ cmd: "connack", reasonCode: REASON.success, sessionPresent: false });
  }

  private onSubscribe(packet: ISubscribePacket): void {
    const own = liveTopic(this.broker.stage, this.userId!);
    const granted = packet.subscriptions.map((s) => {
      if (s.topic !== own) return REASON.notAuthorized;
      this.subscriptions.add(s.topic);
      return Math.min(s.qos, 1);
    });
    this.send({ cmd: "suback", messageId: packet.messageId, granted });
  }

  private onUnsubscribe(packet: IUnsubscribePacket): void {
    const granted = packet.unsubscriptions.map((t) => (this.subscriptions.delete(t) ? 0 : 0x11));
    this.send({ cmd: "unsuback", messageId: packet.messageId, granted } as Packet);
  }
}

interface BrokerState {
  clients: Set<BrokerClient>;
  attempts: { at: number; reasonCode: number }[];
  accepting: boolean;
  stage: string;
  tokens: RealtimeTokens;
  now: () => number;
}

/** An MQTT 5 broker over secure WebSocket on loopback, authenticating each connection by its realtime token. */
export async function startBroker(options: BrokerOptions): Promise<RunningBroker> {
  const { key, cert } = await loopbackCertificate();
  const state: BrokerState = {
    clients: new Set(), attempts: [], accepting: true, stage: options.stage, tokens: options.tokens, now: options.now,
  };
  const server: Server = createServer({ key, cert }, (_req, res) => {
    res.writeHead(426, { "content-type": "text/plain; charset=utf-8" });
    res.end("This address takes MQTT over WebSocket only.");
  });
  const sockets = new Set<Socket>();
  server.on("connection", (s: Socket) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
  let tlsFailures = 0;
  server.on("tlsClientError", () => { tlsFailures += 1; });
  const wss = new WebSocketServer({
    noServer: true,
    maxPayload: 256 * 1024,
    handleProtocols: (protocols) => (protocols.has("mqtt") ? "mqtt" : false),
  });
  server.on("upgrade", (req, socket, head) => {
    let url: URL | null = null;
    try {
      url = new URL(req.url ?? "/", "https://127.0.0.1");
    } catch { /* answered below */ }
    const offered = String(req.headers["sec-websocket-protocol"] ?? "").split(",").map((p) => p.trim());
    const status = !url || url.pathname !== brokerPath ? 404
      : url.searchParams.get(authorizerParameter) !== options.authorizer ? 401
      : !offered.includes("mqtt") ? 400 : 0;
    if (status !== 0) {
      socket.end(`HTTP/1.1 ${status} ${status === 404 ? "Not Found" : status === 401 ? "Unauthorized" : "Bad Request"}\r\nconnection: close\r\ncontent-length: 0\r\n\r\n`);
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => state.clients.add(new BrokerClient(ws, state)));
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, "127.0.0.1", () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  return {
    endpoint: `127.0.0.1:${port}`,
    port,
    ca: cert,
    stage: options.stage,
    authorizer: options.authorizer,
    get accepting() { return state.accepting; },
    set accepting(value: boolean) { state.accepting = value; },
    attempts: state.attempts,
    get tlsFailures() { return tlsFailures; },
    publish(topic, payload) {
      const bytes = typeof payload === "string" ? Buffer.from(payload, "utf8") : payload;
      let delivered = 0;
      for (const c of state.clients) if (c.deliver(topic, bytes)) delivered += 1;
      return delivered;
    },
    drop(userId) {
      let dropped = 0;
      for (const c of [...state.clients]) {
        if (userId === undefined || c.userId === userId) { c.close(); dropped += 1; }
      }
      return dropped;
    },
    connections: () => [...state.clients].map((c) => ({ userId: c.userId, subscriptions: [...c.subscriptions] })),
    close: () => new Promise<void>((resolve) => {
      for (const c of [...state.clients]) c.close();
      wss.close();
      server.close(() => resolve());
      for (const s of sockets) s.destroy();
    }),
  };
}

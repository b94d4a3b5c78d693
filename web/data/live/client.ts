import type { IClientOptions, MqttClient } from "mqtt";
import { liveTopic, parseLiveMessage, type LiveMessage } from "@pellory/contract";
import type { PollerStatus } from "./poller";

export type LiveStatus = "idle" | "connecting" | "reconnecting" | "connected" | "polling" | "unauthenticated" | "stopped";

export interface Backoff {
  initialMs: number;
  maxMs: number;
  factor: number;
}

export const defaultBackoff: Backoff = { initialMs: 1_000, maxMs: 60_000, factor: 2 };

/** What a fallback poller needs of the client that runs it. */
export interface FallbackHooks {
  onResync: () => void;
  onStatus: (status: PollerStatus) => void;
}

export interface FallbackPoller {
  start(): void;
  stop(): void;
}

export type ConnectFunction = (url: string, options: IClientOptions) => MqttClient;

export interface LiveUpdatesOptions {
  endpoint: string;
  authorizer: string;
  stage: string;
  userId: string;
  getToken: () => Promise<string | null | undefined>;
  connectTimeoutMs?: number;
  fallbackAfterFailures?: number;
  fallback?: (hooks: FallbackHooks) => FallbackPoller;
  backoff?: Partial<Backoff>;
  random?: () => number;
  connect?: ConnectFunction;
  onEvent?: (message: LiveMessage) => void;
  onResync?: () => void;
  onStatus?: (status: LiveStatus) => void;
}

/** The wait before the next attempt after the n-th failure in a row: half the step, plus a random share of the other half. */
export function backoffDelay(failures: number, backoff: Backoff, random: () => number): number {
  const step = Math.min(backoff.maxMs, backoff.initialMs * backoff.factor ** (failures - 1));
  return Math.round(step / 2 + random() * (step / 2));
}

export function liveBrokerUrl(endpoint: string, authorizer: string): string {
  return `wss://${endpoint}/mqtt?x-amz-customauthorizer-name=${encodeURIComponent(authorizer)}`;
}

// MQTT.js is large: it is fetched the first time a client connects, so builds without live settings never load it.
let mqttLoad: Promise<ConnectFunction> | null = null;
function loadConnect(): Promise<ConnectFunction> {
  mqttLoad ??= import("mqtt").then((m) => (m.connect ?? m.default.connect) as ConnectFunction).catch((e: unknown) => {
    mqttLoad = null;
    throw e;
  });
  return mqttLoad;
}

/**
 * Holds an MQTT connection to the service's broker and hands on each valid message of the
 * user's own topic; retries with backoff for as long as it runs, polling meanwhile after
 * repeated failures, and ends only when there is no token or it is stopped.
 */
export class LiveUpdatesClient {
  readonly topic: string;
  readonly url: string;
  private stopped = true;
  private current: MqttClient | null = null;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private failures = 0;
  /** Counts connection attempts, so an attempt outlived by a stop or a newer one opens nothing. */
  private attempt = 0;
  private resyncDue = false;
  private everConnected = false;
  private poller: FallbackPoller | null = null;
  private reported: LiveStatus = "idle";
  private readonly backoff: Backoff;
  private readonly random: () => number;

  constructor(private readonly options: LiveUpdatesOptions) {
    this.topic = liveTopic(options.stage, options.userId);
    this.url = liveBrokerUrl(options.endpoint, options.authorizer);
    this.backoff = { ...defaultBackoff, ...options.backoff };
    this.random = options.random ?? Math.random;
  }

  status(): LiveStatus {
    return this.reported;
  }

  start(): void {
    if (!this.stopped) return;
    this.stopped = false;
    void this.connect();
  }

  stop(): void {
    this.stopped = true;
    this.attempt += 1;
    if (this.retryTimer !== null) clearTimeout(this.retryTimer);
    this.retryTimer = null;
    const connection = this.current;
    this.current = null;
    connection?.end(true);
    this.stopFallback();
    this.report("stopped");
  }

  private async connect(): Promise<void> {
    const attempt = ++this.attempt;
    this.report(this.everConnected || this.failures > 0 ? "reconnecting" : "connecting");
    let token: string | null | undefined;
    let connect: ConnectFunction;
    try {
      token = await this.options.getToken();
      connect = this.options.connect ?? (await loadConnect());
    } catch {
      if (!this.stopped && attempt === this.attempt) this.scheduleRetry();
      return;
    }
    if (this.stopped || attempt !== this.attempt) return;
    if (!token) {
      // No token: nobody to connect as. This ends the client; it does not poll instead.
      this.stopped = true;
      this.stopFallback();
      this.report("unauthenticated");
      return;
    }
    const connection = connect(this.url, {
      protocolVersion: 5,
      username: "",
      password: token,
      clientId: `pellory_${this.options.userId}_${Math.floor(this.random() * 1_000_000_000).toString(36)}`,
      reconnectPeriod: 0,
      connectTimeout: this.options.connectTimeoutMs ?? 10_000,
      keepalive: 60,
      clean: true,
      manualConnect: true,
      // MQTT.js would otherwise run its keepalive timer in a worker made from a blob: address,
      // which the shell's content-security policy refuses: the client would never subscribe.
      timerVariant: "native",
    });
    this.current = connection;
    const isCurrent = () => this.current === connection && !this.stopped;
    connection.on("connect", () => {
      if (!isCurrent()) return;
      connection.subscribe(this.topic, { qos: 1 }, (error, granted) => {
        if (!isCurrent()) return;
        const ok = !error && granted !== undefined && granted.length > 0 && granted.every((g) => g.qos === 0 || g.qos === 1);
        if (!ok) {
          this.current = null;
          connection.end(true);
          this.scheduleRetry();
          return;
        }
        this.failures = 0;
        this.stopFallback();
        this.report("connected");
        if (this.resyncDue) {
          this.resyncDue = false;
          this.options.onResync?.();
        }
        this.everConnected = true;
      });
    });
    connection.on("message", (topic, payload) => {
      if (!isCurrent() || topic !== this.topic) return;
      const message = parseLiveMessage(payload);
      if (!message) return;
      try {
        this.options.onEvent?.(message);
      } catch { /* a message never breaks the connection */ }
    });
    connection.on("close", () => {
      if (!isCurrent()) return;
      this.current = null;
      this.scheduleRetry();
    });
    // Every failure is followed by a close, which is where it is handled.
    connection.on("error", () => {});
    connection.connect();
  }

  private scheduleRetry(): void {
    if (this.retryTimer !== null || this.stopped) return;
    this.resyncDue = true;
    this.failures += 1;
    const make = this.options.fallback;
    if (make && this.poller === null && this.failures >= (this.options.fallbackAfterFailures ?? 3)) {
      const hooks: FallbackHooks = {
        onResync: () => { if (this.poller === made) this.options.onResync?.(); },
        onStatus: (status) => { if (this.poller === made) this.report(status); },
      };
      const made = make(hooks);
      this.poller = made;
      made.start();
    }
    this.report(this.poller ? "polling" : "reconnecting");
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      if (!this.stopped) void this.connect();
    }, backoffDelay(this.failures, this.backoff, this.random));
  }

  private stopFallback(): void {
    const poller = this.poller;
    this.poller = null;
    poller?.stop();
  }

  private report(status: LiveStatus | PollerStatus): void {
    let shown: LiveStatus = status;
    if (this.poller !== null && status !== "stopped" && status !== "connected") shown = "polling";
    if (shown === this.reported) return;
    this.reported = shown;
    this.options.onStatus?.(shown);
  }
}

import type { ApiClient } from "../../../data/api/client";

export type PushState = "unsupported" | "denied" | "prompt" | "not-subscribed" | "subscribed";

export const pushStateTexts: Readonly<Record<PushState, string>> = {
  unsupported: "This browser can't receive push notifications.",
  denied: "Notifications are blocked for this site. Allow them in the browser settings, then try again.",
  prompt: "Get approvals and sync problems on this device even when Pellory is closed.",
  "not-subscribed": "Notifications are allowed but this device is not subscribed yet.",
  subscribed: "This device receives push notifications.",
};

/** The browser facilities push needs; the page's own unless a test hands in others. */
export interface PushEnvironment {
  serviceWorker: Pick<ServiceWorkerContainer, "ready" | "getRegistration"> | undefined;
  hasPushManager: boolean;
  notification: { readonly permission: NotificationPermission; requestPermission(): Promise<NotificationPermission> } | undefined;
  userAgent: string;
}

export function browserPushEnvironment(): PushEnvironment {
  const g = globalThis as unknown as { navigator?: Navigator; PushManager?: unknown; Notification?: typeof Notification };
  return {
    serviceWorker: g.navigator && "serviceWorker" in g.navigator ? g.navigator.serviceWorker : undefined,
    hasPushManager: typeof g.PushManager !== "undefined",
    notification: typeof g.Notification !== "undefined" ? g.Notification : undefined,
    userAgent: g.navigator?.userAgent ?? "",
  };
}

const supported = (env: PushEnvironment) => env.serviceWorker !== undefined && env.hasPushManager && env.notification !== undefined;

export type PushApi = Pick<ApiClient["notifications"], "registerPush" | "unregisterPush">;

export async function pushState(env: PushEnvironment = browserPushEnvironment()): Promise<PushState> {
  if (!supported(env)) return "unsupported";
  if (env.notification!.permission === "denied") return "denied";
  const registration = await env.serviceWorker!.getRegistration();
  if (registration && (await registration.pushManager.getSubscription())) return "subscribed";
  return env.notification!.permission === "granted" ? "not-subscribed" : "prompt";
}

/** The push key in URL-safe Base64 (padding optional) as the bytes the push manager wants. */
export function decodePushKey(key: string): Uint8Array<ArrayBuffer> {
  const base64 = key.replace(/-/g, "+").replace(/_/g, "/");
  const binary = atob(base64 + "=".repeat((4 - (base64.length % 4)) % 4));
  const bytes = new Uint8Array(new ArrayBuffer(binary.length));
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function fetchPushKey(apiBaseUrl: string, fetchFn: typeof fetch): Promise<string> {
  const res = await fetchFn(`${apiBaseUrl}/push/vapid-public-key`, { credentials: "include" });
  if (!res.ok) throw new Error(`The server has no push key (${res.status}).`);
  let body: unknown = null;
  try {
    body = await res.json();
  } catch {
    body = null;
  }
  const key = body !== null && typeof body === "object" ? (body as { publicKey?: unknown }).publicKey : undefined;
  if (typeof key !== "string" || key.trim() === "") throw new Error("The server returned no push key.");
  return key.trim();
}

function readyWithin(env: PushEnvironment, timeoutMs: number): Promise<ServiceWorkerRegistration> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("The offline app is not installed yet. Reload and try again.")), timeoutMs);
    env.serviceWorker!.ready.then(
      (registration) => {
        clearTimeout(timer);
        resolve(registration);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

export interface SubscribeOptions {
  fetch?: typeof fetch;
  timeoutMs?: number;
  env?: PushEnvironment;
}

export async function subscribePush(api: PushApi, apiBaseUrl: string, options: SubscribeOptions = {}): Promise<PushState> {
  const env = options.env ?? browserPushEnvironment();
  if (!supported(env)) return "unsupported";
  const permission = await env.notification!.requestPermission();
  if (permission === "denied") return "denied";
  if (permission !== "granted") return "prompt";
  const [key, registration] = await Promise.all([
    fetchPushKey(apiBaseUrl, options.fetch ?? globalThis.fetch.bind(globalThis)),
    readyWithin(env, options.timeoutMs ?? 10_000),
  ]);
  const subscription =
    (await registration.pushManager.getSubscription()) ??
    (await registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: decodePushKey(key) }));
  const json = subscription.toJSON();
  const p256dh = json.keys?.p256dh;
  const auth = json.keys?.auth;
  if (!json.endpoint || !p256dh || !auth) throw new Error("The browser returned an incomplete subscription.");
  await api.registerPush.mutate({ endpoint: json.endpoint, keys: { p256dh, auth }, userAgent: env.userAgent.slice(0, 512) });
  return "subscribed";
}

export async function unsubscribePush(api: PushApi, env: PushEnvironment = browserPushEnvironment()): Promise<PushState> {
  if (!supported(env)) return "unsupported";
  const registration = await env.serviceWorker!.getRegistration();
  const subscription = registration ? await registration.pushManager.getSubscription() : null;
  if (subscription) {
    await api.unregisterPush.mutate({ endpoint: subscription.endpoint });
    await subscription.unsubscribe();
  }
  return "not-subscribed";
}

import type { ConnectProvider } from "@pellory/contract";
import { isConnectProvider } from "./connectStart";

// The shell confirms a returning connection by the `state` of a connect this window started:
// the service sends it back as the link's nonce. A state is kept ten minutes and used once.
export const connectStatesKey = "pellory.connectStates";
export const connectConfirmedKey = "pellory.connectConfirmed";
export const connectStateMaxAgeMs = 10 * 60_000;

interface StartedConnect {
  state: string;
  provider: ConnectProvider;
  at: number;
}

function read(key: string): unknown {
  try {
    const text = globalThis.sessionStorage?.getItem(key);
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

function write(key: string, value: unknown): void {
  try {
    if (value === null) globalThis.sessionStorage?.removeItem(key);
    else globalThis.sessionStorage?.setItem(key, JSON.stringify(value));
  } catch {
    // Without session storage no return can be confirmed, which fails safe.
  }
}

function fresh(now: number): StartedConnect[] {
  const list = read(connectStatesKey);
  if (!Array.isArray(list)) return [];
  return list.filter(
    (s): s is StartedConnect =>
      s !== null && typeof s === "object" && typeof s.state === "string" && s.state !== "" && isConnectProvider(s.provider) &&
      typeof s.at === "number" && s.at <= now && now - s.at < connectStateMaxAgeMs,
  );
}

export function rememberConnectState(state: string, provider: ConnectProvider, now: number = Date.now()): void {
  write(connectStatesKey, [...fresh(now), { state, provider, at: now }]);
}

/** Takes the started connect whose state equals the nonce; null when none does (or it is too old). */
export function takeConnectState(nonce: string | null, now: number = Date.now()): { provider: ConnectProvider } | null {
  const list = fresh(now);
  const hit = nonce ? list.find((s) => s.state === nonce) : undefined;
  write(connectStatesKey, hit ? list.filter((s) => s !== hit) : list);
  return hit ? { provider: hit.provider } : null;
}

/** Marks that the next success shown for this provider was confirmed by the shell. */
export function markConnectConfirmed(provider: ConnectProvider, now: number = Date.now()): void {
  write(connectConfirmedKey, { provider, at: now });
}

/** Takes the confirmation mark once; true when it names this provider and is recent. */
export function takeConnectConfirmed(provider: string | null, now: number = Date.now()): boolean {
  const mark = read(connectConfirmedKey) as { provider?: unknown; at?: unknown } | null;
  write(connectConfirmedKey, null);
  if (!mark || typeof mark !== "object" || typeof mark.at !== "number") return false;
  if (mark.at > now || now - mark.at >= connectStateMaxAgeMs) return false;
  return provider === null ? isConnectProvider(mark.provider) : mark.provider === provider;
}

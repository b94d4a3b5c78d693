import { isShell } from "../../host/hostKind";
import { readSessionToken } from "../session/token";

export interface RealtimeTokenDeps {
  fetch?: typeof fetch;
  /** Whether this page runs in the desktop shell (its session is the stored bearer token). */
  inShell?: boolean;
  readSessionToken?: () => Promise<string | null>;
}

/** The address of the realtime-token route under an API base, with one slash between them however the base ends. */
export function realtimeTokenUrl(apiBaseUrl: string): string {
  return `${apiBaseUrl.replace(/\/+$/, "")}/realtime/token`;
}

/**
 * A connection token for the live channel, or null: signed out, any failure, or an answer
 * without a text token. The token is only handed back, never logged or kept.
 */
export async function fetchRealtimeToken(apiBaseUrl: string, deps: RealtimeTokenDeps = {}): Promise<string | null> {
  const send = deps.fetch ?? globalThis.fetch.bind(globalThis);
  const shell = deps.inShell ?? isShell();
  try {
    let init: RequestInit;
    if (shell) {
      const session = await (deps.readSessionToken ?? readSessionToken)();
      if (!session) return null;
      init = { credentials: "omit", headers: { authorization: `Bearer ${session}` } };
    } else {
      init = { credentials: "include" };
    }
    const res = await send(realtimeTokenUrl(apiBaseUrl), { ...init, method: "GET", cache: "no-store" });
    if (!res.ok) return null;
    const body = (await res.json()) as { token?: unknown } | null;
    return typeof body?.token === "string" ? body.token : null;
  } catch {
    return null;
  }
}

import type { AppConfig } from "../../../host/config";
import { isShell } from "../../../host/hostKind";
import { readSessionToken } from "../../../data/session/token";

export type ExportState = "queued" | "running" | "ready" | "failed" | "expired";

export interface AccountExport {
  id: string;
  state: ExportState;
  sizeBytes: number | null;
  expiresAt: string | null;
}

export interface DeletionImpact {
  connections: number;
  delegates: number;
  helping: number;
  calendars: number;
  pendingProposals: number;
}

export interface DeletionPreflight {
  email: string;
  reauthRequired: boolean;
  graceDays: number;
  scheduledFor: string;
  impact: DeletionImpact;
}

/** A failure of the account API, carrying what the service said about it. */
export class AccountApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly retryAfter: number | null;

  constructor(status: number, body: unknown) {
    const o = body !== null && typeof body === "object" ? (body as Record<string, unknown>) : {};
    super(typeof o.message === "string" ? o.message : `The request failed (${status}).`);
    this.name = "AccountApiError";
    this.status = status;
    this.code = typeof o.error === "string" ? o.error : "error";
    this.retryAfter = typeof o.retryAfter === "number" && Number.isFinite(o.retryAfter) ? o.retryAfter : null;
  }
}

export const accountKeys = {
  exports: ["account", "exports"] as const,
  deletion: ["account", "deletion"] as const,
};

// Only paths this module builds, so the bearer token never goes anywhere but the account routes.
const accountPath = /^\/(?:exports(?:\/[A-Za-z0-9%._~-]+\/download)?|deletion)$/;

export type AccountConfig = Pick<AppConfig, "apiBaseUrl" | "backend">;

/** A call to the service's account API: JSON in and out, the session's credentials, failures as `AccountApiError`. */
export async function accountFetch(config: AccountConfig, path: string, init: RequestInit = {}): Promise<unknown> {
  if (!accountPath.test(path) || path.includes("..")) throw new Error("Not an account API path.");
  const headers = new Headers(init.headers);
  if (init.body !== undefined && init.body !== null) headers.set("content-type", "application/json");
  const api = config.backend === "api";
  if (api && isShell()) {
    const token = await readSessionToken();
    if (token) headers.set("authorization", `Bearer ${token}`);
  }
  const res = await fetch(`${config.apiBaseUrl}/account${path}`, { ...init, headers, credentials: api ? "include" : "same-origin" });
  let body: unknown = null;
  try {
    body = await res.json();
  } catch {
    body = null;
  }
  if (res.status < 200 || res.status > 299) throw new AccountApiError(res.status, body);
  return body;
}

const post = (body: unknown = {}): RequestInit => ({ method: "POST", body: JSON.stringify(body) });

export async function listExports(config: AccountConfig): Promise<AccountExport[]> {
  return ((await accountFetch(config, "/exports")) as { exports: AccountExport[] }).exports;
}

export async function requestExport(config: AccountConfig): Promise<AccountExport> {
  return ((await accountFetch(config, "/exports", post())) as { export: AccountExport }).export;
}

export async function exportDownloadUrl(config: AccountConfig, id: string): Promise<string> {
  return ((await accountFetch(config, `/exports/${encodeURIComponent(id)}/download`, post())) as { url: string }).url;
}

export async function deletionPreflight(config: AccountConfig): Promise<DeletionPreflight> {
  return (await accountFetch(config, "/deletion")) as DeletionPreflight;
}

export async function deleteAccount(config: AccountConfig, confirmEmail: string): Promise<{ scheduledFor: string }> {
  return (await accountFetch(config, "/deletion", post({ confirmEmail }))) as { scheduledFor: string };
}

/**
 * The download address as it will be opened (parsed and written out again), when it is https or on
 * the API's own origin; else null. It is a bearer link, so it is never logged either.
 */
export function allowedDownloadAddress(url: string, apiBaseUrl: string): string | null {
  let u: URL;
  let base: URL;
  try {
    u = new URL(url);
    base = new URL(apiBaseUrl);
  } catch {
    return null;
  }
  if (u.username !== "" || u.password !== "") return null;
  if (u.protocol === "https:" || (u.protocol === "http:" && u.origin === base.origin)) return u.href;
  return null;
}

import { pkceChallenge, secretToken, sha256Hex } from "../lib/ids";

export const DESKTOP_CODE_MS = 5 * 60_000;
export const CODE_CHALLENGE = /^[A-Za-z0-9_-]{43}$/;
export const CODE_VERIFIER = /^[A-Za-z0-9._~-]{43,128}$/;

export interface PendingCode {
  challenge: string;
  userId: string;
  expiresAt: number;
}

export type ExchangeOutcome =
  | { ok: true; userId: string }
  | { ok: false; reason: "unknown" | "expired" | "verifier" };

/** One-time sign-in codes bound to a PKCE challenge. Codes are kept only as digests. */
export class DesktopCodes {
  /** Kept by the store; only this class changes it. */
  readonly pending = new Map<string, PendingCode>();

  issue(userId: string, challenge: string, nowMs: number): { code: string; expiresAt: number } {
    const code = secretToken(32);
    const expiresAt = nowMs + DESKTOP_CODE_MS;
    this.pending.set(sha256Hex(code), { challenge, userId, expiresAt });
    return { code, expiresAt };
  }

  /** Every attempt uses the code up, so a wrong verifier cannot be retried. */
  exchange(code: string, verifier: string, nowMs: number): ExchangeOutcome {
    const key = sha256Hex(code);
    const entry = this.pending.get(key);
    if (!entry) return { ok: false, reason: "unknown" };
    this.pending.delete(key);
    if (entry.expiresAt <= nowMs) return { ok: false, reason: "expired" };
    if (pkceChallenge(verifier) !== entry.challenge) return { ok: false, reason: "verifier" };
    return { ok: true, userId: entry.userId };
  }

  clear(): void {
    this.pending.clear();
  }
}

import { secretToken, sha256Hex } from "../lib/ids";

export const SESSION_COOKIE = "pellory_session";
const SESSION_MS = 30 * 86_400_000;

export interface Session {
  userId: string;
  createdAt: number;
  expiresAt: number;
}

/** Session tokens, kept only as digests. */
export class Sessions {
  /** Kept by the store; only this class changes it. */
  readonly byDigest = new Map<string, Session>();

  create(userId: string, nowMs: number): { token: string; session: Session } {
    const token = secretToken(32);
    const session = { userId, createdAt: nowMs, expiresAt: nowMs + SESSION_MS };
    this.byDigest.set(sha256Hex(token), session);
    return { token, session };
  }

  get(token: string | null, nowMs: number): Session | null {
    if (!token) return null;
    const s = this.byDigest.get(sha256Hex(token));
    if (!s) return null;
    if (s.expiresAt <= nowMs) {
      this.byDigest.delete(sha256Hex(token));
      return null;
    }
    return s;
  }

  revoke(token: string): boolean {
    return this.byDigest.delete(sha256Hex(token));
  }

  revokeUser(userId: string): void {
    for (const [k, s] of this.byDigest) if (s.userId === userId) this.byDigest.delete(k);
  }

  clear(): void {
    this.byDigest.clear();
  }
}

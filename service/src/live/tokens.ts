import { createHash } from "node:crypto";
import { secretToken } from "../lib/ids";

export const realtimeTokenLifetimeMs = 15 * 60_000;

const digest = (token: string) => createHash("sha256").update(token, "utf8").digest("hex");

/** Connection tokens of the live broker: kept only as digests, each naming its user and when it ends. */
export class RealtimeTokens {
  private readonly byDigest = new Map<string, { userId: string; expiresAt: number }>();

  issue(userId: string, now: number): { token: string; expiresAt: number } {
    for (const [d, t] of this.byDigest) if (t.expiresAt <= now) this.byDigest.delete(d);
    const token = secretToken(32);
    const expiresAt = now + realtimeTokenLifetimeMs;
    this.byDigest.set(digest(token), { userId, expiresAt });
    return { token, expiresAt };
  }

  /** The user a token was issued to, or null when it is unknown or has ended. */
  userOf(token: string, now: number): string | null {
    const entry = this.byDigest.get(digest(token));
    return entry && entry.expiresAt > now ? entry.userId : null;
  }

  clear(): void {
    this.byDigest.clear();
  }
}

import { secretToken, sha256Hex } from "../lib/ids";

export const MAGIC_LINK_MS = 10 * 60_000;

export interface PendingLink {
  email: string;
  callbackURL: string;
  errorCallbackURL: string | null;
  expiresAt: number;
}

export interface SentMail {
  to: string;
  subject: string;
  url: string;
  /** The program's own link, for mail that also opens in the desktop app. */
  desktopUrl?: string;
  at: number;
}

export type Redemption =
  | { ok: true; email: string; callbackURL: string }
  | { ok: false; reason: "invalid" | "expired"; errorCallbackURL: string | null; callbackURL: string | null };

/** E-mailed sign-in links: one use, ten minutes. The "mailbox" is readable only through test control. */
export class MagicLinks {
  // Kept by the store; only this class changes them.
  readonly pending = new Map<string, PendingLink>();
  readonly spent = new Map<string, PendingLink>();
  readonly mailbox: SentMail[] = [];

  issue(email: string, callbackURL: string, errorCallbackURL: string | null, nowMs: number): string {
    const token = secretToken(32);
    this.pending.set(sha256Hex(token), { email, callbackURL, errorCallbackURL, expiresAt: nowMs + MAGIC_LINK_MS });
    return token;
  }

  deliver(mail: SentMail): void {
    this.mailbox.push(mail);
  }

  redeem(token: string, nowMs: number): Redemption {
    const key = sha256Hex(token);
    const entry = this.pending.get(key);
    if (!entry) {
      const used = this.spent.get(key);
      return { ok: false, reason: "invalid", errorCallbackURL: used?.errorCallbackURL ?? null, callbackURL: used?.callbackURL ?? null };
    }
    this.pending.delete(key);
    this.spent.set(key, entry);
    if (entry.expiresAt <= nowMs) return { ok: false, reason: "expired", errorCallbackURL: entry.errorCallbackURL, callbackURL: entry.callbackURL };
    return { ok: true, email: entry.email, callbackURL: entry.callbackURL };
  }

  clear(): void {
    this.pending.clear();
    this.spent.clear();
    this.mailbox.length = 0;
  }
}

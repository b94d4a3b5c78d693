import type { ConnectionStatus } from "@pellory/contract";
import type { BadgeVariant } from "../../../design/ui/Badge";

export const connectionStatusBadges: Readonly<Record<ConnectionStatus, { label: string; variant: BadgeVariant }>> = Object.freeze({
  active: { label: "Syncing", variant: "success" },
  needs_reauth: { label: "Needs reconnecting", variant: "warn" },
  rate_limited: { label: "Slowed by provider", variant: "info" },
  paused: { label: "Paused", variant: "neutral" },
  error: { label: "Sync error", variant: "danger" },
  disconnected: { label: "Disconnected", variant: "neutral" },
});

const connectErrorTexts: Readonly<Record<string, string>> = Object.freeze({
  access_denied: "You cancelled the permission screen, so nothing was connected.",
  consent_required: "Your organisation needs an administrator to approve Pellory before you can connect this account.",
  wrong_account: "That was a different account from the one being reconnected.",
  demo_account: "This is a demo account, so it can’t connect calendars. Create your own Pellory account to connect yours.",
  signin_required: "The browser that finished the connection wasn’t signed in to Pellory. Sign in there and try again.",
});

export const unknownConnectErrorText = "The provider did not finish. Try again.";

/** The text for a connection that came back with an error code. */
export function connectErrorText(code: string): string {
  return Object.hasOwn(connectErrorTexts, code) ? connectErrorTexts[code]! : unknownConnectErrorText;
}

// Halves go toward the future: -1.5 becomes -1, 1.5 becomes 2.
const roundHalfUp = (value: number) => Math.floor(value + 0.5);

/** "never", or the time from now in minutes, hours or days in the locale's own words. */
export function relativeSyncTime(at: string | null, now: number, locale: string): string {
  if (at === null) return "never";
  const time = Date.parse(at);
  if (Number.isNaN(time)) return "never";
  const format = new Intl.RelativeTimeFormat(locale, { numeric: "auto" });
  const minutes = roundHalfUp((time - now) / 60_000);
  if (Math.abs(minutes) < 60) return format.format(minutes, "minute");
  const hours = roundHalfUp(minutes / 60);
  if (Math.abs(hours) < 48) return format.format(hours, "hour");
  return format.format(roundHalfUp(hours / 24), "day");
}

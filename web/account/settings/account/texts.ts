import type { AccountExport, DeletionImpact } from "./api";
import { AccountApiError } from "./api";

/** The count, a space, and the singular wording exactly when the count is 1. */
export function counted(count: number, singular: string, plural: string): string {
  return `${count} ${count === 1 ? singular : plural}`;
}

/** "later", "in an hour" or "in N hours" for the export limit's wait. */
export function exportWait(retryAfter: number | null): string {
  if (retryAfter === null) return "later";
  const hours = Math.ceil(retryAfter / 3600);
  return hours <= 1 ? "in an hour" : `in ${hours} hours`;
}

export function exportFailureText(error: unknown): string {
  if (error instanceof AccountApiError && error.code === "rate_limited") {
    return `You can export your data three times a day. Try again ${exportWait(error.retryAfter)}.`;
  }
  return error instanceof Error && error.message ? error.message : "Try again.";
}

export function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : "Try again.";
}

/** Megabytes from 1,000,000 bytes, kilobytes from 1,000, else bytes; short units, one fractional digit at most. */
export function exportSize(bytes: number, locale: string): string {
  const [value, unit] = bytes >= 1_000_000 ? [bytes / 1_000_000, "megabyte"] : bytes >= 1000 ? [bytes / 1000, "kilobyte"] : [bytes, "byte"];
  return new Intl.NumberFormat(locale, { style: "unit", unit, unitDisplay: "short", maximumFractionDigits: 1 }).format(value);
}

export function exportStatus(e: AccountExport, locale: string, timeZone: string): string {
  switch (e.state) {
    case "queued":
    case "running":
      return "Preparing your export. You’ll get a notification when it’s ready.";
    case "ready": {
      const size = e.sizeBytes !== null ? ` (${exportSize(e.sizeBytes, locale)})` : "";
      const until = e.expiresAt
        ? new Intl.DateTimeFormat(locale, { timeZone, weekday: "short", hour: "numeric", minute: "2-digit" }).format(new Date(e.expiresAt))
        : "tomorrow";
      return `Your export is ready${size}. You can download it until ${until}; then it’s deleted.`;
    }
    case "failed":
      return "Your last export could not be prepared. Try again.";
    case "expired":
      return "Your last export has expired and was deleted. Export again for a fresh copy.";
  }
}

export const inProgress = (e: AccountExport | undefined) => e?.state === "queued" || e?.state === "running";

/** What happens as soon as the deletion is confirmed. */
export function rightAwayLines(impact: DeletionImpact): string[] {
  const lines = ["You’re signed out on every device."];
  if (impact.connections > 0) lines.push(`Syncing with your ${counted(impact.connections, "connected account", "connected accounts")} pauses.`);
  if (impact.delegates > 0) {
    const one = impact.delegates === 1;
    lines.push(`${counted(impact.delegates, "person who helps", "people who help")} with your calendars ${one ? "loses" : "lose"} access for now and ${one ? "is" : "are"} told.`);
  }
  if (impact.helping > 0) lines.push(`You can’t help ${counted(impact.helping, "person", "people")} with their calendars for now; they’re told.`);
  return lines;
}

/** What happens on the deletion date. */
export function onTheDayLines(impact: DeletionImpact): string[] {
  const lines = [
    `Pellory gives up its access to your connected accounts and deletes ${counted(impact.calendars, "calendar", "calendars")}, the events it copied from them, your delegations, your settings and your notifications.`,
  ];
  if (impact.pendingProposals > 0) lines.push(`${counted(impact.pendingProposals, "pending proposal is", "pending proposals are")} cancelled.`);
  lines.push(
    "Nothing is deleted at Google, Microsoft or Zoho: your calendars there stay as they are.",
    "The activity log of changes made through Pellory is kept for up to 12 months, as the privacy policy explains, then deleted.",
  );
  return lines;
}

export function deletionDayTitle(scheduledFor: string, locale: string, timeZone: string): string {
  const when = new Intl.DateTimeFormat(locale, { timeZone, weekday: "long", month: "long", day: "numeric", hour: "numeric", minute: "2-digit" });
  return `On ${when.format(new Date(scheduledFor))}`;
}

/** The typed address confirms when it equals the account's, ignoring case and surrounding spaces. */
export function confirmationMatches(typed: string, email: string): boolean {
  return typed.trim().toLowerCase() === email.trim().toLowerCase() && email.trim() !== "";
}

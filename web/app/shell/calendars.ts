import type { CalendarItem, ConnectionStatus, Provider } from "@pellory/contract";

type WritableFields = Pick<CalendarItem, "access" | "capabilities" | "connectionStatus">;

/** Calendars the principal may add events to right now. */
export function writableCalendars<T extends WritableFields>(calendars: readonly T[]): T[] {
  return calendars.filter((c) => c.access.canCreate && c.capabilities.writable && c.connectionStatus !== "disconnected");
}

/** The calendar a new event goes to: the default one when it syncs, else the first that syncs, else the first. */
export function pickDefaultCalendar<T extends WritableFields & Pick<CalendarItem, "isDefault" | "syncEnabled">>(
  calendars: readonly T[],
): T | null {
  const writable = writableCalendars(calendars);
  return writable.find((c) => c.isDefault && c.syncEnabled) ?? writable.find((c) => c.syncEnabled) ?? writable[0] ?? null;
}

export type StatusTone = "warning" | "danger" | "subtle";

export const connectionStatusMarks: Readonly<Partial<Record<ConnectionStatus, { text: string; tone: StatusTone }>>> = Object.freeze({
  needs_reauth: { text: "Needs reconnecting", tone: "warning" },
  error: { text: "Sync problem", tone: "danger" },
  rate_limited: { text: "Syncing slowly (provider limit)", tone: "subtle" },
  paused: { text: "Sync paused", tone: "subtle" },
  disconnected: { text: "Disconnected", tone: "subtle" },
});

export const providerLongNames: Readonly<Record<Provider, string>> = Object.freeze({
  google: "Google Calendar",
  microsoft: "Microsoft 365 / Outlook",
  zoho: "Zoho Calendar",
  eventkit: "Mac Calendar",
  caldav: "CalDAV",
});

const providerLetters: Readonly<Partial<Record<Provider, string>>> = { google: "G", microsoft: "M", zoho: "Z", caldav: "C" };

/** The mark a provider is shown by: one letter, or "Mac" for the local calendar. */
export function providerMark(provider: Provider | string): string {
  return providerLetters[provider as Provider] ?? "Mac";
}

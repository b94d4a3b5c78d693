import type { ConnectionStatus, Provider } from "@pellory/contract";

export { writableCalendars, pickDefaultCalendar } from "../../calendar/calendars";
export { providerMark } from "../../design/ui/ProviderBadge";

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


import type { DenyReason, Provider } from "@pellory/contract";

export const denyReasonTexts: Readonly<Record<DenyReason, string>> = {
  no_grant: "You don't have access to this calendar.",
  hidden: "This event isn't visible to you.",
  not_own: "You can only change events you created.",
  no_create: "You can't add events to this calendar.",
  no_edit: "You can't edit events on this calendar.",
  no_delete: "You can't delete events on this calendar.",
  no_invite: "You can't invite people from this calendar.",
  expired: "Your delegate access has expired.",
  suspended: "Your delegate access is suspended. Settings → People and access says why.",
  owner_only: "Only the calendar owner can do that.",
};

export const unknownDenyText = "You are not allowed to do that.";
export const eventGoneText = "That event is no longer on the calendar.";
export const notAvailableText = "That's no longer available.";
export const sessionEndedText = "Your session has ended. Sign in again.";
export const offlineText = "You're offline. Changes need a connection.";
export const genericErrorText = "Something went wrong. Try again.";

export const providerNames: Readonly<Record<Provider, string>> = {
  google: "Google",
  microsoft: "Microsoft",
  zoho: "Zoho",
  eventkit: "Mac Calendar",
  caldav: "CalDAV",
};

export const restoreAsCopyLabel = "Restore as a copy";
export const restoredAsCopyLabel = "Restored as a copy";

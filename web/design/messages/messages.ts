import { DenyReason, type Provider, type WriteResult } from "@pellory/contract";
import type { ToastContent } from "../toast/toast";
import { apiErrorFacts } from "./apiError";
import {
  denyReasonTexts,
  eventGoneText,
  genericErrorText,
  notAvailableText,
  offlineText,
  providerNames,
  restoredAsCopyLabel,
  sessionEndedText,
  unknownDenyText,
} from "./texts";

// A 404 means "the event is gone" only when an event procedure answered it;
// anywhere else the thing that vanished may be a calendar, a proposal or a delegation.
function isEventProcedure(path: string | null): boolean {
  return path !== null && (path.startsWith("events.") || path.startsWith("write."));
}

function browserOffline(): boolean {
  return typeof navigator !== "undefined" && navigator.onLine === false;
}

/** The user text for a failed call. */
export function errorMessage(error: unknown): string {
  const facts = apiErrorFacts(error);
  if (facts.isApiError && facts.denyReason !== null) {
    const known = DenyReason.safeParse(facts.denyReason);
    return known.success ? denyReasonTexts[known.data] : unknownDenyText;
  }
  if (facts.httpStatus === 404) return isEventProcedure(facts.path) ? eventGoneText : notAvailableText;
  if (facts.httpStatus === 401) return sessionEndedText;
  if (facts.httpStatus === null && browserOffline()) return offlineText;
  if (facts.isApiError && facts.message.trim() !== "") return facts.message;
  return genericErrorText;
}

/** The parts of a `WriteResult` these texts read, so callers may pass a partial one. */
export type WriteResultSummary =
  | Pick<Extract<WriteResult, { kind: "applied" }>, "kind">
  | Pick<Extract<WriteResult, { kind: "queued" }>, "kind" | "reason">
  | Pick<Extract<WriteResult, { kind: "proposal" }>, "kind">
  | Pick<Extract<WriteResult, { kind: "conflict" }>, "kind">;

export interface WriteResultContext {
  provider?: Provider | null;
  ownerName?: string | null;
}

/** Toast content for what happened to a write. */
export function writeResultToast(result: WriteResultSummary, title: string, context: WriteResultContext = {}): ToastContent {
  switch (result.kind) {
    case "applied":
      return { title };
    case "queued":
      if (result.reason === "agent_offline") {
        return { title: `${title} · waiting for your Mac`, description: "It syncs when the Mac app is online." };
      }
      return {
        title: `${title} · waiting to sync`,
        description: `It reaches ${context.provider ? providerNames[context.provider] : "the calendar"} when the connection is back.`,
      };
    case "proposal":
      return {
        title: `Sent to ${context.ownerName?.trim() || "the owner"} for approval`,
        description: "It shows as tentative until they approve.",
      };
    case "conflict":
      return {
        title: "Changed on the server",
        description: "Nothing was saved. Keep yours or take theirs in the event panel.",
      };
  }
}

export function restoredToast(guestsInvited: boolean): ToastContent {
  return guestsInvited ? { title: restoredAsCopyLabel, description: "Its guests get a new invitation." } : { title: restoredAsCopyLabel };
}

// The toasts of the decisions on proposals, as plain content so they can be checked in tables.
import type { ProposalState } from "@pellory/contract";
import type { ToastContent } from "../../design/toast/toast";

/** Parts as sentences: trimmed, empty ones dropped, each ending in a full stop unless it already ends a sentence. */
export function joinSentences(...parts: (string | null | undefined)[]): string {
  return parts
    .map((p) => (p ?? "").trim())
    .filter((p) => p !== "")
    .map((p) => (/[.!?…]$/.test(p) ? p : `${p}.`))
    .join(" ");
}

export function approvedToast(title: string, state: ProposalState, proposer: string, calendar: string): ToastContent {
  if (state === "apply_failed") {
    return { tone: "danger", title: `Approved “${title}”, but it couldn't be applied`, description: `The event changed after ${proposer} proposed this.` };
  }
  return {
    tone: "success", title: `Approved “${title}”`,
    description: state === "applied" ? `Written to ${calendar}.` : `It reaches ${calendar} when the connection syncs.`,
  };
}

export function declinedToast(title: string, proposer: string, withNote: boolean): ToastContent {
  return { tone: "success", title: `Declined “${title}”`, description: `${proposer} is told${withNote ? ", with your note" : ""}.` };
}

export function withdrewToast(title: string): ToastContent {
  return { tone: "success", title: `Withdrew “${title}”` };
}

export function failedToast(action: "approve" | "decline" | "withdraw", title: string, errorText: string): ToastContent {
  return { tone: "danger", title: `Couldn't ${action} “${title}”`, description: errorText };
}

/** The toast after approving several at once, and the same as one message. */
export function approveAllOutcome(decided: number, failed: number): { toast: ToastContent; message: string } {
  const title = `Approved ${decided} proposal${decided === 1 ? "" : "s"}`;
  const description = failed > 0
    ? `${failed} could not be approved (changed or expired). ${failed === 1 ? "It stays" : "They stay"} in the list.`
    : undefined;
  const toast: ToastContent = description ? { tone: "danger", title, description } : { tone: "success", title };
  return { toast, message: joinSentences(title, description) };
}

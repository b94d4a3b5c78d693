// The sentences of the preview's event card.
import type { EventView, GrantPolicy } from "@pellory/contract";
import { deleteLevel, editLevel, type Level } from "../policy";

function allowed(level: Level, own: boolean): boolean {
  return level === "all" || (level === "own" && own);
}

/**
 * Whether and how the delegate could change the event, judged from the calendar's policy in the
 * preview: simulated views carry no capabilities of their own.
 */
export function changeSentence(view: EventView, policy: GrantPolicy, writable: boolean): string {
  const can = writable && (allowed(editLevel(policy), view.own) || allowed(deleteLevel(policy), view.own));
  if (!can) return " They can't change it.";
  return policy.mode === "propose" ? " They can change it, with your approval." : " They can change it directly.";
}

export function seesSentence(view: EventView, name: string, grant: GrantPolicy | null): string {
  if (view.redaction === "busy") {
    return grant && grant.visibility !== "free_busy"
      ? `Hidden from ${name} by your filters: only the time shows.`
      : `${name} sees only that you are busy.`;
  }
  if (view.redaction === "titles") return `${name} sees the title and time, not the details or guests.`;
  return `${name} sees everything about this event.`;
}

export function cardSentence(view: EventView, name: string, grant: GrantPolicy | null, writable: boolean): string {
  let text = seesSentence(view, name, grant);
  if (view.proposal) text += ` Proposed by ${view.proposal.proposedBy.displayName}.`;
  else if (view.redaction !== "busy" && grant) text += changeSentence(view, grant, writable);
  else if (view.redaction !== "busy") text += " They can't change it.";
  return text;
}

import type { CalendarItem, EventPatch, EventView, RecurrenceScope } from "@pellory/contract";
import { isRecurringEvent } from "../views/gridEvent";
import { requestScope, type ScopeAction } from "./stores";

export const allScopes: readonly RecurrenceScope[] = ["instance", "following", "series"];

export type ScopeCalendar = Pick<CalendarItem, "capabilities">;

/** The scopes an action may use: a change of the repeat rule cannot apply to one occurrence alone. */
export function allowedScopes(action: ScopeAction, patch?: EventPatch): readonly RecurrenceScope[] {
  if (action === "edit" && patch?.rrule !== undefined) return ["following", "series"];
  return allScopes;
}

/**
 * What the choice comes to without asking: a scope when there is nothing to ask (outside a series,
 * or one scope left), else the scopes to offer.
 */
export function scopeChoice(view: EventView, calendar: ScopeCalendar | undefined, allowed: readonly RecurrenceScope[] = allScopes):
  { scope: RecurrenceScope } | { offer: readonly RecurrenceScope[] } {
  if (!isRecurringEvent(view)) return { scope: "series" };
  const supported = calendar?.capabilities.recurrenceScopes;
  const offered = supported && supported.length > 0 ? allowed.filter((s) => supported.includes(s)) : allowed;
  if (offered.length === 0) return { scope: "series" };
  if (offered.length === 1) return { scope: offered[0] as RecurrenceScope };
  return { offer: allScopes.filter((s) => offered.includes(s)) };
}

/** The scope of a change to an event, asking the user when there is a choice; null when they cancel. */
export async function chooseScope(action: ScopeAction, view: EventView, title: string, calendar: ScopeCalendar | undefined,
  allowed: readonly RecurrenceScope[] = allowedScopes(action)): Promise<RecurrenceScope | null> {
  const choice = scopeChoice(view, calendar, allowed);
  if ("scope" in choice) return choice.scope;
  return requestScope(action, title, choice.offer);
}

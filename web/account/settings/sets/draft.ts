import type { CalendarSet } from "@pellory/contract";
import { firstFreeHotkey } from "../../onboarding/choices";

export interface SetDraft {
  id?: string;
  name: string;
  hotkey: number | null;
  calendarIds: string[];
}

export function newSetDraft(sets: readonly CalendarSet[]): SetDraft {
  return { name: "", hotkey: firstFreeHotkey(sets), calendarIds: [] };
}

export function draftOf(set: CalendarSet): SetDraft {
  return { id: set.id, name: set.name, hotkey: set.hotkey, calendarIds: [...set.calendarIds] };
}

/** The set's earlier calendars in their order, newly ticked ones after them. */
export function tickedCalendars(before: readonly string[], ticked: ReadonlySet<string>, tickOrder: readonly string[]): string[] {
  const kept = before.filter((id) => ticked.has(id));
  const added = tickOrder.filter((id) => ticked.has(id) && !before.includes(id));
  return [...kept, ...new Set(added)];
}

import type { EventDraft } from "@pellory/contract";
import type { QuickAddParse } from "./parse";

/** The new-event draft of a parse: dates for an all-day event, instants in the user's zone otherwise. */
export function quickAddEventInput(parse: QuickAddParse, timeZone: string): EventDraft {
  if (parse.allDay) return { title: parse.title, start: { date: parse.start }, end: { date: parse.end } };
  return {
    title: parse.title,
    start: { instant: parse.start, timeZone },
    end: { instant: parse.end, timeZone },
  };
}

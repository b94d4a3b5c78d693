// Small builders shared by the engine's tests.
import { Temporal } from "temporal-polyfill";
import type { LayoutEvent } from "./types";

/** A timed event given by local wall times ("2026-03-17 09:00") in a zone. */
export function timed(id: string, start: string, end: string, zone: string): LayoutEvent {
  const at = (text: string) =>
    Temporal.PlainDateTime.from(text.replace(" ", "T")).toZonedDateTime(zone).toInstant().toString();
  return { id, allDay: false, start: at(start), end: at(end) };
}

export function allDay(id: string, start: string, end: string): LayoutEvent {
  return { id, allDay: true, start, end };
}

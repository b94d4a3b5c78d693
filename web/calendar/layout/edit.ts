import { Temporal } from "temporal-polyfill";
import { fromEpochDay } from "./dates";
import { dayBounds } from "./days";
import { readDateBound } from "./eventTimes";
import { formatInstantMs, parseInstantMs } from "./instants";
import type { DayWindow, EventTimes, LayoutEvent } from "./types";

const MINUTE_MS = 60_000;

type EditEvent = Pick<LayoutEvent, "allDay" | "start" | "end">;

export type SnapMode = "round" | "floor" | "ceil";

/** A value on the step grid; a step that is not a positive number leaves it alone. */
export function snapTo(value: number, step: number, mode: SnapMode = "round"): number {
  if (!(typeof step === "number" && step > 0 && Number.isFinite(step))) return value;
  const q = value / step;
  const n = mode === "floor" ? Math.floor(q) : mode === "ceil" ? Math.ceil(q) : Math.floor(q + 0.5);
  return n * step;
}

export interface Shift {
  days: number;
  minutes: number;
}

/** Whole calendar days in the zone (wall time kept, a gap moves forward), then exact minutes. */
function shiftInstant(instant: string, shift: Shift, zone: string): number {
  const days = Math.trunc(shift.days);
  let ms = parseInstantMs(instant);
  if (days !== 0) {
    ms = Temporal.Instant.fromEpochMilliseconds(ms)
      .toZonedDateTimeISO(zone)
      .add({ days }, { overflow: "constrain" }).epochMilliseconds;
  }
  return ms + shift.minutes * MINUTE_MS;
}

function shiftDate(date: string, days: number): string {
  return fromEpochDay(readDateBound(date) + Math.trunc(days));
}

export function moveBy(event: EditEvent, shift: Shift, zone: string): EventTimes {
  if (event.allDay) {
    return { start: shiftDate(event.start, shift.days), end: shiftDate(event.end, shift.days), allDay: true };
  }
  return {
    start: formatInstantMs(shiftInstant(event.start, shift, zone)),
    end: formatInstantMs(shiftInstant(event.end, shift, zone)),
    allDay: false,
  };
}

export function resizeBy(
  event: EditEvent,
  edge: "start" | "end",
  shift: Shift,
  zone: string,
  minimumMinutes = 15,
): EventTimes {
  if (event.allDay) {
    const start = readDateBound(event.start);
    const end = readDateBound(event.end);
    const days = Math.trunc(shift.days);
    if (edge === "end") return { start: event.start, end: fromEpochDay(Math.max(end + days, start + 1)), allDay: true };
    return { start: fromEpochDay(Math.min(start + days, end - 1)), end: event.end, allDay: true };
  }
  const minMs = minimumMinutes * MINUTE_MS;
  if (edge === "end") {
    const startMs = parseInstantMs(event.start);
    const end = Math.max(shiftInstant(event.end, shift, zone), startMs + minMs);
    return { start: event.start, end: formatInstantMs(end), allDay: false };
  }
  const endMs = parseInstantMs(event.end);
  const start = Math.min(shiftInstant(event.start, shift, zone), endMs - minMs);
  return { start: formatInstantMs(start), end: event.end, allDay: false };
}

function localDate(ms: number, zone: string): Temporal.ZonedDateTime {
  return Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone);
}

/** A timed event over its local dates; an end at local midnight belongs to the day before. */
export function toAllDay(event: EditEvent, zone: string): EventTimes {
  if (event.allDay) return { start: event.start, end: event.end, allDay: true };
  const startMs = parseInstantMs(event.start);
  const endMs = parseInstantMs(event.end);
  const startDate = localDate(startMs, zone).toPlainDate().toString();
  const first = readDateBound(startDate);
  const endZoned = localDate(endMs, zone);
  const endDate = readDateBound(endZoned.toPlainDate().toString());
  const atMidnight = endZoned.startOfDay().epochMilliseconds === endMs;
  const lastDay = atMidnight && endMs > startMs ? endDate - 1 : endDate;
  return { start: startDate, end: fromEpochDay(Math.max(lastDay + 1, first + 1)), allDay: true };
}

export interface TimedPlacement {
  date: string;
  startMinute: number;
  durationMinutes?: number;
}

/** An all-day event turned into a timed one at an elapsed minute of a date. */
export function toTimed(event: EditEvent, at: TimedPlacement, zone: string): EventTimes {
  if (!event.allDay) return { start: event.start, end: event.end, allDay: false };
  const startMs = dayBounds(at.date, zone).startEpochMs + at.startMinute * MINUTE_MS;
  const duration = Math.max(1, at.durationMinutes ?? 60);
  return { start: formatInstantMs(startMs), end: formatInstantMs(startMs + duration * MINUTE_MS), allDay: false };
}

/** A timed range between two elapsed minutes of a date, whichever order they come in. */
export function rangeFromMinutes(date: string, a: number, b: number, zone: string): EventTimes {
  const dayStart = dayBounds(date, zone).startEpochMs;
  return {
    start: formatInstantMs(dayStart + Math.min(a, b) * MINUTE_MS),
    end: formatInstantMs(dayStart + Math.max(a, b) * MINUTE_MS),
    allDay: false,
  };
}

export interface CreateDrag {
  date: string;
  anchorMinute: number;
  currentMinute: number;
  snapMinutes: number;
  window: DayWindow;
  minDurationMinutes?: number;
}

/** The range a drag on empty grid creates, at least one minimum length long within the window. */
export function createRange(drag: CreateDrag, zone: string): EventTimes {
  const { window } = drag;
  const n = Math.max(drag.minDurationMinutes ?? drag.snapMinutes, 1);
  const clamp = (m: number) => Math.min(window.endMinute, Math.max(window.startMinute, m));
  const anchor = clamp(snapTo(drag.anchorMinute, drag.snapMinutes, "floor"));
  const current = clamp(snapTo(drag.currentMinute, drag.snapMinutes, "round"));
  let start = Math.min(anchor, current);
  let end = Math.max(anchor, current);
  if (end - start < n) {
    if (current >= anchor) end = Math.min(window.endMinute, start + n);
    else start = Math.max(window.startMinute, end - n);
    if (end - start < n) {
      start = Math.max(window.startMinute, end - n);
      end = Math.min(window.endMinute, start + n);
    }
  }
  return rangeFromMinutes(drag.date, start, end, zone);
}

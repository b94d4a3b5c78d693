// Where a drag, a click or a key puts an event: the new times, by the layout engine's arithmetic.
import { addDays, daysBetween } from "../layout/dates";
import { dayBounds } from "../layout/days";
import { createRange, moveBy, rangeFromMinutes, resizeBy, snapTo, toAllDay, toTimed } from "../layout/edit";
import type { DayWindow, EventTimes } from "../layout/types";

const MINUTE_MS = 60_000;

export type Times = EventTimes;

export function sameTimes(a: Times, b: Times): boolean {
  if (a.allDay !== b.allDay) return false;
  if (a.allDay) return a.start.slice(0, 10) === b.start.slice(0, 10) && a.end.slice(0, 10) === b.end.slice(0, 10);
  return Date.parse(a.start) === Date.parse(b.start) && Date.parse(a.end) === Date.parse(b.end);
}

function dayStartMs(date: string, zone: string): number {
  return dayBounds(date, zone).startEpochMs;
}

/** An event's local dates as an all-day range: its own for all-day events, the dates it touches for timed ones. */
export function localDays(event: Times, zone: string): { first: string; days: number } {
  const span = toAllDay(event, zone);
  const first = span.start.slice(0, 10);
  return { first, days: Math.max(1, daysBetween(first, span.end.slice(0, 10))) };
}

export interface MoveStart {
  event: Times;
  /** The date of the column the press was in. */
  startDate: string;
  /** Timed events: the time between the event's start and the instant under the press. */
  grabMs: number;
}

export function moveStart(event: Times, startDate: string, pressedInstantMs: number | null): MoveStart {
  const grabMs = event.allDay || pressedInstantMs === null ? 0 : pressedInstantMs - Date.parse(event.start);
  return { event, startDate, grabMs };
}

export interface GridPlace {
  date: string;
  zone: "allday" | "body";
  /** Elapsed minute of the date under the pointer (body zone). */
  minute: number;
}

/** The times a moved event takes at a place of the time grid. */
export function moveTarget(s: MoveStart, at: GridPlace, snapMinutes: number, zone: string): Times {
  const days = daysBetween(s.startDate, at.date);
  if (at.zone === "allday") {
    const base = s.event.allDay ? s.event : toAllDay(s.event, zone);
    return moveBy(base, { days, minutes: 0 }, zone);
  }
  if (s.event.allDay) {
    return toTimed(s.event, { date: at.date, startMinute: snapTo(at.minute, snapMinutes, "floor"), durationMinutes: 60 }, zone);
  }
  const dayStart = dayStartMs(at.date, zone);
  const wanted = dayStart + at.minute * MINUTE_MS - s.grabMs;
  const snapped = dayStart + snapTo((wanted - dayStart) / MINUTE_MS, snapMinutes, "round") * MINUTE_MS;
  return moveBy(s.event, { days: 0, minutes: (snapped - Date.parse(s.event.start)) / MINUTE_MS }, zone);
}

export type Edge = "start" | "end";

/** An all-day chip's pressed edge moved by the days from the pressed column to the one under the pointer. */
export function resizeAllDayTarget(event: Times, edge: Edge, startDate: string, date: string, zone: string): Times {
  return resizeBy(event, edge, { days: daysBetween(startDate, date), minutes: 0 }, zone);
}

/** A block's pressed edge moved to the snapped minute under the pointer, keeping one snap step of length. */
export function resizeTimedTarget(event: Times, edge: Edge, at: { date: string; minute: number }, snapMinutes: number, zone: string): Times {
  const instant = dayStartMs(at.date, zone) + snapTo(at.minute, snapMinutes, "round") * MINUTE_MS;
  const from = Date.parse(edge === "start" ? event.start : event.end);
  return resizeBy(event, edge, { days: 0, minutes: (instant - from) / MINUTE_MS }, zone, Math.max(1, snapMinutes));
}

/** The range a drag over empty body time creates. */
export function createDragTarget(date: string, anchorMinute: number, currentMinute: number, snapMinutes: number, window: DayWindow, zone: string): Times {
  return createRange({ date, anchorMinute, currentMinute, snapMinutes, window }, zone);
}

/** A click on an empty slot: the slot under it for the default length, cut at the window's end; null when nothing is left. */
export function clickCreateTarget(date: string, minute: number, slotMinutes: number, lengthMinutes: number, window: DayWindow, zone: string): Times | null {
  const start = Math.max(window.startMinute, snapTo(minute, slotMinutes, "floor"));
  return timedFrom(date, start, lengthMinutes, window, zone);
}

/** An event of a length from a minute, cut at the window's end; null when that leaves no time. */
export function timedFrom(date: string, startMinute: number, lengthMinutes: number, window: DayWindow, zone: string): Times | null {
  const end = Math.min(window.endMinute, startMinute + lengthMinutes);
  if (end <= startMinute) return null;
  return rangeFromMinutes(date, startMinute, end, zone);
}

/** All days from the earlier to the later date, the end exclusive. */
export function allDaySpan(a: string, b: string): Times {
  const first = a < b ? a : b;
  const last = a < b ? b : a;
  return { start: first, end: addDays(last, 1), allDay: true };
}

export function oneDay(date: string): Times {
  return allDaySpan(date, date);
}

export interface MonthMove {
  event: Times;
  pressedDate: string;
  /** Days from the event's first local day to the pressed cell. */
  grabDays: number;
  lengthDays: number;
}

export function monthMoveStart(event: Times, pressedDate: string, zone: string): MonthMove {
  const { first, days } = localDays(event, zone);
  return { event, pressedDate, grabDays: daysBetween(first, pressedDate), lengthDays: days };
}

/** The highlighted drop cells while a chip is over a date. */
export function monthDropDates(m: MonthMove, overDate: string): string[] {
  const first = addDays(overDate, -m.grabDays);
  return Array.from({ length: m.lengthDays }, (_, i) => addDays(first, i));
}

/** The moved times on release over a date, or null when the event would stay where it is. */
export function monthMoveTarget(m: MonthMove, overDate: string, zone: string): Times | null {
  const days = daysBetween(m.pressedDate, overDate);
  if (days === 0) return null;
  return moveBy(m.event, { days, minutes: 0 }, zone);
}

/** Dates from a to b, in order, both included. */
export function datesBetween(a: string, b: string): string[] {
  const first = a < b ? a : b;
  const n = Math.abs(daysBetween(a, b)) + 1;
  return Array.from({ length: n }, (_, i) => addDays(first, i));
}

// The places the keyboard reaches in a time grid (events, empty slots, the all-day row), and where
// each key goes from one of them; and the month grid's day-to-day moves.
import { addDays, daysBetween, toEpochDay, weekdayOfEpochDay } from "../layout/dates";
import type { DateRange } from "../time/range";
import { toAxisMinute, type TimeAxis } from "../views/axis";
import type { PaneModel } from "../views/timeGridModel";

export type Stop =
  | { kind: "event"; column: number; id: string; key: string; zone: "allday" | "body"; minute: number }
  | { kind: "slot"; column: number; minute: number }
  | { kind: "allday-slot"; column: number };

export interface StopColumn {
  /** All-day chips that start in the column and lie in shown rows. */
  chips: readonly { id: string; key: string; row: number }[];
  /** Timed blocks: drawn top in axis minutes and left fraction. */
  blocks: readonly { id: string; key: string; top: number; left: number }[];
}

export interface AxisSpan {
  start: number;
  end: number;
}

export function inAllDay(stop: Stop): boolean {
  return stop.kind === "allday-slot" || (stop.kind === "event" && stop.zone === "allday");
}

function stopMinute(stop: Stop): number {
  return stop.kind === "allday-slot" || (stop.kind === "event" && stop.zone === "allday") ? -Infinity : stop.minute;
}

/** A column's stops, top to bottom: its all-day chips (or one all-day slot), then per slot step the events drawn from it, or the slot. */
export function columnStops(column: number, input: StopColumn, axis: AxisSpan, slotMinutes: number): Stop[] {
  const stops: Stop[] = [];
  const chips = [...input.chips].sort((a, b) => a.row - b.row);
  if (chips.length === 0) stops.push({ kind: "allday-slot", column });
  for (const c of chips) stops.push({ kind: "event", column, id: c.id, key: c.key, zone: "allday", minute: axis.start });
  const blocks = [...input.blocks].sort((a, b) => a.top - b.top || a.left - b.left);
  let next = 0;
  const step = Math.max(1, slotMinutes);
  for (let m = axis.start; m < axis.end; m += step) {
    const before = next;
    while (next < blocks.length && (blocks[next] as { top: number }).top < m + step) {
      const b = blocks[next] as StopColumn["blocks"][number];
      stops.push({ kind: "event", column, id: b.id, key: b.key, zone: "body", minute: m });
      next++;
    }
    if (next === before) stops.push({ kind: "slot", column, minute: m });
  }
  return stops;
}

/** The stops of every column of a pane, with the all-day rows shown. */
export function paneStops(pane: PaneModel, shownRows: number, slotMinutes: number): Stop[][] {
  return pane.columns.map((col) => {
    const layout = pane.columnLayouts[col.index];
    const chips = pane.allDay.chips
      .filter((c) => c.startColumn === col.index && c.row < shownRows)
      .map((c) => ({ id: c.event.id, key: c.key, row: c.row }));
    const blocks = (layout?.events ?? []).map((p) => ({
      id: p.event.id,
      key: p.key,
      top: toAxisMinute(pane.axis, col.date, (layout?.window.startMinute ?? 0) + p.topMinutes),
      left: p.leftFraction,
    }));
    return columnStops(col.index, { chips, blocks }, pane.axis, slotMinutes);
  });
}

export function sameStop(a: Stop, b: Stop): boolean {
  if (a.kind !== b.kind || a.column !== b.column) return false;
  if (a.kind === "event" && b.kind === "event") return a.key === b.key;
  if (a.kind === "slot" && b.kind === "slot") return a.minute === b.minute;
  return true;
}

/** An axis minute on the slot grid counted from the axis start. */
export function onSlotGrid(minute: number, axis: AxisSpan, slotMinutes: number): number {
  const step = Math.max(1, slotMinutes);
  const m = axis.start + Math.floor((minute - axis.start) / step) * step;
  return Math.min(Math.max(axis.start, m), Math.max(axis.start, axis.end - step));
}

/** Where the cursor starts: 09:00 of today's column (or the first), on the slot grid. */
export function initialCursor(dates: readonly string[], today: string, axis: TimeAxis, slotMinutes: number): Stop {
  const column = Math.max(0, dates.indexOf(today));
  const date = dates[column] ?? today;
  return { kind: "slot", column, minute: onSlotGrid(toAxisMinute(axis, date, 9 * 60), axis, slotMinutes) };
}

export type NavKey = "ArrowUp" | "ArrowDown" | "ArrowLeft" | "ArrowRight" | "Home" | "End" | "PageUp" | "PageDown";

export type NavResult =
  | { stop: Stop }
  | { page: -1 | 1; cursor: Stop }
  | null;

const isBody = (s: Stop) => !inAllDay(s);

function firstBody(stops: readonly Stop[]): Stop | undefined {
  return stops.find(isBody);
}

function lastBody(stops: readonly Stop[]): Stop | undefined {
  for (let i = stops.length - 1; i >= 0; i--) if (isBody(stops[i] as Stop)) return stops[i];
  return undefined;
}

function atMinute(stops: readonly Stop[], minute: number): Stop | undefined {
  return stops.find((s) => isBody(s) && stopMinute(s) === minute);
}

function wrap(stop: Stop | undefined): NavResult {
  return stop ? { stop } : null;
}

/** Where a key goes from the current position; a page result asks for the neighbouring period. */
export function nextStop(columns: readonly (readonly Stop[])[], current: Stop, key: NavKey, ctrl: boolean, axis: AxisSpan, slotMinutes: number): NavResult {
  const stops = columns[current.column] ?? [];
  const index = stops.findIndex((s) => sameStop(s, current));
  const minute = stopMinute(current);
  switch (key) {
    case "ArrowDown":
    case "ArrowUp": {
      if (index >= 0) return wrap(stops[index + (key === "ArrowDown" ? 1 : -1)]);
      // No longer a stop (its event moved away): the first body stop at or after its minute, or the one before that.
      let at = stops.findIndex((s) => isBody(s) && stopMinute(s) >= minute);
      if (at < 0) at = stops.length;
      return wrap(key === "ArrowDown" ? stops[at] : stops[at - 1]);
    }
    case "ArrowLeft":
    case "ArrowRight": {
      const dir = key === "ArrowRight" ? 1 : -1;
      const target = current.column + dir;
      const fromAllDay = inAllDay(current);
      if (target < 0 || target >= columns.length) {
        const column = dir > 0 ? 0 : -1;
        const cursor: Stop = fromAllDay ? { kind: "allday-slot", column } : { kind: "slot", column, minute: onSlotGrid(minute, axis, slotMinutes) };
        return { page: dir as 1 | -1, cursor };
      }
      const next = columns[target] ?? [];
      if (fromAllDay) return wrap(next.find(inAllDay));
      return wrap(atMinute(next, minute) ?? firstBody(next));
    }
    case "Home":
      if (ctrl) return wrap(columns[0]?.[0]);
      return wrap(firstBody(stops));
    case "End": {
      if (ctrl) {
        const last = columns[columns.length - 1] ?? [];
        return wrap(last[last.length - 1]);
      }
      return wrap(lastBody(stops));
    }
    case "PageDown":
    case "PageUp": {
      if (inAllDay(current)) return key === "PageDown" ? wrap(firstBody(stops)) : null;
      const wanted = onSlotGrid(minute + (key === "PageDown" ? 60 : -60), axis, slotMinutes);
      return wrap(atMinute(stops, wanted) ?? (key === "PageDown" ? lastBody(stops) : firstBody(stops)));
    }
  }
}

/** The last-column placeholder of a page result, resolved against the new pane. */
export function resolveColumn(stop: Stop, columnCount: number): Stop {
  if (stop.column >= 0) return { ...stop, column: Math.min(stop.column, columnCount - 1) };
  return { ...stop, column: columnCount - 1 };
}

export type MonthNavKey = "ArrowUp" | "ArrowDown" | "ArrowLeft" | "ArrowRight" | "Home" | "End" | "PageUp" | "PageDown";

/** A month cell key: the date focus goes to, and whether the month must page first. */
export function monthFocusMove(date: string, key: MonthNavKey, weekStartsOn: 0 | 1, shown: DateRange): { date: string; page: -1 | 0 | 1 } {
  let next = date;
  switch (key) {
    case "ArrowLeft": next = addDays(date, -1); break;
    case "ArrowRight": next = addDays(date, 1); break;
    case "ArrowUp": next = addDays(date, -7); break;
    case "ArrowDown": next = addDays(date, 7); break;
    case "Home":
    case "End": {
      const back = (weekdayOfEpochDay(toEpochDay(date)) - weekStartsOn + 7) % 7;
      next = addDays(date, key === "Home" ? -back : 6 - back);
      break;
    }
    case "PageUp": return { date: addDays(date, -28), page: -1 };
    case "PageDown": return { date: addDays(date, 28), page: 1 };
  }
  const offset = daysBetween(shown.start, next);
  return { date: next, page: offset < 0 ? -1 : offset >= shown.days ? 1 : 0 };
}

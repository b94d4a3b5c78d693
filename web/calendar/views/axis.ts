// One vertical time axis shared by every column of a pane, so that the hours of all
// shown days line up even when a daylight-saving change makes one day shorter or longer.
import { dayBounds, hourMarks } from "../layout/days";

export interface AxisSlot {
  hour: number;
  repeated: boolean;
  /** Axis minutes. */
  start: number;
  length: number;
}

export interface AxisSegment {
  elapsedStart: number;
  elapsedEnd: number;
  axisStart: number;
}

export type GapKind = "skipped" | "absent";

export interface AxisGap {
  start: number;
  end: number;
  kind: GapKind;
}

export interface DayMapping {
  segments: AxisSegment[];
  gaps: AxisGap[];
}

export interface TimeAxis {
  slots: AxisSlot[];
  start: number;
  end: number;
  length: number;
  identity: boolean;
  days: ReadonlyMap<string, DayMapping>;
}

export interface AxisWindow {
  startMinute: number;
  endMinute: number;
}

interface DayHours {
  date: string;
  length: number;
  hours: Map<string, { start: number; length: number }>;
}

function slotKey(hour: number, repeated: boolean): string {
  return `${hour}${repeated ? "r" : ""}`;
}

function isPlainDay(date: string, zone: string): boolean {
  if (dayBounds(date, zone).lengthMinutes !== 1440) return false;
  const marks = hourMarks(date, zone);
  return marks.length === 24 && marks.every((m, i) => !m.repeated && m.hour === i && m.minute === i * 60);
}

function identityAxis(dates: readonly string[], windows: readonly AxisWindow[]): TimeAxis {
  const slots: AxisSlot[] = Array.from({ length: 24 }, (_, hour) => ({ hour, repeated: false, start: hour * 60, length: 60 }));
  const days = new Map<string, DayMapping>();
  for (const date of dates) days.set(date, { segments: [{ elapsedStart: 0, elapsedEnd: 1440, axisStart: 0 }], gaps: [] });
  const start = windows.length ? Math.min(...windows.map((w) => w.startMinute)) : 0;
  const end = windows.length ? Math.max(...windows.map((w) => w.endMinute)) : 1440;
  return { slots, start, end, length: end - start, identity: true, days };
}

/** The axis of a pane's dates in a zone; windows (elapsed minutes per date) bound what is shown. */
export function buildTimeAxis(dates: readonly string[], zone: string, windows?: readonly AxisWindow[]): TimeAxis {
  const shownWindows = windows ?? dates.map((d) => ({ startMinute: 0, endMinute: dayBounds(d, zone).lengthMinutes }));
  if (dates.every((d) => isPlainDay(d, zone))) return identityAxis(dates, shownWindows);

  const perDay: DayHours[] = dates.map((date) => {
    const length = dayBounds(date, zone).lengthMinutes;
    const marks = hourMarks(date, zone);
    const hours = new Map<string, { start: number; length: number }>();
    marks.forEach((mark, i) => {
      const start = i === 0 ? 0 : mark.minute;
      const next = i + 1 < marks.length ? (marks[i + 1]?.minute ?? length) : length;
      hours.set(slotKey(mark.hour, mark.repeated), { start, length: Math.max(0, next - start) });
    });
    return { date, length, hours };
  });

  const keys: { hour: number; repeated: boolean }[] = [];
  for (let hour = 0; hour < 24; hour++) {
    for (const repeated of [false, true]) {
      if (perDay.some((d) => d.hours.has(slotKey(hour, repeated)))) keys.push({ hour, repeated });
    }
  }
  const slots: AxisSlot[] = [];
  let at = 0;
  for (const k of keys) {
    const key = slotKey(k.hour, k.repeated);
    const length = Math.max(...perDay.map((d) => d.hours.get(key)?.length ?? 0));
    slots.push({ hour: k.hour, repeated: k.repeated, start: at, length });
    at += length;
  }

  const days = new Map<string, DayMapping>();
  for (const day of perDay) {
    const segments: AxisSegment[] = [];
    const gaps: AxisGap[] = [];
    const addGap = (start: number, end: number, kind: GapKind) => {
      if (end <= start) return;
      const last = gaps[gaps.length - 1];
      if (last && last.kind === kind && last.end === start) last.end = end;
      else gaps.push({ start, end, kind });
    };
    for (const slot of slots) {
      const own = day.hours.get(slotKey(slot.hour, slot.repeated));
      if (!own) {
        addGap(slot.start, slot.start + slot.length, slot.repeated ? "absent" : "skipped");
        continue;
      }
      if (own.length > 0) segments.push({ elapsedStart: own.start, elapsedEnd: own.start + own.length, axisStart: slot.start });
      addGap(slot.start + own.length, slot.start + slot.length, "skipped");
    }
    days.set(day.date, { segments, gaps });
  }

  const axis: TimeAxis = { slots, start: 0, end: at, length: at, identity: false, days };
  let start = Infinity;
  let end = -Infinity;
  dates.forEach((date, i) => {
    const w = shownWindows[i];
    if (!w) return;
    start = Math.min(start, toAxisMinute(axis, date, w.startMinute));
    end = Math.max(end, toAxisMinute(axis, date, w.endMinute));
  });
  if (Number.isFinite(start) && Number.isFinite(end) && end > start) {
    axis.start = start;
    axis.end = end;
    axis.length = end - start;
  }
  return axis;
}

/** Elapsed minutes of a day to axis minutes. */
export function toAxisMinute(axis: TimeAxis, date: string, elapsed: number): number {
  const mapping = axis.days.get(date);
  if (!mapping || mapping.segments.length === 0) return elapsed;
  const segs = mapping.segments;
  const first = segs[0] as AxisSegment;
  if (elapsed < first.elapsedStart) return first.axisStart + (elapsed - first.elapsedStart);
  for (const s of segs) {
    if (elapsed >= s.elapsedStart && elapsed < s.elapsedEnd) return s.axisStart + (elapsed - s.elapsedStart);
  }
  const last = segs[segs.length - 1] as AxisSegment;
  return last.axisStart + (elapsed - last.elapsedStart);
}

/** Axis minutes back to a day's elapsed minutes; inside a gap, the start of the next segment. */
export function fromAxisMinute(axis: TimeAxis, date: string, axisMinute: number): number {
  const mapping = axis.days.get(date);
  if (!mapping || mapping.segments.length === 0) return axisMinute;
  const segs = mapping.segments;
  const first = segs[0] as AxisSegment;
  if (axisMinute < first.axisStart) return first.elapsedStart + (axisMinute - first.axisStart);
  for (let i = 0; i < segs.length; i++) {
    const s = segs[i] as AxisSegment;
    const len = s.elapsedEnd - s.elapsedStart;
    if (axisMinute >= s.axisStart && axisMinute < s.axisStart + len) return s.elapsedStart + (axisMinute - s.axisStart);
    const next = segs[i + 1];
    if (next && axisMinute >= s.axisStart + len && axisMinute < next.axisStart) return next.elapsedStart;
  }
  const last = segs[segs.length - 1] as AxisSegment;
  return last.elapsedStart + (axisMinute - last.axisStart);
}

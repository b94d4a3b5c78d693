import { SpanList, stackAllDay } from "./allDay";
import { layoutDayColumns, SEGMENT_CONTINUES_AFTER, SEGMENT_CONTINUES_BEFORE, type SegmentTable } from "./columns";
import { hourMarks, wallToElapsedMinute } from "./days";
import { TimesReader } from "./eventTimes";
import { DaySpan, dayGrid } from "./grid";
import { normalizeLayoutOptions } from "./options";
import type { DateRange, DayLayout, DayWindow, LayoutEvent, LayoutOptions, WeekLayout } from "./types";

const MINUTE_MS = 60_000;

// Where the first pass of a layout sends each event.
const SKIPPED = 0;
const ALL_DAY = 1;
const LONG_TIMED = 2;
const IN_GRID = 3;

/** The part of a day the grid shows, in elapsed minutes. */
export function visibleWindow(date: string, lengthMinutes: number, zone: string, dayStartMinute: number, dayEndMinute: number): DayWindow {
  const start = wallToElapsedMinute(date, dayStartMinute, zone);
  const end = dayEndMinute >= 1440 ? lengthMinutes : wallToElapsedMinute(date, dayEndMinute, zone);
  if (end <= start) return { startMinute: Math.min(start, lengthMinutes), endMinute: lengthMinutes };
  return { startMinute: start, endMinute: end };
}

/** Timed events in day columns plus the all-day row, for any range of days. */
export function layoutWeek<E extends LayoutEvent>(events: readonly E[], range: DateRange, options: LayoutOptions): WeekLayout<E> {
  const resolved = normalizeLayoutOptions(options);
  const zone = resolved.timeZone;
  const grid = dayGrid(range, zone);
  const n = grid.dates.length;
  const allDayMinMs = resolved.allDayRowMinMinutes * MINUTE_MS;
  const times = new TimesReader();
  const span = new DaySpan();
  const bounds = grid.startsMs;

  // First pass: read every event once, note where it goes and count the segments of each day.
  const count = events.length;
  const kind = new Uint8Array(count);
  const from = new Float64Array(count);
  const to = new Float64Array(count);
  const dayStart = new Int32Array(n + 1);
  let allDayCount = 0;
  for (let e = 0; e < count; e++) {
    if (!times.read(events[e] as E)) continue;
    from[e] = times.from;
    to[e] = times.to;
    if (times.allDay || Math.max(times.to - times.from, 0) >= allDayMinMs) {
      kind[e] = times.allDay ? ALL_DAY : LONG_TIMED;
      allDayCount++;
      continue;
    }
    if (!span.timed(grid, times.from, times.to)) continue;
    kind[e] = IN_GRID;
    const last = Math.min(span.end, n);
    for (let d = Math.max(span.first, 0); d < last; d++) dayStart[d + 1] = (dayStart[d + 1] as number) + 1;
  }
  for (let d = 0; d < n; d++) dayStart[d + 1] = (dayStart[d + 1] as number) + (dayStart[d] as number);

  // Second pass: the all-day row, and each timed event cut into one segment per day it touches.
  const allDayRow = new SpanList(events, allDayCount);
  const total = dayStart[n] as number;
  const table: SegmentTable<E> = {
    events,
    dayStart,
    event: new Int32Array(total),
    start: new Float64Array(total),
    end: new Float64Array(total),
    flags: new Uint8Array(total),
  };
  const fill = dayStart.slice(0, n);
  for (let e = 0; e < count; e++) {
    const k = kind[e] as number;
    if (k === SKIPPED) continue;
    const startMs = from[e] as number;
    if (k !== IN_GRID) {
      allDayRow.add(e, k === ALL_DAY, startMs, to[e] as number, grid, span);
      continue;
    }
    const endMs = Math.max(to[e] as number, startMs);
    span.timed(grid, startMs, endMs);
    const last = Math.min(span.end, n);
    for (let d = Math.max(span.first, 0); d < last; d++) {
      const dayStartMs = bounds[d] as number;
      const dayEndMs = bounds[d + 1] as number;
      const at = fill[d] as number;
      fill[d] = at + 1;
      table.event[at] = e;
      table.start[at] = (Math.max(startMs, dayStartMs) - dayStartMs) / MINUTE_MS;
      table.end[at] = (Math.min(endMs, dayEndMs) - dayStartMs) / MINUTE_MS;
      table.flags[at] =
        (startMs < dayStartMs ? SEGMENT_CONTINUES_BEFORE : 0) | (endMs > dayEndMs ? SEGMENT_CONTINUES_AFTER : 0);
    }
  }

  const days: DayLayout<E>[] = [];
  for (let i = 0; i < n; i++) {
    const date = grid.dates[i] as string;
    const length = grid.lengthsMinutes[i] as number;
    const window = visibleWindow(date, length, zone, resolved.dayStartMinute, resolved.dayEndMinute);
    const columns = layoutDayColumns(table, i, date, window, resolved);
    days.push({
      date,
      dayIndex: i,
      dayLengthMinutes: length,
      window,
      heightPx: ((window.endMinute - window.startMinute) * resolved.hourHeightPx) / 60,
      hourMarks: hourMarks(date, zone),
      events: columns.events,
      hiddenBeforeWindow: columns.hiddenBeforeWindow,
      hiddenAfterWindow: columns.hiddenAfterWindow,
    });
  }

  return { range, options: resolved, days, allDay: stackAllDay(allDayRow, grid) };
}

import { SpanList, stackAllDay } from "./allDay";
import { DaySegments, layoutDayColumns, SEGMENT_CONTINUES_AFTER, SEGMENT_CONTINUES_BEFORE } from "./columns";
import { hourMarks, wallToElapsedMinute } from "./days";
import { TimesReader } from "./eventTimes";
import { DaySpan, dayGrid } from "./grid";
import { normalizeLayoutOptions } from "./options";
import type { DateRange, DayLayout, DayWindow, LayoutEvent, LayoutOptions, WeekLayout } from "./types";

const MINUTE_MS = 60_000;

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
  const perDay: DaySegments<E>[] = [];
  for (let i = 0; i < n; i++) perDay.push(new DaySegments<E>());
  const allDayRow = new SpanList<E>();
  const allDayMinMs = resolved.allDayRowMinMinutes * MINUTE_MS;
  const times = new TimesReader();
  const span = new DaySpan();
  const bounds = grid.startsMs;

  for (const event of events) {
    if (!times.read(event)) continue;
    const startMs = times.from;
    const endMs = Math.max(times.to, startMs);
    if (times.allDay || endMs - startMs >= allDayMinMs) {
      allDayRow.add(event, times, grid, span);
      continue;
    }
    // One segment per day the event touches, in elapsed minutes of that day.
    if (!span.timed(grid, startMs, endMs)) continue;
    const to = Math.min(span.end, n);
    for (let i = Math.max(span.first, 0); i < to; i++) {
      const dayStart = bounds[i] as number;
      const dayEnd = bounds[i + 1] as number;
      (perDay[i] as DaySegments<E>).push(
        event,
        (Math.max(startMs, dayStart) - dayStart) / MINUTE_MS,
        (Math.min(endMs, dayEnd) - dayStart) / MINUTE_MS,
        (startMs < dayStart ? SEGMENT_CONTINUES_BEFORE : 0) | (endMs > dayEnd ? SEGMENT_CONTINUES_AFTER : 0),
      );
    }
  }

  const days: DayLayout<E>[] = [];
  for (let i = 0; i < n; i++) {
    const date = grid.dates[i] as string;
    const length = grid.lengthsMinutes[i] as number;
    const window = visibleWindow(date, length, zone, resolved.dayStartMinute, resolved.dayEndMinute);
    const columns = layoutDayColumns(perDay[i] as DaySegments<E>, i, date, window, resolved);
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

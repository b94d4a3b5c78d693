import { stackAllDay, placeAll } from "./allDay";
import { layoutDayColumns } from "./columns";
import { hourMarks, wallToElapsedMinute } from "./days";
import { readTimesOrSkip, type ReadTimes } from "./eventTimes";
import { dayGrid, splitRead } from "./grid";
import { normalizeLayoutOptions } from "./options";
import type { DateRange, DayLayout, DaySegment, DayWindow, LayoutEvent, LayoutOptions, WeekLayout } from "./types";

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
  const perDay: DaySegment<E>[][] = Array.from({ length: n }, () => []);
  const allDayEntries: { event: E; times: ReadTimes }[] = [];
  const allDayMinMs = resolved.allDayRowMinMinutes * MINUTE_MS;

  for (const event of events) {
    const times = readTimesOrSkip(event);
    if (!times) continue;
    if (times.allDay || Math.max(times.endMs - times.startMs, 0) >= allDayMinMs) {
      allDayEntries.push({ event, times });
      continue;
    }
    splitRead(event, times.startMs, times.endMs, grid, perDay);
  }

  const days: DayLayout<E>[] = [];
  for (let i = 0; i < n; i++) {
    const date = grid.dates[i] as string;
    const length = grid.lengthsMinutes[i] as number;
    const window = visibleWindow(date, length, zone, resolved.dayStartMinute, resolved.dayEndMinute);
    const columns = layoutDayColumns(perDay[i] as DaySegment<E>[], i, window, resolved);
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

  return { range, options: resolved, days, allDay: stackAllDay(placeAll(allDayEntries, grid), grid) };
}

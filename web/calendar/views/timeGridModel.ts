// The model of one time-grid pane: its columns, their timed layouts, the all-day row
// and the shared time axis, with a cache that keeps unchanged panes between renders.
import { layoutWeek } from "../layout/week";
import { layoutOptionsKey, normalizeLayoutOptions } from "../layout/options";
import { datesOf } from "../layout/ranges";
import { addDays } from "../layout/dates";
import { dayBounds } from "../layout/days";
import type { DateRange, DayLayout, LayoutOptions } from "../layout/types";
import { buildTimeAxis, type TimeAxis } from "./axis";
import { detailFingerprint, eventsFingerprint } from "./fingerprint";
import type { GridEvent } from "./gridEvent";
import type { Lane } from "./gridEdits";
import { buildLanePane } from "./lanes/laneModel";

export interface GridColumn {
  index: number;
  date: string;
  dayIndex: number;
  key: string;
  /** The lanes view's lane of the column. */
  lane?: Lane;
}

export interface AllDayChip {
  event: GridEvent;
  row: number;
  startColumn: number;
  spanColumns: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
  key: string;
}

export interface PaneModel {
  range: DateRange;
  columns: GridColumn[];
  columnLayouts: DayLayout<GridEvent>[];
  allDay: { chips: AllDayChip[]; rowCount: number };
  axis: TimeAxis;
}

/**
 * The events that touch a pane's local days. Exact bounds rather than a margin: an event of the
 * week beyond a neighbour must not change the neighbour's content key when that week loads,
 * or every press would lay out and draw the arriving current pane again.
 */
export function eventsNear(events: readonly GridEvent[], range: DateRange, timeZone: string): GridEvent[] {
  const dates = datesOf(range);
  const firstDate = dates[0] ?? range.start;
  const afterDate = addDays(firstDate, dates.length);
  const from = dayBounds(firstDate, timeZone).startEpochMs;
  const to = dayBounds(dates[dates.length - 1] ?? firstDate, timeZone).endEpochMs;
  return events.filter((e) => {
    if (e.allDay) return e.start < afterDate && (e.end > firstDate || e.start >= firstDate);
    const s = Date.parse(e.start);
    // Zero-length events count where they start.
    return s < to && Math.max(s, Date.parse(e.end)) >= from;
  });
}

export function buildPane(events: readonly GridEvent[], range: DateRange, options: LayoutOptions): PaneModel {
  const layout = layoutWeek(events, range, options);
  const dates = datesOf(range);
  const columns: GridColumn[] = dates.map((date, index) => ({ index, date, dayIndex: index, key: date }));
  for (const column of columns) {
    if (!layout.days[column.index]) throw new Error(`no layout for ${column.date}`);
  }
  const chips: AllDayChip[] = layout.allDay.placements.map((p) => ({
    event: p.event,
    row: p.row,
    startColumn: p.startDayIndex,
    spanColumns: p.spanDays,
    continuesBefore: p.continuesBefore,
    continuesAfter: p.continuesAfter,
    key: p.key,
  }));
  const axis = buildTimeAxis(dates, options.timeZone, layout.days.map((d) => d.window));
  return { range, columns, columnLayouts: layout.days, allDay: { chips, rowCount: layout.allDay.rowCount }, axis };
}

/**
 * Keeps pane models by identity (range and zone) with a content key (fingerprints and
 * layout options); entries not used by a render are dropped after it.
 */
export class PaneCache {
  private entries = new Map<string, { content: string; model: PaneModel }>();
  private used = new Set<string>();

  pane(events: readonly GridEvent[], range: DateRange, options: LayoutOptions, lanes?: readonly Lane[]): PaneModel {
    const identity = `${options.timeZone}|${range.start}|${range.days}`;
    const near = eventsNear(events, range, options.timeZone);
    const laneKey = lanes ? JSON.stringify(lanes) : "";
    const content = `${eventsFingerprint(near)}|${detailFingerprint(near)}|${layoutOptionsKey(normalizeLayoutOptions(options))}|${laneKey}`;
    this.used.add(identity);
    const hit = this.entries.get(identity);
    if (hit && hit.content === content) return hit.model;
    const model = lanes ? buildLanePane(near, range, options, lanes) : buildPane(near, range, options);
    this.entries.set(identity, { content, model });
    return model;
  }

  /** Drops the entries the last render did not use. */
  sweep(): void {
    for (const key of [...this.entries.keys()]) if (!this.used.has(key)) this.entries.delete(key);
    this.used.clear();
  }

  get size(): number {
    return this.entries.size;
  }
}

/** The all-day rows shown: all when at most 4, else 3 and a "+{count} more" line (unless expanded). */
export function allDayRowsShown(rowCount: number, expanded: boolean): { shown: number; collapsed: boolean } {
  if (rowCount <= 4 || expanded) return { shown: rowCount, collapsed: false };
  return { shown: 3, collapsed: true };
}

/**
 * The all-day row's height. When collapsed the "+{count} more" line counts as a row, so
 * the button sits inside the row instead of spilling over the grid below.
 */
export function allDayRowHeight(rowCount: number, expanded: boolean): number {
  const { shown, collapsed } = allDayRowsShown(rowCount, expanded);
  const rows = collapsed ? shown + 1 : shown;
  return Math.max(1, rows) * 26 + 6;
}

/** Per column, how many chips lie in hidden rows of a collapsed all-day row. */
export function hiddenAllDayCounts(chips: readonly AllDayChip[], columns: number, shownRows: number): number[] {
  const counts = new Array<number>(columns).fill(0);
  for (const chip of chips) {
    if (chip.row < shownRows) continue;
    for (let c = chip.startColumn; c < chip.startColumn + chip.spanColumns && c < columns; c++) counts[c] = (counts[c] as number) + 1;
  }
  return counts;
}

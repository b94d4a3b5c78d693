import { indexOrder } from "./allDay";
import { FirstFit } from "./firstFit";
import type { DayWindow, LayoutEvent, PositionedEvent, ResolvedLayoutOptions } from "./types";

export const SEGMENT_CONTINUES_BEFORE = 1;
export const SEGMENT_CONTINUES_AFTER = 2;

/**
 * @internal the timed segments of a range, grouped by day (day d holds
 * entries dayStart[d] … dayStart[d + 1] − 1), in typed arrays: a busy week
 * holds thousands per day, and numbers the collector never traces cost far
 * less than an object per segment living until the layout is done.
 */
export interface SegmentTable<E extends LayoutEvent> {
  readonly events: readonly E[];
  readonly dayStart: Int32Array;
  /** Index of the segment's event in `events`. */
  readonly event: Int32Array;
  /** Elapsed minutes from the day's start. */
  readonly start: Float64Array;
  readonly end: Float64Array;
  /** SEGMENT_CONTINUES_BEFORE | SEGMENT_CONTINUES_AFTER. */
  readonly flags: Uint8Array;
}

export interface ColumnResult<E extends LayoutEvent> {
  events: PositionedEvent<E>[];
  hiddenBeforeWindow: number;
  hiddenAfterWindow: number;
}

// Per-cluster lists of each column's tops and bottoms, laid end to end
// (column c holds entries columnStart[c] … columnStart[c + 1] − 1). Shared by
// every call and grown when a cluster needs more; they hold numbers only.
let columnStart = new Int32Array(64);
let columnFill = new Int32Array(64);
let columnTops = new Float64Array(256);
let columnBottoms = new Float64Array(256);

function reserveColumns(columns: number, items: number): void {
  if (columnStart.length < columns + 1) {
    const size = Math.max(columns + 1, columnStart.length * 2);
    columnStart = new Int32Array(size);
    columnFill = new Int32Array(size);
  }
  if (columnTops.length < items) {
    const size = Math.max(items, columnTops.length * 2);
    columnTops = new Float64Array(size);
    columnBottoms = new Float64Array(size);
  }
}

/** Whether any entry of one column (tops and bottoms both ascending) overlaps [top, bottom). */
function columnOverlaps(from: number, to: number, top: number, bottom: number): boolean {
  // First entry whose bottom lies after our top; it is the only candidate that can start before our bottom.
  let lo = from;
  let hi = to;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if ((columnBottoms[mid] as number) > top) hi = mid;
    else lo = mid + 1;
  }
  return lo < to && (columnTops[lo] as number) < bottom;
}

const fit = new FirstFit();

/**
 * Plain string order of the keys `a@date` and `b@date` of one day, read from
 * the ids: comparing the built keys would first copy each into a flat string.
 */
export function compareDayKeys(a: string, b: string, date: string): number {
  if (a === b) return 0;
  const aShorter = a.length < b.length;
  const short = aShorter ? a : b;
  const long = aShorter ? b : a;
  // Unless one id starts with the other, the keys differ where the ids do.
  if (!long.startsWith(short)) return a < b ? -1 : 1;
  // The shorter key goes on with "@" and the date where the longer id goes on with its own characters.
  const shortRest = `@${date}`;
  const longRest = `${long.slice(short.length)}@${date}`;
  const shortFirst = shortRest < longRest;
  return shortFirst === aShorter ? -1 : 1;
}

/** Places one day's segments into columns (or a cascade) within the visible window. */
export function layoutDayColumns<E extends LayoutEvent>(
  table: SegmentTable<E>,
  dayIndex: number,
  date: string,
  window: DayWindow,
  options: ResolvedLayoutOptions,
): ColumnResult<E> {
  const { minPillMinutes, hourHeightPx } = options;
  const { events: input, event: segEvent, start: starts, end: ends, flags } = table;
  const from = table.dayStart[dayIndex] as number;
  const to = table.dayStart[dayIndex + 1] as number;
  let hiddenBeforeWindow = 0;
  let hiddenAfterWindow = 0;

  // Drawn items, by item number: the segment each comes from, its drawn interval and event id.
  const itemSegment = new Int32Array(to - from);
  const tops = new Float64Array(to - from);
  const bottoms = new Float64Array(to - from);
  const ids: string[] = [];
  for (let k = from; k < to; k++) {
    const s = starts[k] as number;
    const e = Math.max(ends[k] as number, s);
    if (s >= window.endMinute) {
      hiddenAfterWindow++;
      continue;
    }
    if (e <= window.startMinute && !(s === e && s === window.startMinute)) {
      hiddenBeforeWindow++;
      continue;
    }
    let top = Math.max(s, window.startMinute);
    const bottom = Math.min(Math.max(e, s + minPillMinutes), window.endMinute);
    // A short event at the foot of the window keeps its height by growing upwards.
    if (bottom - top < minPillMinutes && e <= window.endMinute) top = Math.max(window.startMinute, bottom - minPillMinutes);
    const item = ids.length;
    itemSegment[item] = k;
    tops[item] = top;
    bottoms[item] = bottom;
    ids.push((input[segEvent[k] as number] as E).id);
  }

  const count = ids.length;
  const order = indexOrder(count);
  order.sort((a, b) => {
    const ta = tops[a] as number;
    const tb = tops[b] as number;
    if (ta !== tb) return ta - tb;
    const ba = bottoms[a] as number;
    const bb = bottoms[b] as number;
    if (ba !== bb) return bb - ba;
    return compareDayKeys(ids[a] as string, ids[b] as string, date);
  });

  // Column of each item, by position in the sorted order.
  const columns = new Int32Array(count);
  const events: PositionedEvent<E>[] = [];
  let clusterIndex = -1;
  let i = 0;
  while (i < count) {
    // One cluster: items chained by overlap; touching items start a new one.
    clusterIndex++;
    const first = i;
    let maxBottom = -Infinity;
    fit.reset();
    while (i < count) {
      const item = order[i] as number;
      const top = tops[item] as number;
      if (i > first && top >= maxBottom) break;
      const bottom = bottoms[item] as number;
      if (bottom > maxBottom) maxBottom = bottom;
      columns[i] = fit.place(top, bottom);
      i++;
    }
    const columnCount = fit.laneCount;
    const cascade =
      options.overlap === "cascade" &&
      columnCount >= 2 &&
      columnCount <= options.cascadeMaxColumns &&
      // Every block of the cascade must keep a positive width; otherwise columns.
      (columnCount - 1) * options.cascadeStep < 1;

    if (!cascade && columnCount >= 2) {
      // Counting sort of the cluster by column; within a column the sorted order keeps tops and bottoms ascending.
      reserveColumns(columnCount, i - first);
      columnStart.fill(0, 0, columnCount + 1);
      for (let p = first; p < i; p++) {
        const next = (columns[p] as number) + 1;
        columnStart[next] = (columnStart[next] as number) + 1;
      }
      for (let c = 0; c < columnCount; c++) {
        columnStart[c + 1] = (columnStart[c + 1] as number) + (columnStart[c] as number);
        columnFill[c] = columnStart[c] as number;
      }
      for (let p = first; p < i; p++) {
        const item = order[p] as number;
        const c = columns[p] as number;
        const at = columnFill[c] as number;
        columnTops[at] = tops[item] as number;
        columnBottoms[at] = bottoms[item] as number;
        columnFill[c] = at + 1;
      }
    }

    for (let p = first; p < i; p++) {
      const item = order[p] as number;
      const column = columns[p] as number;
      const top = tops[item] as number;
      const bottom = bottoms[item] as number;
      let leftFraction: number;
      let widthFraction: number;
      let cascadeOffset = 0;
      if (cascade) {
        cascadeOffset = column * options.cascadeStep;
        leftFraction = cascadeOffset;
        widthFraction = 1 - cascadeOffset;
      } else {
        let span = 1;
        for (let c = column + 1; c < columnCount; c++) {
          if (columnOverlaps(columnStart[c] as number, columnStart[c + 1] as number, top, bottom)) break;
          span++;
        }
        leftFraction = column / columnCount;
        widthFraction = span / columnCount;
      }
      const k = itemSegment[item] as number;
      const startMinute = starts[k] as number;
      const endMinute = ends[k] as number;
      const f = flags[k] as number;
      const topMinutes = top - window.startMinute;
      const heightMinutes = bottom - top;
      events.push({
        key: `${ids[item] as string}@${date}`,
        event: input[segEvent[k] as number] as E,
        dayIndex,
        date,
        startMinute,
        endMinute,
        topMinutes,
        heightMinutes,
        topPx: (topMinutes * hourHeightPx) / 60,
        heightPx: (heightMinutes * hourHeightPx) / 60,
        clusterIndex,
        column,
        columnCount,
        leftFraction,
        widthFraction,
        cascadeOffset,
        clippedTop: startMinute < window.startMinute,
        clippedBottom: Math.max(endMinute, startMinute) > window.endMinute,
        continuesBefore: (f & SEGMENT_CONTINUES_BEFORE) !== 0,
        continuesAfter: (f & SEGMENT_CONTINUES_AFTER) !== 0,
      });
    }
  }
  return { events, hiddenBeforeWindow, hiddenAfterWindow };
}

import { FirstFit } from "./firstFit";
import type { DaySegment, DayWindow, LayoutEvent, PositionedEvent, ResolvedLayoutOptions } from "./types";

interface Item<E extends LayoutEvent> {
  segment: DaySegment<E>;
  key: string;
  top: number;
  bottom: number;
  cluster: number;
  column: number;
}

export interface ColumnResult<E extends LayoutEvent> {
  events: PositionedEvent<E>[];
  hiddenBeforeWindow: number;
  hiddenAfterWindow: number;
}

function compareItems<E extends LayoutEvent>(a: Item<E>, b: Item<E>): number {
  if (a.top !== b.top) return a.top - b.top;
  if (a.bottom !== b.bottom) return b.bottom - a.bottom;
  return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
}

/** Whether any item of a column (tops and bottoms both ascending) overlaps [top, bottom). */
function columnOverlaps(tops: number[], bottoms: number[], top: number, bottom: number): boolean {
  // First item whose bottom lies after our top; it is the only candidate that can start before our bottom.
  let lo = 0;
  let hi = bottoms.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if ((bottoms[mid] as number) > top) hi = mid;
    else lo = mid + 1;
  }
  return lo < tops.length && (tops[lo] as number) < bottom;
}

/** Places one day's segments into columns (or a cascade) within the visible window. */
export function layoutDayColumns<E extends LayoutEvent>(
  segments: DaySegment<E>[],
  dayIndex: number,
  window: DayWindow,
  options: ResolvedLayoutOptions,
): ColumnResult<E> {
  const { minPillMinutes, hourHeightPx } = options;
  let hiddenBeforeWindow = 0;
  let hiddenAfterWindow = 0;
  const items: Item<E>[] = [];
  for (const segment of segments) {
    const s = segment.startMinute;
    const e = Math.max(segment.endMinute, s);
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
    items.push({ segment, key: `${segment.event.id}@${segment.date}`, top, bottom, cluster: 0, column: 0 });
  }
  items.sort(compareItems);

  const events: PositionedEvent<E>[] = [];
  let clusterIndex = -1;
  let i = 0;
  while (i < items.length) {
    // One cluster: items chained by overlap; touching items start a new one.
    clusterIndex++;
    const first = i;
    let maxBottom = -Infinity;
    const fit = new FirstFit();
    while (i < items.length) {
      const item = items[i] as Item<E>;
      if (i > first && item.top >= maxBottom) break;
      maxBottom = Math.max(maxBottom, item.bottom);
      item.cluster = clusterIndex;
      item.column = fit.place(item.top, item.bottom);
      i++;
    }
    const columnCount = fit.laneCount;
    const cascade =
      options.overlap === "cascade" &&
      columnCount >= 2 &&
      columnCount <= options.cascadeMaxColumns &&
      // Every block of the cascade must keep a positive width; otherwise columns.
      (columnCount - 1) * options.cascadeStep < 1;

    let tops: number[][] = [];
    let bottoms: number[][] = [];
    if (!cascade && columnCount >= 2) {
      tops = Array.from({ length: columnCount }, () => []);
      bottoms = Array.from({ length: columnCount }, () => []);
      for (let j = first; j < i; j++) {
        const item = items[j] as Item<E>;
        (tops[item.column] as number[]).push(item.top);
        (bottoms[item.column] as number[]).push(item.bottom);
      }
    }

    for (let j = first; j < i; j++) {
      const item = items[j] as Item<E>;
      let leftFraction: number;
      let widthFraction: number;
      let cascadeOffset = 0;
      if (cascade) {
        cascadeOffset = item.column * options.cascadeStep;
        leftFraction = cascadeOffset;
        widthFraction = 1 - cascadeOffset;
      } else {
        let span = 1;
        for (let c = item.column + 1; c < columnCount; c++) {
          if (columnOverlaps(tops[c] as number[], bottoms[c] as number[], item.top, item.bottom)) break;
          span++;
        }
        leftFraction = item.column / columnCount;
        widthFraction = span / columnCount;
      }
      const topMinutes = item.top - window.startMinute;
      const heightMinutes = item.bottom - item.top;
      const seg = item.segment;
      events.push({
        key: item.key,
        event: seg.event,
        dayIndex,
        date: seg.date,
        startMinute: seg.startMinute,
        endMinute: seg.endMinute,
        topMinutes,
        heightMinutes,
        topPx: (topMinutes * hourHeightPx) / 60,
        heightPx: (heightMinutes * hourHeightPx) / 60,
        clusterIndex,
        column: item.column,
        columnCount,
        leftFraction,
        widthFraction,
        cascadeOffset,
        clippedTop: seg.startMinute < window.startMinute,
        clippedBottom: Math.max(seg.endMinute, seg.startMinute) > window.endMinute,
        continuesBefore: seg.continuesBefore,
        continuesAfter: seg.continuesAfter,
      });
    }
  }
  return { events, hiddenBeforeWindow, hiddenAfterWindow };
}

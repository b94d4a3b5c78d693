// Where things are on screen when a drag starts, measured once, and the pointer read against it.
import { fromAxisMinute, type TimeAxis } from "../views/axis";
import type { Band, Point } from "./gesture";
import type { Edge } from "./targets";

export interface ColumnEdges {
  left: number;
  right: number;
}

export interface TimeGridGeometry {
  columns: ColumnEdges[];
  allDayTop: number;
  allDayBottom: number;
  bodyTop: number;
  scrollTop: number;
  hourHeight: number;
  band: Band;
}

export type Zone = "allday" | "body";

/** The column under x: the first whose right edge lies to the right of x, else the last one. */
export function columnAt(columns: readonly ColumnEdges[], x: number): number {
  const i = columns.findIndex((c) => c.right > x);
  return i >= 0 ? i : Math.max(0, columns.length - 1);
}

/** The header above the all-day row counts as the all-day zone. */
export function zoneAt(g: Pick<TimeGridGeometry, "allDayBottom">, y: number): Zone {
  return y < g.allDayBottom ? "allday" : "body";
}

/** The axis minute under y; scrolling since the snapshot moves the body under a still pointer. */
export function axisMinuteAt(g: Pick<TimeGridGeometry, "bodyTop" | "scrollTop" | "hourHeight">, axisStart: number, y: number, scrollTop: number): number {
  const top = g.bodyTop - (scrollTop - g.scrollTop);
  return axisStart + ((y - top) / g.hourHeight) * 60;
}

export interface GridPoint {
  column: number;
  zone: Zone;
  axisMinute: number;
}

export function readPointer(g: TimeGridGeometry, axisStart: number, p: Point, scrollTop: number): GridPoint {
  return { column: columnAt(g.columns, p.x), zone: zoneAt(g, p.y), axisMinute: axisMinuteAt(g, axisStart, p.y, scrollTop) };
}

/** The elapsed minute of a column's date under an axis minute. */
export function elapsedMinuteAt(axis: TimeAxis, date: string, axisMinute: number): number {
  return fromAxisMinute(axis, date, axisMinute);
}

/** A positive pixel length ("64px"), else null. */
export function positivePx(value: string | null | undefined): number | null {
  if (!value) return null;
  const m = /^\s*(\d+(?:\.\d+)?)px\s*$/.exec(value);
  if (!m) return null;
  const n = Number(m[1]);
  return n > 0 && Number.isFinite(n) ? n : null;
}

/** The band auto-scroll works in: from the lower of the scroller's top and the all-day row's bottom down to the scroller's bottom. */
export function autoScrollBand(scrollRect: { top: number; bottom: number }, allDayBottom: number): Band {
  return { top: Math.max(scrollRect.top, allDayBottom), bottom: scrollRect.bottom };
}

/**
 * The resize handle under a press on an item's wrapper: `edges` is its `data-resize` ("start end",
 * "start" or "end"), `size` the handles' depth. A block's handles lie along its top and bottom, a
 * chip's along its sides; where the two meet on a short piece the end's lies on top.
 */
export function handleAt(
  edges: string | null, rect: CellRect, p: Point, placement: "block" | "chip", size: number,
): Edge | undefined {
  if (!edges) return undefined;
  const has = new Set(edges.split(" "));
  const [fromStart, toEnd] = placement === "chip" ? [p.x - rect.left, rect.right - p.x] : [p.y - rect.top, rect.bottom - p.y];
  if (has.has("end") && toEnd >= 0 && toEnd <= size) return "end";
  if (has.has("start") && fromStart >= 0 && fromStart <= size) return "start";
  return undefined;
}

/** Measures the current pane of a time grid. */
export function measureTimeGrid(pane: HTMLElement, scroller: HTMLElement, surfaceHourHeight: number): TimeGridGeometry {
  const body = pane.querySelector<HTMLElement>(".pane-body");
  const allDay = pane.querySelector<HTMLElement>('[data-testid="all-day-row"]');
  const columns = [...pane.querySelectorAll<HTMLElement>(".pane-body > [data-column]")].map((el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, right: r.right };
  });
  const bodyRect = body?.getBoundingClientRect();
  const allDayRect = allDay?.getBoundingClientRect();
  const scrollRect = scroller.getBoundingClientRect();
  const own = body ? positivePx(getComputedStyle(body).getPropertyValue("--hour-height")) : null;
  const allDayTop = allDayRect?.top ?? scrollRect.top;
  const allDayBottom = allDayRect?.bottom ?? scrollRect.top;
  return {
    columns,
    allDayTop,
    allDayBottom,
    bodyTop: bodyRect?.top ?? allDayBottom,
    scrollTop: scroller.scrollTop,
    hourHeight: own ?? surfaceHourHeight,
    band: autoScrollBand(scrollRect, allDayBottom),
  };
}

export interface CellRect {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The month cell nearest the pointer: horizontal plus vertical gap to its rectangle, the first on a tie. */
export function nearestCell(cells: readonly CellRect[], p: Point): number {
  let best = -1;
  let bestDistance = Infinity;
  cells.forEach((c, i) => {
    const dx = Math.max(0, c.left - p.x, p.x - c.right);
    const dy = Math.max(0, c.top - p.y, p.y - c.bottom);
    const d = dx + dy;
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  });
  return best;
}

// Overlap placement alone, the engine beside two open-source calendar
// libraries, fed the same day segments as plain minutes, so no side's date
// handling is timed. Each result is checked before it is timed: every segment
// placed exactly once, and how many pairs of segments overlap in one column.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { layoutDayColumns, type SegmentTable } from "../columns";
import type { LayoutEvent, WeekLayout } from "../index";

/** One day's timed segments, in elapsed minutes from the day's start. */
export interface DaySegments {
  start: Float64Array;
  end: Float64Array;
}

/** The segments the engine cut a week into: every side places exactly these. */
export function segmentsOf(week: WeekLayout): DaySegments[] {
  return week.days.map((day) => ({
    start: Float64Array.from(day.events, (e) => e.startMinute),
    end: Float64Array.from(day.events, (e) => e.endMinute),
  }));
}

/** Where one segment went: its index in the day, and its column's left edge. */
export interface Placed {
  index: number;
  left: number;
}

export interface Placer {
  name: string;
  /** Places one day in the placer's own terms: this is what is timed. */
  day(segments: DaySegments): unknown;
  /** That result read back, a record per segment placed, in any order. */
  read(result: unknown): Placed[];
}

/**
 * The engine's own column placement alone, over the segments of one week
 * layout (`days`, from `segmentsOf` of it): the segment table is built once,
 * outside what is timed.
 */
export function enginePlacer(week: WeekLayout, days: DaySegments[]): Placer {
  const total = days.reduce((n, d) => n + d.start.length, 0);
  const events: LayoutEvent[] = [];
  const table: SegmentTable<LayoutEvent> = {
    events,
    dayStart: new Int32Array(days.length + 1),
    event: new Int32Array(total),
    start: new Float64Array(total),
    end: new Float64Array(total),
    flags: new Uint8Array(total),
  };
  let at = 0;
  days.forEach((d, i) => {
    for (let k = 0; k < d.start.length; k++, at++) {
      events.push({ id: `s${at}`, allDay: false, start: "", end: "" });
      table.event[at] = at;
      table.start[at] = d.start[k] as number;
      table.end[at] = d.end[k] as number;
    }
    table.dayStart[i + 1] = at;
  });
  const byDay = new Map(days.map((d, i) => [d, i]));
  const segmentOf = new Map(events.map((e, k) => [e, k]));
  return {
    name: "engine columns",
    day(segments) {
      const i = byDay.get(segments) as number;
      const day = week.days[i] as WeekLayout["days"][number];
      return { first: table.dayStart[i] as number, placed: layoutDayColumns(table, i, day.date, day.window, week.options).events };
    },
    read(result) {
      const { first, placed } = result as { first: number; placed: ReturnType<typeof layoutDayColumns>["events"] };
      return placed.map((e) => ({ index: (segmentOf.get(e.event) as number) - first, left: e.clusterIndex * 1e6 + e.column }));
    },
  };
}

/** Check of one week's placement: segments placed more or less than once, and pairs of segments that overlap in one column. */
export function checkPlacement(days: DaySegments[], placed: Placed[][]): { misplaced: number; sharingColumn: number } {
  let misplaced = 0;
  let sharingColumn = 0;
  days.forEach((segments, d) => {
    const seen = new Uint8Array(segments.start.length);
    const byColumn = new Map<number, number[]>();
    for (const p of placed[d] ?? []) {
      seen[p.index] = (seen[p.index] as number) + 1;
      const key = Math.round(p.left * 1e6);
      const list = byColumn.get(key);
      if (list) list.push(p.index);
      else byColumn.set(key, [p.index]);
    }
    for (const count of seen) if (count !== 1) misplaced++;
    for (const list of byColumn.values()) {
      list.sort((a, b) => (segments.start[a] as number) - (segments.start[b] as number));
      // Ends of the earlier segments of this column that reach past the current start.
      let active: number[] = [];
      for (const i of list) {
        const start = segments.start[i] as number;
        const end = segments.end[i] as number;
        // Touching ends share a column legitimately; a true overlap does not.
        active = active.filter((reach) => reach > start);
        if (end > start) sharingColumn += active.length;
        active.push(end);
      }
    }
  });
  return { misplaced, sharingColumn };
}

interface BigCalendarStyle {
  event: number;
  style: { xOffset: number };
}

/** The "overlap" day layout of the first library, given numbers where it expects dates. */
function bigCalendarPlacer(require: NodeRequire): Placer {
  const { getStyledEvents } = require("react-big-calendar/lib/utils/DayEventLayout");
  return {
    name: "react-big-calendar overlap",
    day({ start, end }) {
      const events = Array.from(start, (_, i) => i);
      const slotMetrics = {
        getRange: (from: number, to: number) => ({
          start: from,
          end: to,
          startDate: from * 60_000,
          endDate: to * 60_000,
          top: (from / 1440) * 100,
          height: ((to - from) / 1440) * 100,
        }),
      };
      const accessors = { start: (i: number) => start[i], end: (i: number) => end[i] };
      // 30 is what its day column passes for 30-minute slots of 2.
      return getStyledEvents({ events, minimumStartDifference: 30, slotMetrics, accessors, dayLayoutAlgorithm: "overlap" });
    },
    read: (result) => (result as BigCalendarStyle[]).map((s) => ({ index: s.event, left: s.style.xOffset })),
  };
}

interface Rect {
  index: number;
  levelCoord: number;
}

/**
 * The time-grid placement of the second library. Its module keeps the
 * function to itself, so a copy of the module that also exports it is loaded
 * from beside the package (bare imports resolve as they would for the original).
 */
async function fullCalendarPlacer(require: NodeRequire): Promise<Placer> {
  const source = require.resolve("@fullcalendar/timegrid/internal.js");
  const cache = join(dirname(require.resolve("@fullcalendar/core/package.json")), "..", "..", ".cache", "pellory-bench");
  if (!existsSync(cache)) mkdirSync(cache, { recursive: true });
  const copy = join(cache, "timegrid-placement.mjs");
  writeFileSync(copy, `${readFileSync(source, "utf8")}\nexport { buildPositioning };\n`);
  const { buildPositioning } = (await import(pathToFileURL(copy).href)) as {
    buildPositioning: (inputs: { index: number; thickness: number; span: { start: number; end: number } }[]) => { segRects: Rect[] };
  };
  return {
    name: "FullCalendar timegrid",
    day({ start, end }) {
      // It takes its inputs sorted as its own views sort them: by start, longer first.
      const order = Array.from(start, (_, i) => i).sort(
        (a, b) => (start[a] as number) - (start[b] as number) || (end[b] as number) - (start[b] as number) - ((end[a] as number) - (start[a] as number)),
      );
      const inputs = order.map((index) => ({ index, thickness: 1, span: { start: start[index] as number, end: end[index] as number } }));
      return buildPositioning(inputs).segRects;
    },
    read: (result) => (result as Rect[]).map((r) => ({ index: r.index, left: r.levelCoord })),
  };
}

/** The placers whose packages are installed; a missing one is reported, not fatal. */
export async function loadPlacers(): Promise<Placer[]> {
  const require = createRequire(import.meta.url);
  const out: Placer[] = [];
  for (const load of [async () => bigCalendarPlacer(require), async () => fullCalendarPlacer(require)]) {
    try {
      out.push(await load());
    } catch (error) {
      console.log(`a reference placement is not available (${error instanceof Error ? error.message : String(error)})`);
    }
  }
  return out;
}

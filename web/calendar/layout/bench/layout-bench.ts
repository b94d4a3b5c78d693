// Benchmark of the layout engine: lays out 1,000, 10,000 and 50,000 events in
// a week and in a month, prints median times and growth, and runs the same
// event sets through the overlap layout of a widely used open-source calendar
// library (react-big-calendar) as a reference; then times overlap placement
// alone, the engine's column step beside two libraries' (placement.ts).
//
//   npx tsx calendar/layout/bench/layout-bench.ts [--quick] [--sizes=1000,10000,50000,100000]
//   node --max-semi-space-size=64 --import tsx calendar/layout/bench/layout-bench.ts
//
// Run from web/. Figures go to stdout; nothing is asserted. The engine is
// timed first for every size, the reference afterwards, with a full
// collection before each size, so neither side pays for the other's garbage.
// Collector pauses inside each run are measured and also taken out, to tell
// the algorithm's growth from the memory system's.
import { createRequire } from "node:module";
import { availableParallelism, loadavg } from "node:os";
import { performance } from "node:perf_hooks";
import v8 from "node:v8";
import { runInNewContext } from "node:vm";
import { addDays, layoutMonth, layoutWeek, monthRange, weekRange, type LayoutEvent } from "../index";
import { checkPlacement, enginePlacer, loadPlacers, segmentsOf, type Placer } from "./placement";

const ZONE = "Europe/Berlin";
// The reference library works in the process's zone; run it in the same one.
process.env.TZ = ZONE;

const quick = process.argv.includes("--quick");
const sizesArg = process.argv.find((a) => a.startsWith("--sizes="));
const SIZES = sizesArg
  ? sizesArg
      .slice("--sizes=".length)
      .split(",")
      .map(Number)
      .filter((n) => Number.isInteger(n) && n > 0)
  : quick
    ? [1_000, 10_000]
    : [1_000, 10_000, 50_000];
const WEEK = weekRange("2026-03-25", 1); // holds the spring change on 2026-03-29
const MONTH = monthRange("2026-03", 1);
const MAX_CHIPS = 4;

// ---- event sets -------------------------------------------------------------

function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

interface BenchEvent extends LayoutEvent {
  startDate: Date;
  endDate: Date;
}

function eventSet(n: number, firstDay: string, days: number, seed: number): BenchEvent[] {
  const random = rng(seed);
  const base = Date.parse(`${firstDay}T00:00:00+01:00`);
  const out: BenchEvent[] = [];
  for (let i = 0; i < n; i++) {
    const id = `ev${String(i).padStart(6, "0")}`;
    const kind = random();
    if (kind < 0.05) {
      const day = Math.floor(random() * days);
      const span = 1 + Math.floor(random() * 3);
      const s = new Date(Date.UTC(Number(firstDay.slice(0, 4)), Number(firstDay.slice(5, 7)) - 1, Number(firstDay.slice(8, 10)) + day));
      const e = new Date(s.getTime() + span * 86_400_000);
      const start = s.toISOString().slice(0, 10);
      const end = e.toISOString().slice(0, 10);
      out.push({ id, allDay: true, start, end, startDate: new Date(`${start}T00:00:00`), endDate: new Date(`${end}T00:00:00`) });
      continue;
    }
    // Timed: mostly working hours, 15 minutes to 3 hours; a few run overnight.
    const day = Math.floor(random() * days);
    const minute = kind < 0.1 ? Math.floor(random() * 1440) : 420 + Math.floor(random() * 660);
    const length = kind < 0.1 ? 240 + Math.floor(random() * 1200) : 15 + Math.floor(random() * 12) * 15;
    const startMs = base + day * 86_400_000 + Math.round(minute / 5) * 5 * 60_000;
    const endMs = startMs + length * 60_000;
    out.push({
      id,
      allDay: false,
      start: new Date(startMs).toISOString(),
      end: new Date(endMs).toISOString(),
      startDate: new Date(startMs),
      endDate: new Date(endMs),
    });
  }
  return out;
}

// ---- timing -----------------------------------------------------------------

function median(values: number[]): number {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)] as number;
}

/** A full collection, exposed without a command-line flag when none was given. */
function exposeGc(): () => void {
  const given = (globalThis as { gc?: () => void }).gc;
  if (typeof given === "function") return given;
  v8.setFlagsFromString("--expose-gc");
  return runInNewContext("gc") as () => void;
}
const fullGc = exposeGc();

interface Timing {
  /** Median wall time of a run. */
  ms: number;
  /** Median time the collector paused the run. */
  gcMs: number;
  /** Median of each run's time minus its collector pauses. */
  netMs: number;
  runs: number;
}

/**
 * After a full collection and warm-up (two runs and at least 300 ms): at
 * least five timed runs, more (up to 25) while they take under 3 s in all.
 */
function time(run: () => unknown): Timing {
  fullGc();
  const warm = performance.now();
  for (let i = 0; i < 2 || performance.now() - warm < 300; i++) run();
  const wall: number[] = [];
  const paused: number[] = [];
  const started = performance.now();
  while (wall.length < 5 || (wall.length < 25 && performance.now() - started < 3_000)) {
    const profiler = new v8.GCProfiler();
    profiler.start();
    const t0 = performance.now();
    run();
    const ms = performance.now() - t0;
    const stats = profiler.stop().statistics as { cost: number }[];
    wall.push(ms);
    paused.push(stats.reduce((sum, s) => sum + s.cost, 0) / 1000);
  }
  return { ms: median(wall), gcMs: median(paused), netMs: median(wall.map((w, i) => w - (paused[i] as number))), runs: wall.length };
}

let held: unknown = null;

/** Heap megabytes one result keeps alive. */
function resultMegabytes(run: () => unknown): number {
  fullGc();
  const before = process.memoryUsage().heapUsed;
  held = run();
  fullGc();
  const after = process.memoryUsage().heapUsed;
  held = null;
  return (after - before) / 1e6;
}

// ---- the reference ----------------------------------------------------------

interface Reference {
  week(events: BenchEvent[]): unknown;
  month(events: BenchEvent[]): unknown;
}

function loadReference(): Reference | null {
  try {
    const require = createRequire(import.meta.url);
    const moment = require("moment");
    const momentLocalizer = require("react-big-calendar/lib/localizers/moment").default;
    const { getStyledEvents } = require("react-big-calendar/lib/utils/DayEventLayout");
    const { getSlotMetrics } = require("react-big-calendar/lib/utils/TimeSlots");
    const levels = require("react-big-calendar/lib/utils/eventLevels");
    moment.updateLocale("en", { week: { dow: 1 } });
    const localizer = momentLocalizer(moment);
    const accessors = {
      start: (e: BenchEvent) => e.startDate,
      end: (e: BenchEvent) => e.endDate,
      allDay: (e: BenchEvent) => e.allDay,
    };
    const dayStart = (date: string) => new Date(`${date}T00:00:00`);
    const daysOf = (first: string, n: number) =>
      Array.from({ length: n }, (_, i) => {
        const d = dayStart(first);
        d.setDate(d.getDate() + i);
        return d;
      });

    // The all-day row and the month rows: segments per week, sorted, stacked into levels.
    const rows = (events: BenchEvent[], week: Date[], limit: number) => {
      const first = week[0] as Date;
      const last = localizer.add(week[week.length - 1], 1, "day");
      const inWeek = events.filter((e) => levels.inRange(e, first, last, accessors, localizer));
      const sorted = levels.sortWeekEvents(inWeek, accessors, localizer);
      const segments = sorted.map((e: BenchEvent) => levels.eventSegments(e, week, accessors, localizer));
      return levels.eventLevels(segments, limit);
    };

    return {
      // As its own time grid does: events of the range split into the all-day
      // row (all-day or not within one date) and timed ones, then per day.
      week(events) {
        const days = daysOf(WEEK.start, 7);
        const first = days[0] as Date;
        const last = days[6] as Date;
        const allDay: BenchEvent[] = [];
        const timed: BenchEvent[] = [];
        for (const e of events) {
          if (!levels.inRange(e, first, last, accessors, localizer)) continue;
          if (e.allDay || localizer.startAndEndAreDateOnly(e.startDate, e.endDate) || !localizer.isSameDate(e.startDate, e.endDate)) allDay.push(e);
          else timed.push(e);
        }
        const out: unknown[] = [rows(allDay, days, Infinity)];
        for (const day of days) {
          const dayEvents = timed.filter((e) => localizer.inRange(day, e.startDate, e.endDate, "day"));
          const slotMetrics = getSlotMetrics({ min: localizer.startOf(day, "day"), max: localizer.endOf(day, "day"), step: 30, timeslots: 2, localizer });
          out.push(getStyledEvents({ events: dayEvents, minimumStartDifference: 30, slotMetrics, accessors, dayLayoutAlgorithm: "overlap" }));
        }
        return out;
      },
      month(events) {
        const days = daysOf(MONTH.start, MONTH.days);
        const out: unknown[] = [];
        for (let w = 0; w < days.length; w += 7) out.push(rows(events, days.slice(w, w + 7), MAX_CHIPS - 1));
        return out;
      },
    };
  } catch (error) {
    console.log(`reference library not available (${error instanceof Error ? error.message : String(error)}); engine figures only`);
    return null;
  }
}

/** What each side placed for the first size, so both are seen to do the same work. */
function describeRun(label: string, events: BenchEvent[], range: typeof WEEK, ref: Reference | null): string {
  let engine: string;
  if (label === "week") {
    const w = layoutWeek(events, range, { timeZone: ZONE, slotMinutes: 30 });
    engine = `${w.days.reduce((n, d) => n + d.events.length, 0)} timed blocks, ${w.allDay.placements.length} all-day bars`;
  } else {
    const m = layoutMonth(events, range, { timeZone: ZONE, maxChipsPerDay: MAX_CHIPS });
    engine = `${m.weeks.reduce((n, w) => n + w.chips.length, 0)} chips`;
  }
  if (!ref) return `  (engine placed ${engine})`;
  const out = (label === "week" ? ref.week(events) : ref.month(events)) as unknown[];
  const counts = out.map((x) => (Array.isArray(x) ? x.length : ((x as { levels: unknown[][] }).levels.flat().length)));
  return `  (engine placed ${engine}; reference placed ${counts.reduce((a, b) => a + b, 0)} items)`;
}

// ---- run ----------------------------------------------------------------------

function fmt(ms: number): string {
  return ms >= 100 ? ms.toFixed(0) : ms >= 10 ? ms.toFixed(1) : ms.toFixed(2);
}

function growth(n: number, ms: number, previous: { n: number; ms: number } | null): string {
  if (!previous) return "-";
  return `${(ms / previous.ms).toFixed(1)}× (${(Math.log(ms / previous.ms) / Math.log(n / previous.n)).toFixed(2)})`;
}

/** The time ratio n log n allows from one size to the next. */
function nLogN(n: number, previous: number): string {
  const ratio = (n * Math.log(n)) / (previous * Math.log(previous));
  return `${ratio.toFixed(1)}× (${(Math.log(ratio) / Math.log(n / previous)).toFixed(2)})`;
}

const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");
/** Current size of one semi-space of the young generation; V8 grows it up to its limit under allocation. */
const semiSpaceMb = () => (v8.getHeapSpaceStatistics().find((s) => s.space_name === "new_space")?.space_size ?? 0) / 2 / 1e6;
console.log(`load average ${load()} on ${availableParallelism()} cores`);

const reference = loadReference();
const options = { timeZone: ZONE, slotMinutes: 30 };
const views = [
  ["week", WEEK],
  ["month", MONTH],
] as const;

interface Row {
  n: number;
  engine: Timing;
  resultMb: number;
  ref: number | null;
}
const results = new Map<string, Row[]>();
const sets = new Map<string, BenchEvent[]>();
const eventsFor = (label: string, range: typeof WEEK, n: number): BenchEvent[] => {
  const key = `${label}${n}`;
  let set = sets.get(key);
  if (!set) {
    set = eventSet(n, range.start, range.days, n);
    sets.set(key, set);
  }
  return set;
};
const engineRun = (label: string, range: typeof WEEK, events: BenchEvent[]) =>
  label === "week" ? () => layoutWeek(events, range, options) : () => layoutMonth(events, range, { timeZone: ZONE, maxChipsPerDay: MAX_CHIPS });

// The engine first, every size, then the reference.
for (const [label, range] of views) {
  const rows: Row[] = [];
  for (const n of SIZES) {
    const run = engineRun(label, range, eventsFor(label, range, n));
    rows.push({ n, engine: time(run), resultMb: resultMegabytes(run), ref: null });
  }
  results.set(label, rows);
}
if (reference) {
  for (const [label, range] of views) {
    for (const row of results.get(label) as Row[]) {
      const events = eventsFor(label, range, row.n);
      row.ref = time(() => (label === "week" ? reference.week(events) : reference.month(events))).ms;
    }
  }
}

for (const [label, range] of views) {
  console.log(`\n${label} ${range.start} + ${range.days} days, zone ${ZONE}`);
  console.log(describeRun(label, eventsFor(label, range, SIZES[0] as number), range, reference));
  console.log("events   engine ms   growth (exp.)   GC ms   without GC   growth (exp.)   n log n allows   result MB   reference ms   reference/engine");
  let previous: { n: number; ms: number; net: number } | null = null;
  for (const { n, engine, resultMb, ref } of results.get(label) as Row[]) {
    const allows = previous ? nLogN(n, previous.n) : "-";
    console.log(
      [
        String(n).padStart(6),
        fmt(engine.ms).padStart(9),
        growth(n, engine.ms, previous).padStart(13),
        fmt(engine.gcMs).padStart(5),
        fmt(engine.netMs).padStart(10),
        growth(n, engine.netMs, previous && { n: previous.n, ms: previous.net }).padStart(13),
        allows.padStart(14),
        resultMb.toFixed(1).padStart(9),
        (ref === null ? "-" : fmt(ref)).padStart(12),
        ref === null ? "-" : `${(ref / engine.ms).toFixed(1)}×`,
      ].join("   "),
    );
    previous = { n, ms: engine.ms, net: engine.netMs };
  }
}
// The same number of events at the density of the 10,000-event week: five
// weeks of 10,000 each in one layout. Growth here comes from the number of
// events alone, not from busier days (deeper sorts, more equal start times).
if (SIZES.includes(10_000)) {
  const weeks = 5;
  const spread: BenchEvent[] = [];
  for (let k = 0; k < weeks; k++) {
    for (const e of eventSet(10_000, addDays(WEEK.start, 7 * k), 7, 10_000 + k)) spread.push({ ...e, id: `w${k}${e.id}` });
  }
  const range = { start: WEEK.start, days: 7 * weeks };
  const run = () => layoutWeek(spread, range, options);
  const t = time(run);
  const base = (results.get("week") as Row[]).find((r) => r.n === 10_000)?.engine as Timing;
  console.log(`\nweek density kept: ${spread.length} events over ${range.days} days (10,000 a week)`);
  console.log("engine ms   GC ms   without GC   result MB   ratio to 10,000 in one week (without GC)");
  console.log(
    [
      fmt(t.ms).padStart(9),
      fmt(t.gcMs).padStart(5),
      fmt(t.netMs).padStart(10),
      resultMegabytes(run).toFixed(1).padStart(9),
      `${(t.ms / base.ms).toFixed(1)}× (${(t.netMs / base.netMs).toFixed(1)}×)`,
    ].join("   "),
  );
}

// Placement alone: the same day segments (the engine's cut of each week) as
// plain minutes to the engine's column step and to both references, so the
// ratio is layout against layout. The full-pipeline reference figures above
// mostly time the reference's date handling.
{
  const placers = await loadPlacers();
  console.log("\nweek placement alone: the same day segments as minutes, no date handling timed");
  console.log("events   placer                       ms   ratio to engine   misplaced   pairs overlapping in one column");
  for (const n of SIZES) {
    const week = layoutWeek(eventsFor("week", WEEK, n), WEEK, options);
    const days = segmentsOf(week);
    let engineMs = 0;
    for (const placer of [enginePlacer(week, days), ...placers] as Placer[]) {
      const { misplaced, sharingColumn } = checkPlacement(days, days.map((d) => placer.read(placer.day(d))));
      const { ms } = time(() => days.map((d) => placer.day(d)));
      if (placer.name === "engine columns") engineMs = ms;
      console.log(
        [
          String(n).padStart(6),
          placer.name.padEnd(26),
          fmt(ms).padStart(7),
          `${(ms / engineMs).toFixed(1)}×`.padStart(16),
          String(misplaced).padStart(10),
          String(sharingColumn).padStart(30),
        ].join("   "),
      );
    }
  }
}

// A floor outside the engine: the bare kind of sort a busy week spends most of
// its time in (indices of one day's blocks by a number, seven days), on the
// same sizes. Its growth beyond log n is the memory hierarchy's, not ours.
{
  console.log("\nbare index sort, seven days of n / 7 numbers (no engine code)");
  console.log("events   ms   ns/event   growth (exp.)");
  let previous: { n: number; ms: number } | null = null;
  for (const n of SIZES) {
    const random = rng(n);
    const perDay = Math.ceil(n / 7);
    const days = Array.from({ length: 7 }, () => Float64Array.from({ length: perDay }, () => Math.floor(random() * 1584)));
    const run = () => {
      for (const keys of days) {
        const order: number[] = [];
        for (let i = 0; i < perDay; i++) order.push(i);
        order.sort((a, b) => (keys[a] as number) - (keys[b] as number));
      }
    };
    const { ms } = time(run);
    console.log([String(n).padStart(6), fmt(ms).padStart(6), ((ms * 1e6) / n).toFixed(0).padStart(8), growth(n, ms, previous).padStart(13)].join("   "));
    previous = { n, ms };
  }
}

console.log(`\nload average ${load()} at the end; young generation semi-space ${semiSpaceMb().toFixed(0)} MB`);
console.log("growth: time ratio to the previous size; exp. = log(time ratio) / log(size ratio), 1.0 is linear");
console.log("GC ms: median collector pause inside one run; without GC: median of each run's time minus its pauses");
console.log("result MB: heap one layout result keeps alive (compare with the young generation's semi-space)");

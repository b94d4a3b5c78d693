import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { dayBounds } from "./days";
import { formatInstantMs } from "./instants";
import { layoutMonth } from "./month";
import { monthRange } from "./ranges";
import { layoutWeek } from "./week";
import type { LayoutEvent, LayoutOptions, PositionedEvent } from "./types";

// A week and a month that hold a daylight-saving change, so elapsed minutes matter.
const ZONE = "Europe/Berlin";
const WEEK = { start: "2026-03-23", days: 7 };
const MONTH = monthRange("2026-03", 1);

/** Events around a range: they start from a day before it to a day after it, mostly bunched into a few hours. */
function eventsAround(firstDay: string, days: number) {
  const rangeStartMs = dayBounds(firstDay, ZONE).startEpochMs - 86_400_000;
  return fc
  .array(
    fc.record({
      allDay: fc.boolean(),
      startMinute: fc.oneof(
        fc.integer({ min: 0, max: (days + 2) * 24 * 60 }),
        fc.integer({ min: 0, max: days + 1 }).chain((d) => fc.integer({ min: d * 1440 + 540, max: d * 1440 + 720 })),
      ),
      // Mostly short events, sometimes long ones that leave the grid.
      length: fc.oneof({ weight: 5, arbitrary: fc.integer({ min: 0, max: 240 }) }, { weight: 1, arbitrary: fc.integer({ min: 0, max: 4 * 1440 }) }),
      snap: fc.constantFrom(1, 5, 15, 30),
    }),
    { maxLength: 80 },
  )
  .map((raw) =>
    raw.map((r, i): LayoutEvent => {
      const start = Math.round(r.startMinute / r.snap) * r.snap;
      if (r.allDay) {
        const day = new Date(rangeStartMs + start * 60_000).toISOString().slice(0, 10);
        const end = new Date(Date.parse(`${day}T00:00:00Z`) + Math.floor(r.length / 600) * 86_400_000).toISOString().slice(0, 10);
        return { id: `e${String(i).padStart(3, "0")}`, allDay: true, start: day, end };
      }
      return {
        id: `e${String(i).padStart(3, "0")}`,
        allDay: false,
        start: formatInstantMs(rangeStartMs + start * 60_000),
        end: formatInstantMs(rangeStartMs + (start + r.length) * 60_000),
      };
    }),
  );
}

const weekEventsArb = eventsAround(WEEK.start, WEEK.days);
const monthEventsArb = eventsAround(MONTH.start, MONTH.days);

const optionsArb = fc.record({
  overlap: fc.constantFrom("columns" as const, "cascade" as const),
  slotMinutes: fc.constantFrom(15, 30),
  minPillMinutes: fc.constantFrom(0, 15, 30),
  cascadeMaxColumns: fc.integer({ min: 1, max: 8 }),
  cascadeStep: fc.constantFrom(0.1, 0.15, 0.3, 0.5),
  dayStartMinute: fc.constantFrom(0, 0, 420),
  dayEndMinute: fc.constantFrom(1440, 1440, 1200),
});

function shuffled<T>(list: T[], seed: number): T[] {
  const out = [...list];
  let s = seed >>> 0 || 1;
  for (let i = out.length - 1; i > 0; i--) {
    s = (s * 1103515245 + 12345) >>> 0;
    const j = s % (i + 1);
    [out[i], out[j]] = [out[j] as T, out[i] as T];
  }
  return out;
}

function overlapsVertically(a: PositionedEvent, b: PositionedEvent): boolean {
  return a.topMinutes < b.topMinutes + b.heightMinutes && b.topMinutes < a.topMinutes + a.heightMinutes;
}

const RUNS = { numRuns: 150 };

describe("layout properties", () => {
  it("never lets two blocks of a column overlap, nor two column blocks cover the same width", () => {
    fc.assert(
      fc.property(weekEventsArb, optionsArb, (events, o) => {
        const layout = layoutWeek(events, WEEK, { timeZone: ZONE, ...o } satisfies LayoutOptions);
        for (const day of layout.days) {
          const list = day.events;
          for (let i = 0; i < list.length; i++) {
            const a = list[i] as PositionedEvent;
            expect(a.widthFraction).toBeGreaterThan(0);
            expect(a.leftFraction + a.widthFraction).toBeLessThanOrEqual(1 + 1e-9);
            for (let j = i + 1; j < list.length; j++) {
              const b = list[j] as PositionedEvent;
              if (!overlapsVertically(a, b)) continue;
              expect(a.clusterIndex).toBe(b.clusterIndex);
              expect(a.column).not.toBe(b.column);
              if (a.cascadeOffset === 0 && b.cascadeOffset === 0 && a.columnCount > 1) {
                const apart = a.leftFraction + a.widthFraction <= b.leftFraction + 1e-9 || b.leftFraction + b.widthFraction <= a.leftFraction + 1e-9;
                expect(apart).toBe(true);
              }
            }
          }
        }
      }),
      RUNS,
    );
  });

  it("places every event in the range exactly once", () => {
    fc.assert(
      fc.property(weekEventsArb, (events) => {
        const layout = layoutWeek(events, WEEK, { timeZone: ZONE, slotMinutes: 30 });
        const keys = layout.days.flatMap((d) => d.events.map((e) => e.key));
        expect(new Set(keys).size).toBe(keys.length);
        const allDayIds = layout.allDay.placements.map((p) => p.event.id);
        expect(new Set(allDayIds).size).toBe(allDayIds.length);
        const gridIds = new Set(layout.days.flatMap((d) => d.events.map((e) => e.event.id)));
        for (const id of allDayIds) expect(gridIds.has(id)).toBe(false);

        const first = dayBounds(WEEK.start, ZONE).startEpochMs;
        const last = dayBounds("2026-03-29", ZONE).endEpochMs;
        for (const e of events) {
          let inside: boolean;
          if (e.allDay) {
            const end = e.end > e.start ? e.end : `${e.start}~`;
            inside = e.start < "2026-03-30" && end > WEEK.start;
          } else {
            const s = Date.parse(e.start);
            const en = Math.max(Date.parse(e.end), s);
            inside = s < last && (en > first || (s === en && s === first));
          }
          const seen = allDayIds.includes(e.id) || gridIds.has(e.id);
          expect(seen).toBe(inside);
        }
      }),
      RUNS,
    );
  });

  it("gives the same week layout whatever the input order", () => {
    fc.assert(
      fc.property(weekEventsArb, optionsArb, fc.integer(), (events, o, seed) => {
        const opts = { timeZone: ZONE, ...o };
        const a = layoutWeek(events, WEEK, opts);
        const b = layoutWeek(shuffled(events, seed), WEEK, opts);
        expect(b).toEqual(a);
      }),
      RUNS,
    );
  });

  it("accounts in the month for every event of a day, drawn or counted, independent of order", () => {
    fc.assert(
      fc.property(monthEventsArb, fc.integer({ min: 1, max: 6 }), fc.integer(), (events, max, seed) => {
        const layout = layoutMonth(events, MONTH, { timeZone: ZONE, maxChipsPerDay: max });
        expect(layoutMonth(shuffled(events, seed), MONTH, { timeZone: ZONE, maxChipsPerDay: max })).toEqual(layout);
        for (const week of layout.weeks) {
          for (const day of week.days) {
            const drawn = week.chips.filter((c) => c.startDayIndex <= day.dayIndex && day.dayIndex < c.startDayIndex + c.spanDays);
            expect(drawn.length + day.moreCount).toBe(day.chipCount);
            expect(new Set(drawn.map((c) => c.event.id)).size).toBe(drawn.length);
            expect(drawn.every((c) => c.row < max)).toBe(true);
            expect(new Set(drawn.map((c) => c.row)).size).toBe(drawn.length);
          }
          expect(week.rowCount).toBeLessThanOrEqual(max);
        }
      }),
      RUNS,
    );
  });
});

import { describe, expect, it } from "vitest";
import { layoutMonth } from "./month";
import { monthRange } from "./ranges";
import { allDay, timed } from "./testEvents";

const Z = "America/New_York";
// March 2026 with Monday weeks: 2026-02-23 … 2026-04-05, six weeks.
const march = monthRange("2026-03", 1);

function chipsOf(layout: ReturnType<typeof layoutMonth>, week: number) {
  return (layout.weeks[week]?.chips ?? []).map((c) => [c.key, c.row, c.startDayIndex, c.spanDays, c.continuesBefore, c.continuesAfter]);
}

describe("layoutMonth", () => {
  it.each([
    [{ start: "2026-03-01", days: 30 }, "month range must be whole weeks, got 30 days"],
    [{ start: "2026-03-01", days: 0 }, "range.days must be positive, got 0"],
  ])("refuses %o", (range, message) => {
    expect(() => layoutMonth([], range, { timeZone: Z })).toThrow(new RangeError(message));
  });

  it("shows four events of a day with four rows and no more-line", () => {
    const events = ["a", "b", "c", "d"].map((id) => timed(id, "2026-03-18 09:00", "2026-03-18 10:00", Z));
    const layout = layoutMonth(events, march, { timeZone: Z, maxChipsPerDay: 4 });
    const week = layout.weeks[3];
    expect(week?.chips).toHaveLength(4);
    expect(week?.days[2]).toEqual({ date: "2026-03-18", dayIndex: 23, chipCount: 4, moreCount: 0 });
    expect(week?.rowCount).toBe(4);
    expect(week?.chips.every((c) => c.timed)).toBe(true);
  });

  it("shows three chips and counts two more when a day holds five", () => {
    const events = ["a", "b", "c", "d", "e"].map((id) => timed(id, "2026-03-18 09:00", "2026-03-18 10:00", Z));
    const layout = layoutMonth(events, march, { timeZone: Z });
    const week = layout.weeks[3];
    expect(week?.chips.map((c) => c.event.id)).toEqual(["a", "b", "c"]);
    expect(week?.days[2]).toMatchObject({ chipCount: 5, moreCount: 2 });
    expect(week?.rowCount).toBe(4);
  });

  it("cuts a bar in the fourth row around an overflowing day", () => {
    const events = [
      allDay("a", "2026-03-17", "2026-03-20"),
      allDay("b", "2026-03-17", "2026-03-20"),
      allDay("c", "2026-03-17", "2026-03-20"),
      // Same span as a-c; the id puts it last, in the fourth row.
      allDay("d", "2026-03-17", "2026-03-20"),
      allDay("x", "2026-03-18", "2026-03-19"),
    ];
    const layout = layoutMonth(events, march, { timeZone: Z, maxChipsPerDay: 4 });
    expect(chipsOf(layout, 3)).toEqual([
      ["a@2026-03-17", 0, 22, 3, false, false],
      ["b@2026-03-17", 1, 22, 3, false, false],
      ["c@2026-03-17", 2, 22, 3, false, false],
      ["d@2026-03-17", 3, 22, 1, false, true],
      ["d@2026-03-19", 3, 24, 1, true, false],
    ]);
    const days = layout.weeks[3]?.days ?? [];
    expect(days.slice(1, 4).map((d) => [d.chipCount, d.moreCount])).toEqual([
      [4, 0],
      [5, 2],
      [4, 0],
    ]);
  });

  it("cuts multi-week events at week edges with continues flags", () => {
    const layout = layoutMonth([allDay("trip", "2026-03-20", "2026-03-25")], march, { timeZone: Z });
    expect(chipsOf(layout, 3)).toEqual([["trip@2026-03-20", 0, 25, 3, false, true]]);
    expect(chipsOf(layout, 4)).toEqual([["trip@2026-03-23", 0, 28, 2, true, false]]);
  });

  it("keeps a timed event over midnight as a bar, not a timed chip", () => {
    const layout = layoutMonth([timed("late", "2026-03-18 22:00", "2026-03-19 02:00", Z)], march, { timeZone: Z });
    expect(layout.weeks[3]?.chips[0]).toMatchObject({ timed: false, spanDays: 2, startDayIndex: 23 });
  });

  it("sorts bars before timed chips of the same day, timed chips by start", () => {
    const layout = layoutMonth(
      [timed("t2", "2026-03-18 15:00", "2026-03-18 16:00", Z), timed("t1", "2026-03-18 09:00", "2026-03-18 10:00", Z), allDay("d", "2026-03-18", "2026-03-19")],
      march,
      { timeZone: Z },
    );
    expect(layout.weeks[3]?.chips.map((c) => [c.event.id, c.row])).toEqual([
      ["d", 0],
      ["t1", 1],
      ["t2", 2],
    ]);
  });

  it.each([
    [undefined, 4],
    [2.7, 2],
    [0, 1],
    [-3, 1],
  ])("uses a row limit of %s as %i", (max, limit) => {
    const events = Array.from({ length: 6 }, (_, i) => allDay(`e${i}`, "2026-03-18", "2026-03-19"));
    const week = layoutMonth(events, march, { timeZone: Z, maxChipsPerDay: max }).weeks[3];
    const visible = limit === 1 ? 0 : limit - 1;
    expect(week?.chips).toHaveLength(visible);
    expect(week?.days[2]?.moreCount).toBe(6 - visible);
    expect(week?.rowCount).toBe(limit);
  });

  it("counts rows of a quiet week by what it uses", () => {
    const layout = layoutMonth([allDay("a", "2026-03-03", "2026-03-04"), allDay("b", "2026-03-03", "2026-03-04")], march, { timeZone: Z });
    expect(layout.weeks.map((w) => w.rowCount)).toEqual([0, 2, 0, 0, 0, 0]);
    expect(layout.weeks.map((w) => w.startDayIndex)).toEqual([0, 7, 14, 21, 28, 35]);
  });
});

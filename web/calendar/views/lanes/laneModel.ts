// The lanes view's pane: one column per shown date and lane, each laid out on its own, over the
// time axis all of them share.
import { layoutWeek } from "../../layout/week";
import { datesOf } from "../../layout/ranges";
import type { DateRange, LayoutOptions } from "../../layout/types";
import { buildTimeAxis } from "../axis";
import { otherLane, type Lane } from "../gridEdits";
import type { GridEvent } from "../gridEvent";
import type { AllDayChip, GridColumn, PaneModel } from "../timeGridModel";

/** The lane an event goes to: the first lane listing its principal, else none. */
export function laneOf(lanes: readonly Lane[], event: Pick<GridEvent, "principalId">): Lane | undefined {
  return lanes.find((l) => l.principalIds.includes(event.principalId));
}

/** The lanes shown: the given ones in order, and "Other" when some events belong to none of them. */
export function shownLanes(lanes: readonly Lane[], events: readonly GridEvent[]): Lane[] {
  const other = events.some((e) => !laneOf(lanes, e));
  return other ? [...lanes, { ...otherLane, hue: "blue", principalIds: [] }] : [...lanes];
}

export function buildLanePane(events: readonly GridEvent[], range: DateRange, options: LayoutOptions, lanes: readonly Lane[]): PaneModel {
  const shown = shownLanes(lanes, events);
  const byLane = new Map<string, GridEvent[]>(shown.map((l) => [l.id, []]));
  for (const e of events) byLane.get(laneOf(lanes, e)?.id ?? otherLane.id)?.push(e);
  const dates = datesOf(range);
  const columns: GridColumn[] = [];
  const columnLayouts: PaneModel["columnLayouts"] = [];
  const chips: AllDayChip[] = [];
  let rowCount = 0;
  dates.forEach((date, dayIndex) => {
    for (const lane of shown) {
      const index = columns.length;
      const layout = layoutWeek(byLane.get(lane.id) ?? [], { start: date, days: 1 }, options);
      const day = layout.days[0];
      if (!day) throw new Error(`no layout for ${date}`);
      columns.push({ index, date, dayIndex, key: `${date}|${lane.id}`, lane });
      columnLayouts.push(day);
      // A chip per day in its lane's column, so a multi-day event reads in every day it covers.
      for (const p of layout.allDay.placements) {
        chips.push({
          event: p.event, row: p.row, startColumn: index, spanColumns: 1,
          continuesBefore: p.continuesBefore, continuesAfter: p.continuesAfter, key: `${p.key}|${lane.id}`,
        });
      }
      rowCount = Math.max(rowCount, layout.allDay.rowCount);
    }
  });
  const axis = buildTimeAxis(dates, options.timeZone, dates.map((d) => columnLayouts[columns.findIndex((c) => c.date === d)]!.window));
  return { range, columns, columnLayouts, allDay: { chips, rowCount }, axis };
}

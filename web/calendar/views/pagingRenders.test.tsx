// @vitest-environment happy-dom
// Paging draws only what is new: an event whose item is unchanged is not rendered again when the
// shown week moves. Renders are counted through React's profiler, one per drawn item.
import { act, useMemo, useState } from "react";
import { describe, expect, test } from "vitest";
import { addDays } from "../layout/dates";
import { periodRange, stepPeriod, type CalendarLocation } from "../time/views";
import { CalendarSurface } from "./CalendarSurface";
import type { GridEvent } from "./gridEvent";
import { capabilities, colorFor, drawnIds, mountEachTest, renderEventAction, renders } from "./testItemRenders";

const zone = "Europe/Berlin";

// One array per week, made once: the query cache hands back the same objects for an unchanged week.
const weeks = new Map<string, GridEvent[]>();
function weekEvents(monday: string): GridEvent[] {
  let list = weeks.get(monday);
  if (!list) {
    const item = (n: number, start: string, end: string, allDay = false): GridEvent => ({
      id: `${monday}#${n}`, calendarId: "cal", principalId: "p", allDay, start, end, title: `Event ${n}`,
      status: "confirmed", visibility: "full", readOnly: false,
    });
    list = [
      item(1, `${monday}T08:00:00.000Z`, `${monday}T09:00:00.000Z`),
      item(2, `${monday}T08:30:00.000Z`, `${monday}T10:00:00.000Z`),
      item(3, `${addDays(monday, 2)}T12:00:00.000Z`, `${addDays(monday, 2)}T12:20:00.000Z`),
      item(4, `${addDays(monday, 4)}T15:00:00.000Z`, `${addDays(monday, 4)}T17:00:00.000Z`),
      item(5, addDays(monday, 1), addDays(monday, 3), true),
    ];
    weeks.set(monday, list);
  }
  return list;
}

/** Ids of the events of the weeks starting on these Mondays. */
const idsOf = (...mondays: string[]) => mondays.flatMap((m) => weekEvents(m).map((e) => e.id)).sort();

const now = Date.parse("2026-03-04T09:00:00Z");

let go: (direction: 1 | -1) => void = () => {};

/** Drives the surface as the calendar page does: the shown week, one week loaded either side. */
function Pager() {
  const [loc, setLoc] = useState<CalendarLocation>({ view: "week", anchor: "2026-03-04" });
  const range = useMemo(() => periodRange(loc, 1), [loc]);
  const events = useMemo(
    () => [-7, 0, 7].flatMap((d) => weekEvents(addDays(range.start, d))),
    [range],
  );
  go = (direction) => setLoc((l) => stepPeriod(l, direction, 1));
  return (
    <CalendarSurface
      view="week"
      range={range}
      timeZone={zone}
      events={events}
      density="comfortable"
      capabilities={capabilities}
      colorFor={colorFor}
      renderEventAction={renderEventAction}
      onRangeChange={(r) => setLoc({ view: "week", anchor: r.start })}
      weekStartsOn={1}
      now={now}
    />
  );
}

describe("paging the week", () => {
  const mounted = mountEachTest(() => <Pager />);

  test("the first render draws the three weeks' events once each", () => {
    mounted.remount();
    const drawn = drawnIds();
    expect([...new Set(drawn)].sort()).toEqual(idsOf("2026-02-23", "2026-03-02", "2026-03-09"));
    // A multi-day all-day event is one chip; nothing is drawn twice.
    expect(drawn.length).toBe(new Set(drawn).size);
  });

  test.each([
    { press: "next week", direction: 1 as const, arriving: "2026-03-16" },
    { press: "previous week", direction: -1 as const, arriving: "2026-02-16" },
  ])("$press renders only the arriving week's events, once each", ({ direction, arriving }) => {
    act(() => go(direction));
    const drawn = drawnIds();
    expect([...drawn].sort()).toEqual(idsOf(arriving));
    // The week that became current is drawn and interactive without rendering its events again.
    const current = mounted.host().querySelector('[data-pane="current"]') as HTMLElement;
    expect(current.dataset.rangeStart).toBe(addDays("2026-03-02", 7 * direction));
    expect(current.querySelectorAll("[data-event-id]").length).toBe(weekEvents(current.dataset.rangeStart as string).length);
  });

  test("paging there and back renders no event that stayed loaded", () => {
    act(() => go(1));
    renders.length = 0;
    act(() => go(-1));
    const drawn = drawnIds();
    expect([...drawn].sort()).toEqual(idsOf("2026-02-23"));
  });
});

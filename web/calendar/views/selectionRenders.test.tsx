// @vitest-environment happy-dom
// Opening an event marks its pill selected and unmarks the one opened before, and draws those two
// items again and no other. Renders are counted through React's profiler, one per drawn item.
import { act, useState } from "react";
import { describe, expect, test } from "vitest";
import { periodRange } from "../time/views";
import { CalendarSurface } from "./CalendarSurface";
import type { GridEvent } from "./gridEvent";
import { capabilities, colorFor, drawnIds, mountEachTest, renderEventAction, renders } from "./testItemRenders";

const item = (n: number, start: string, end: string, allDay = false): GridEvent => ({
  id: `ev${n}`, calendarId: "cal", principalId: "p", allDay, start, end, title: `Event ${n}`,
  status: "confirmed", visibility: "full", readOnly: false,
});
const events = [
  item(1, "2026-03-02T08:00:00.000Z", "2026-03-02T09:00:00.000Z"),
  item(2, "2026-03-03T10:00:00.000Z", "2026-03-03T11:00:00.000Z"),
  item(3, "2026-03-04T12:00:00.000Z", "2026-03-04T12:30:00.000Z"),
  item(4, "2026-03-05", "2026-03-07", true),
];
const range = periodRange({ view: "week", anchor: "2026-03-04" }, 1);

let select: (id: string | null) => void = () => {};

function Host() {
  const [selectedId, setSelectedId] = useState<string | null>(null);
  select = setSelectedId;
  return (
    <CalendarSurface view="week" range={range} timeZone="Europe/Berlin" events={events} density="comfortable"
      capabilities={capabilities} colorFor={colorFor} renderEventAction={renderEventAction}
      weekStartsOn={1} now={Date.parse("2026-03-04T09:00:00Z")} selectedId={selectedId} />
  );
}

/** Ids of the current week's items whose pill reads as selected. */
function selectedPills(host: HTMLElement): string[] {
  return [...host.querySelectorAll<HTMLElement>('[data-pane="current"] [data-event-id]')]
    .filter((el) => el.querySelector('[aria-current="true"]'))
    .map((el) => el.dataset.eventId as string);
}

describe("the open event's pill", () => {
  const mounted = mountEachTest(() => <Host />);

  test.each([
    { steps: ["ev2"], selected: ["ev2"], drawn: ["ev2"] },
    { steps: ["ev2", "ev4"], selected: ["ev4"], drawn: ["ev2", "ev4"] },
    { steps: ["ev1", "ev3"], selected: ["ev3"], drawn: ["ev1", "ev3"] },
    { steps: ["ev3", null], selected: [], drawn: ["ev3"] },
  ])("after opening $steps, only $selected reads as selected", ({ steps, selected, drawn }) => {
    for (const [i, id] of steps.entries()) {
      if (i === steps.length - 1) renders.length = 0;
      act(() => select(id));
    }
    expect(selectedPills(mounted.host())).toEqual(selected);
    // The last step draws the items whose selected state changed, each once, and no other.
    expect(drawnIds().sort()).toEqual(drawn);
  });
});

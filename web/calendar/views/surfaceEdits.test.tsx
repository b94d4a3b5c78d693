// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { EventView } from "@pellory/contract";
import { CalendarSurface, type CalendarSurfaceProps } from "./CalendarSurface";
import { useGrid, type GridContextValue } from "./context";
import { gridCapabilities, toGridItem, type GridEvent } from "./gridEvent";
import { eventView, userId } from "./testViews";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const chicago = "America/Chicago";
const gymView = eventView({ title: "Gym", start: "2026-03-04T13:00:00.000Z", end: "2026-03-04T14:00:00.000Z" });
const busyView = eventView({ redaction: "busy", start: "2026-03-04T18:00:00.000Z", end: "2026-03-04T19:00:00.000Z" });
const lockedView = eventView({ title: "Board meeting", capabilities: { update: false, delete: false, move: false, invite: false, mode: null } });
const views = new Map<string, EventView>([gymView, busyView, lockedView].map((v) => [v.instanceId, v]));
const items: GridEvent[] = [...views.values()].map((v) => toGridItem(v, { name: "Work" }, "Alex Morgan", userId));
const [gym, busy, locked] = items as [GridEvent, GridEvent, GridEvent];

const timed = { start: "2026-03-04T16:00:00.000Z", end: "2026-03-04T16:30:00.000Z", allDay: false };
const allDay = { start: "2026-03-05", end: "2026-03-07", allDay: true };

describe("the surface's edit wrappers", () => {
  let root: Root;
  let host: HTMLElement;
  let grid: GridContextValue | null;
  const calls: unknown[][] = [];

  function Probe() {
    grid = useGrid();
    return null;
  }

  // What shapes the drawing stays the same object across renders, as the calendar page keeps it.
  const capabilities = (item: GridEvent) => gridCapabilities(views.get(item.id));
  const colorFor = () => ({ kind: "calendar" as const, hue: "blue" as const });
  const renderEventAction = (item: GridEvent) => (item.id === gym.id ? <Probe /> : null);

  function props(overrides: Partial<CalendarSurfaceProps> = {}): CalendarSurfaceProps {
    return {
      view: "month",
      range: { start: "2026-02-23", days: 42 },
      timeZone: chicago,
      events: items,
      density: "comfortable",
      capabilities,
      colorFor,
      // The event action renders inside the grid context: the probe reads the wrappers from there.
      renderEventAction,
      onOpen: (id) => calls.push(["open", id]),
      onCreate: (range, lane) => calls.push(["create", range, lane]),
      onMove: (id, range, lane) => calls.push(["move", id, range, lane]),
      onResize: (id, range) => calls.push(["resize", id, range]),
      lanes: [{ id: "alex", label: "Alex", hue: "blue", principalIds: [userId] }],
      now: Date.parse("2026-03-04T15:00:00Z"),
      ...overrides,
    };
  }

  const render = (p: CalendarSurfaceProps) => act(() => root.render(<CalendarSurface {...p} />));
  const region = () => host.querySelector('[aria-live="polite"][role="status"]') as HTMLElement;
  const heard = async () => {
    await act(async () => {
      vi.advanceTimersByTime(30);
    });
    return region().textContent;
  };

  beforeEach(() => {
    vi.useFakeTimers();
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    grid = null;
    calls.length = 0;
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
    vi.useRealTimers();
  });

  const wrapperCases: { name: string; run: (g: GridContextValue) => void; call: unknown[]; text: string }[] = [
    { name: "creating a timed range", run: (g) => g.create(timed), call: ["create", timed, undefined], text: "New event, 10:00 AM to 10:30 AM, Wednesday, March 4" },
    { name: "creating in a lane", run: (g) => g.create(timed, "alex"), call: ["create", timed, "alex"], text: "New event, 10:00 AM to 10:30 AM, Wednesday, March 4, Alex" },
    { name: "creating in the other lane", run: (g) => g.create(timed, "__other"), call: ["create", timed, "__other"], text: "New event, 10:00 AM to 10:30 AM, Wednesday, March 4, Other" },
    { name: "creating all day", run: (g) => g.create(allDay), call: ["create", allDay, undefined], text: "New event, All day, Thursday, March 5 to Friday, March 6" },
    { name: "moving", run: (g) => g.move(gym.id, timed), call: ["move", gym.id, timed, undefined], text: "Moved Gym to 10:00 AM to 10:30 AM, Wednesday, March 4" },
    { name: "moving a busy item to another lane", run: (g) => g.move(busy.id, timed, { laneId: "alex" }), call: ["move", busy.id, timed, { laneId: "alex" }], text: "Moved Busy to 10:00 AM to 10:30 AM, Wednesday, March 4, Alex" },
    { name: "moving an item that is no longer loaded", run: (g) => g.move("gone", allDay), call: ["move", "gone", allDay, undefined], text: "Moved Event to All day, Thursday, March 5 to Friday, March 6" },
    { name: "resizing", run: (g) => g.resize(gym.id, timed), call: ["resize", gym.id, timed], text: "Gym now 10:00 AM to 10:30 AM, Wednesday, March 4" },
    { name: "opening", run: (g) => g.open(gym.id), call: ["open", gym.id], text: "" },
  ];

  test.each(wrapperCases)("$name calls the owner and announces it", async ({ run, call, text }) => {
    render(props());
    expect(grid).not.toBeNull();
    act(() => run(grid as GridContextValue));
    expect(calls).toEqual([call]);
    expect(await heard()).toBe(text);
  });

  test.each([
    ["moving an item that cannot move", (g: GridContextValue) => g.move(locked.id, timed)],
    ["resizing an item that cannot change", (g: GridContextValue) => g.resize(locked.id, timed)],
  ])("%s does nothing", async (_name, run) => {
    render(props());
    act(() => run(grid as GridContextValue));
    expect(calls).toEqual([]);
    expect(await heard()).toBe("");
  });

  test("a read-only surface creates, moves and resizes nothing, and still opens", async () => {
    render(props({ readOnly: true }));
    const g = grid as GridContextValue;
    act(() => {
      g.create(timed);
      g.move(gym.id, timed);
      g.resize(gym.id, timed);
    });
    expect(calls).toEqual([]);
    expect(await heard()).toBe("");
    act(() => g.open(gym.id));
    expect(calls).toEqual([["open", gym.id]]);
    expect(host.querySelector(".calendar-surface > span[hidden]")?.textContent).toBe("Arrow keys move between time slots and events. Enter opens an event.");
  });

  test("opening an item without details announces that instead", async () => {
    render(props({ capabilities: (item) => ({ ...gridCapabilities(views.get(item.id)), open: item.id !== busy.id }) }));
    act(() => (grid as GridContextValue).open(busy.id));
    expect(calls).toEqual([]);
    expect(await heard()).toBe("No details available for Busy");
    act(() => (grid as GridContextValue).open("gone"));
    expect(await heard()).toBe("No details available for Event");
  });

  test("the same announcement twice clears the region first, so it is read again", async () => {
    render(props());
    const g = grid as GridContextValue;
    act(() => g.resize(gym.id, timed));
    expect(await heard()).toBe("Gym now 10:00 AM to 10:30 AM, Wednesday, March 4");
    act(() => g.resize(gym.id, timed));
    expect(region().textContent).toBe("");
    expect(await heard()).toBe("Gym now 10:00 AM to 10:30 AM, Wednesday, March 4");
  });

  test("new handler functions on every render leave the grid context (and the drawn items) alone", async () => {
    render(props());
    const first = grid;
    const later: unknown[] = [];
    render(props({ onOpen: (id) => later.push(id), onMove: () => later.push("moved") }));
    expect(grid).toBe(first);
    // The wrappers call the newest handlers.
    act(() => (grid as GridContextValue).open(gym.id));
    act(() => (grid as GridContextValue).move(gym.id, timed));
    expect(later).toEqual([gym.id, "moved"]);
    expect(calls).toEqual([]);
  });

  test.each([
    ["no theme of its own", null],
    ["the dark theme", "dark"],
  ])("printing switches the surface with %s to light and back", (_name, theme) => {
    render(props());
    const surface = host.querySelector(".calendar-surface") as HTMLElement;
    if (theme) surface.setAttribute("data-theme", theme);
    act(() => {
      window.dispatchEvent(new Event("beforeprint"));
    });
    expect(surface.getAttribute("data-theme")).toBe("light");
    act(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(surface.getAttribute("data-theme")).toBe(theme);
  });
});

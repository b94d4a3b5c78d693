// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { EventView } from "@pellory/contract";
import { CalendarSurface, type CalendarSurfaceProps } from "../views/CalendarSurface";
import type { CreateRange } from "../views/context";
import { gridCapabilities, toGridItem, type GridEvent } from "../views/gridEvent";
import { eventView, userId } from "../views/testViews";
import type { DateRange } from "../time/range";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const chicago = "America/Chicago";
const locked = { update: false, delete: false, move: false, invite: false, mode: null };
// Wednesday, March 4, 2026 in Chicago (UTC−6); the week runs from Sunday, March 1.
const seedViews: EventView[] = [
  eventView({ title: "Gym", start: "2026-03-04T16:00:00.000Z", end: "2026-03-04T17:00:00.000Z" }), // 10:00–11:00
  eventView({ title: "Stand-up", start: "2026-03-04T19:00:00.000Z", end: "2026-03-04T19:15:00.000Z" }), // 13:00–13:15
  eventView({ title: "Offsite", allDay: true, start: "2026-03-05T00:00:00.000Z", end: "2026-03-06T00:00:00.000Z" }),
  eventView({ title: "Board meeting", start: "2026-03-06T16:00:00.000Z", end: "2026-03-06T17:00:00.000Z", capabilities: locked }),
];

type Call = [string, ...unknown[]];

describe("keyboard editing of the grids", () => {
  let root: Root;
  let host: HTMLElement;
  let views: Map<string, EventView>;
  let items: GridEvent[];
  let range: DateRange;
  let view: CalendarSurfaceProps["view"];
  const calls: Call[] = [];

  const byTitle = (title: string) => items.find((i) => i.title === title) as GridEvent;
  const capabilities = (item: GridEvent) => gridCapabilities(views.get(item.id));
  const colorFor = () => ({ kind: "calendar" as const, hue: "blue" as const });
  // The owner applies each change at once, as the optimistic update does.
  let held: [string, CreateRange][] | null = null;
  const apply = (id: string, next: CreateRange) => {
    if (held) {
      held.push([id, next]);
      return;
    }
    items = items.map((i) => (i.id === id ? { ...i, start: next.start, end: next.end, allDay: next.allDay } : i));
    render();
  };
  function render() {
    const props: CalendarSurfaceProps = {
      view, range, timeZone: chicago, events: items, density: "comfortable", capabilities, colorFor,
      onOpen: (id) => calls.push(["open", id]),
      onCreate: (r) => calls.push(["create", r]),
      onMove: (id, r) => {
        calls.push(["move", id, r]);
        apply(id, r);
      },
      onResize: (id, r) => {
        calls.push(["resize", id, r]);
        apply(id, r);
      },
      onRangeChange: (r) => {
        calls.push(["range", r]);
        range = r;
        render();
      },
      weekStartsOn: 0,
      now: Date.parse("2026-03-04T15:00:00Z"),
    };
    act(() => root.render(<CalendarSurface {...props} />));
  }

  const pane = () => host.querySelector('[data-pane="current"]') as HTMLElement;
  const cursor = () => pane().querySelector("[data-slot-cursor]") as HTMLElement;
  const pill = (title: string, scope: ParentNode = pane()) =>
    [...scope.querySelectorAll<HTMLElement>("[data-event-key] > button")].find((b) => b.textContent?.includes(title)) as HTMLElement;
  const press = (key: string, mods: { alt?: boolean; shift?: boolean; ctrl?: boolean } = {}) =>
    act(() => {
      (document.activeElement as HTMLElement).dispatchEvent(
        new KeyboardEvent("keydown", { key, altKey: mods.alt ?? false, shiftKey: mods.shift ?? false, ctrlKey: mods.ctrl ?? false, bubbles: true, cancelable: true }),
      );
    });
  const settle = () => act(async () => {
    await Promise.resolve();
  });
  const heard = () => (host.querySelector('[aria-live="polite"][role="status"]') as HTMLElement).textContent;
  const focusedLabel = () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent;
  const tabStops = () => [...pane().querySelectorAll('[tabindex="0"]')];

  beforeEach(() => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    calls.length = 0;
    held = null;
    views = new Map(seedViews.map((v) => [v.instanceId, v]));
    items = seedViews.map((v) => toGridItem(v, { name: "Work" }, "Alex Morgan", userId));
    range = { start: "2026-03-01", days: 7 };
    view = "week";
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  test("one tab stop, the slot cursor at 09:00 today, moved by arrows, Home, End and PageDown", async () => {
    render();
    expect(tabStops()).toEqual([cursor()]);
    expect(cursor().getAttribute("aria-label")).toBe("Wednesday, March 4, 9:00 AM to 9:30 AM");
    expect(host.querySelector("[data-cal-grid]")).toBe(host.querySelector('[data-testid="time-grid"]'));
    act(() => cursor().focus());
    const steps: [string, { ctrl?: boolean }, string][] = [
      ["ArrowDown", {}, "Wednesday, March 4, 9:30 AM to 10:00 AM"],
      ["ArrowDown", {}, "Gym"],
      ["ArrowDown", {}, "Wednesday, March 4, 10:30 AM to 11:00 AM"],
      ["ArrowRight", {}, "Thursday, March 5, 10:30 AM to 11:00 AM"],
      ["PageUp", {}, "Thursday, March 5, 9:30 AM to 10:00 AM"],
      ["Home", {}, "Thursday, March 5, 12:00 AM to 12:30 AM"],
      ["ArrowUp", {}, "Offsite"],
      ["ArrowLeft", {}, "Wednesday, March 4, all day"],
      ["End", {}, "Wednesday, March 4, 11:30 PM to 12:00 AM"],
      ["Home", { ctrl: true }, "Sunday, March 1, all day"],
    ];
    for (const [key, mods, expected] of steps) {
      press(key, mods);
      await settle();
      expect(focusedLabel(), key).toContain(expected);
    }
    // Still one tab stop, now the focused slot.
    expect(tabStops()).toEqual([cursor()]);
    press("ArrowDown");
    await settle();
    expect(pill("Gym").tabIndex).toBe(-1);
  });

  test("an event focused by keyboard becomes the tab stop instead of the cursor", async () => {
    render();
    act(() => pill("Gym").focus());
    await settle();
    expect(tabStops()).toEqual([pill("Gym")]);
    expect(cursor().tabIndex).toBe(-1);
  });

  test("ArrowRight from the last column pages to the next week, cursor in its first column at the same time", async () => {
    render();
    act(() => cursor().focus());
    for (let i = 0; i < 3; i++) press("ArrowRight"); // Thursday, Friday, Saturday
    await settle();
    expect(focusedLabel()).toBe("Saturday, March 7, 9:00 AM to 9:30 AM");
    press("ArrowRight");
    await settle();
    expect(calls).toEqual([["range", { start: "2026-03-08", days: 7 }]]);
    expect(document.activeElement).toBe(cursor());
    expect(focusedLabel()).toBe("Sunday, March 8, 9:00 AM to 9:30 AM");
    press("ArrowLeft");
    await settle();
    expect(calls[1]).toEqual(["range", { start: "2026-03-01", days: 7 }]);
    expect(focusedLabel()).toBe("Saturday, March 7, 9:00 AM to 9:30 AM");
  });

  test.each([
    ["Enter on a slot", "Enter", { start: "2026-03-04T15:00:00Z", end: "2026-03-04T15:30:00Z", allDay: false }, "New event, 9:00 AM to 9:30 AM, Wednesday, March 4"],
    ["Space on a slot", " ", { start: "2026-03-04T15:00:00Z", end: "2026-03-04T15:30:00Z", allDay: false }, "New event, 9:00 AM to 9:30 AM, Wednesday, March 4"],
    ["N on a slot", "n", { start: "2026-03-04T15:00:00Z", end: "2026-03-04T15:30:00Z", allDay: false }, "New event, 9:00 AM to 9:30 AM, Wednesday, March 4"],
  ])("%s creates the default length there and announces it", async (_name, key, range, text) => {
    render();
    act(() => cursor().focus());
    press(key);
    expect(calls).toEqual([["create", range]]);
    await vi.waitFor(() => expect(heard()).toBe(text), { timeout: 10_000 });
  });

  test("N at an all-day stop creates a one-day all-day event", async () => {
    render();
    act(() => cursor().focus());
    press("ArrowLeft");
    press("Home", { ctrl: true }); // Sunday's all-day slot
    await settle();
    press("N");
    expect(calls).toEqual([["create", { start: "2026-03-01", end: "2026-03-02", allDay: true }]]);
  });

  test("Enter on an event opens it through its pill and creates nothing", async () => {
    render();
    act(() => pill("Gym").focus());
    press("Enter");
    act(() => pill("Gym").click());
    expect(calls.map((c) => c[0])).toEqual(["open"]);
  });

  test.each([
    { name: "Alt+ArrowDown moves a timed event one snap step", title: "Gym", key: "ArrowDown", shift: false,
      call: ["move", { start: "2026-03-04T16:15:00Z", end: "2026-03-04T17:15:00Z", allDay: false }], text: "Moved Gym to 10:15 AM to 11:15 AM, Wednesday, March 4" },
    { name: "Alt+ArrowUp moves it one step earlier", title: "Gym", key: "ArrowUp", shift: false,
      call: ["move", { start: "2026-03-04T15:45:00Z", end: "2026-03-04T16:45:00Z", allDay: false }], text: "Moved Gym to 9:45 AM to 10:45 AM, Wednesday, March 4" },
    { name: "Alt+Shift+ArrowDown moves its end", title: "Gym", key: "ArrowDown", shift: true,
      call: ["resize", { start: "2026-03-04T16:00:00.000Z", end: "2026-03-04T17:15:00Z", allDay: false }], text: "Gym now 10:00 AM to 11:15 AM, Wednesday, March 4" },
    { name: "Alt+ArrowRight moves it to the next day", title: "Gym", key: "ArrowRight", shift: false,
      call: ["move", { start: "2026-03-05T16:00:00Z", end: "2026-03-05T17:00:00Z", allDay: false }], text: "Moved Gym to 10:00 AM to 11:00 AM, Thursday, March 5" },
    { name: "Alt+Shift+ArrowRight extends an all-day event by a day", title: "Offsite", key: "ArrowRight", shift: true,
      call: ["resize", { start: "2026-03-05", end: "2026-03-07", allDay: true }], text: "Offsite now All day, Thursday, March 5 to Friday, March 6" },
    { name: "Alt+ArrowLeft moves an all-day event a day earlier", title: "Offsite", key: "ArrowLeft", shift: false,
      call: ["move", { start: "2026-03-04", end: "2026-03-05", allDay: true }], text: "Moved Offsite to All day, Wednesday, March 4" },
  ])("$name, announces it and keeps the event focused", async ({ title, key, shift, call, text }) => {
    render();
    const id = byTitle(title).id;
    act(() => pill(title).focus());
    press(key, { alt: true, shift });
    expect(calls).toEqual([[call[0], id, call[1]]]);
    await settle();
    expect(document.activeElement).toBe(pill(title));
    expect(tabStops()).toEqual([pill(title)]);
    await vi.waitFor(() => expect(heard()).toBe(text), { timeout: 10_000 });
  });

  test.each([
    { name: "Alt+ArrowDown on an all-day event only gives the hint", title: "Offsite", key: "ArrowDown", shift: false, text: "All-day events move by whole days: use Alt with Left or Right" },
    { name: "an event without the move capability", title: "Board meeting", key: "ArrowDown", shift: false, text: "Board meeting can't be moved" },
    { name: "resizing an event without the capability", title: "Board meeting", key: "ArrowDown", shift: true, text: "Board meeting can't be resized" },
  ])("$name reports nothing and announces why", async ({ title, key, shift, text }) => {
    render();
    act(() => pill(title).focus());
    press(key, { alt: true, shift });
    expect(calls).toEqual([]);
    await vi.waitFor(() => expect(heard()).toBe(text), { timeout: 10_000 });
  });

  test.each([
    ["Alt+Shift+ArrowUp on a one-step event (its end cannot move)", "Stand-up", "ArrowUp", true],
    ["Alt+Shift+ArrowLeft on a timed event", "Gym", "ArrowLeft", true],
  ])("%s reports nothing", (_name, title, key, shift) => {
    render();
    act(() => pill(title).focus());
    press(key, { alt: true, shift });
    expect(calls).toEqual([]);
  });

  test("focus waits for the moved event to land elsewhere, then follows it to its new column", async () => {
    // The owner applies the move only later, as a slow optimistic update would.
    render();
    const gym = byTitle("Gym");
    act(() => pill("Gym").focus());
    held = [];
    press("ArrowRight", { alt: true });
    const [change] = held;
    held = null;
    expect(change?.[0]).toBe(gym.id);
    await settle();
    // Not landed yet: focus stays where it was.
    expect(document.activeElement).toBe(pill("Gym"));
    apply(gym.id, change?.[1] as CreateRange);
    await settle();
    const focused = document.activeElement?.closest("[data-event-key]");
    expect(focused?.getAttribute("data-event-key")).toBe(`${gym.id}@2026-03-05`);
  });

  describe("the month grid", () => {
    const cell = (date: string) => host.querySelector(`[data-month-cell][data-date="${date}"]`) as HTMLElement;
    const month = () => host.querySelector('[data-testid="month-grid"]') as HTMLElement;

    beforeEach(() => {
      view = "month";
      range = { start: "2026-03-01", days: 35 };
    });

    test("today's cell is the one tab stop; arrows, Home and End move it", async () => {
      render();
      expect(month().getAttribute("data-cal-grid")).toBe("month");
      expect([...month().querySelectorAll('[tabindex="0"]')]).toEqual([cell("2026-03-04")]);
      act(() => cell("2026-03-04").focus());
      for (const [key, date] of [["ArrowDown", "2026-03-11"], ["ArrowRight", "2026-03-12"], ["Home", "2026-03-08"], ["End", "2026-03-14"], ["ArrowUp", "2026-03-07"]] as const) {
        press(key);
        await settle();
        expect(document.activeElement, key).toBe(cell(date));
      }
      expect([...month().querySelectorAll('[tabindex="0"]')]).toEqual([cell("2026-03-07")]);
    });

    test("PageDown pages a month and moves focus 28 days", async () => {
      render();
      act(() => cell("2026-03-04").focus());
      press("PageDown");
      await settle();
      expect(calls[0]?.[0]).toBe("range");
      expect((calls[0]?.[1] as DateRange).start).toBe("2026-03-29");
      expect(document.activeElement).toBe(cell("2026-04-01"));
    });

    test("Enter goes to the first chip of a cell and creates on an empty one; N and Space create", async () => {
      render();
      act(() => cell("2026-03-05").focus());
      press("Enter");
      expect(document.activeElement).toBe(pill("Offsite", month()));
      press("Escape");
      expect(document.activeElement).toBe(cell("2026-03-05"));
      act(() => cell("2026-03-10").focus());
      press("Enter");
      press("N");
      press(" ");
      expect(calls).toEqual(Array(3).fill(["create", { start: "2026-03-10", end: "2026-03-11", allDay: true }]));
    });

    test("Alt+ArrowDown moves an event one week later and keeps it focused after the update", async () => {
      render();
      const gym = byTitle("Gym");
      act(() => pill("Gym", month()).focus());
      press("ArrowDown", { alt: true });
      // The wall time stays across the spring change of March 8.
      expect(calls).toEqual([["move", gym.id, { start: "2026-03-11T15:00:00Z", end: "2026-03-11T16:00:00Z", allDay: false }]]);
      await settle();
      expect(document.activeElement?.closest("[data-event-key]")?.getAttribute("data-event-key")).toBe(`${gym.id}@2026-03-11`);
      await vi.waitFor(() => expect(heard()).toBe("Moved Gym to 10:00 AM to 11:00 AM, Wednesday, March 11"), { timeout: 10_000 });
    });

    test("a chip without the move capability announces it", async () => {
      render();
      act(() => pill("Board meeting", month()).focus());
      press("ArrowLeft", { alt: true });
      expect(calls).toEqual([]);
      await vi.waitFor(() => expect(heard()).toBe("Board meeting can't be moved"), { timeout: 10_000 });
    });
  });
});

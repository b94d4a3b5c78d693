// @vitest-environment happy-dom
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import type { DateRange } from "../time/range";
import { MiniMonth } from "./MiniMonth";
import { datesWithEvents, focusAfterKey, initialFocusDate, miniMonthDates, shiftDateByMonths, shiftYearMonth } from "./miniMonthModel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("mini month dates", () => {
  test.each([
    ["March 2026, Monday weeks", "2026-03", 1, "2026-02-23", "2026-04-05"],
    ["March 2026, Sunday weeks (the 1st is a Sunday)", "2026-03", 0, "2026-03-01", "2026-04-11"],
    ["February 2026, Monday weeks", "2026-02", 1, "2026-01-26", "2026-03-08"],
    ["January 2027 across the year end", "2027-01", 0, "2026-12-27", "2027-02-06"],
  ] as const)("%s", (_name, month, weekStartsOn, first, last) => {
    const dates = miniMonthDates(month, weekStartsOn);
    expect(dates).toHaveLength(42);
    expect(dates[0]).toBe(first);
    expect(dates[41]).toBe(last);
    expect(new Set(dates).size).toBe(42);
  });

  test.each([
    ["2026-01-31", 1, "2026-02-28"],
    ["2024-01-31", 1, "2024-02-29"],
    ["2026-03-31", -1, "2026-02-28"],
    ["2026-12-15", 1, "2027-01-15"],
    ["2026-01-10", -1, "2025-12-10"],
  ] as const)("%s moved by %i month(s) is %s", (date, delta, expected) => {
    expect(shiftDateByMonths(date, delta)).toBe(expected);
  });

  test("months page across year ends", () => {
    expect(shiftYearMonth("2026-12", 1)).toBe("2027-01");
    expect(shiftYearMonth("2026-01", -1)).toBe("2025-12");
    expect(shiftYearMonth("2026-03", -15)).toBe("2024-12");
  });

  test.each([
    // 2026-03-04 is a Wednesday.
    ["ArrowLeft", 1, "2026-03-03"],
    ["ArrowRight", 1, "2026-03-05"],
    ["ArrowUp", 1, "2026-02-25"],
    ["ArrowDown", 1, "2026-03-11"],
    ["Home", 1, "2026-03-02"],
    ["End", 1, "2026-03-08"],
    ["Home", 0, "2026-03-01"],
    ["End", 0, "2026-03-07"],
    ["PageUp", 1, "2026-02-04"],
    ["PageDown", 1, "2026-04-04"],
    ["a", 1, null],
    ["Tab", 1, null],
  ] as const)("%s (weeks from %i) moves focus from Wednesday, March 4 to %s", (key, weekStartsOn, expected) => {
    expect(focusAfterKey("2026-03-04", key, weekStartsOn)).toBe(expected);
  });

  test("focus starts on today in today's month, else on the 1st", () => {
    expect(initialFocusDate("2026-03", "2026-03-04")).toBe("2026-03-04");
    expect(initialFocusDate("2026-04", "2026-03-04")).toBe("2026-04-01");
  });

  test("days with events: all-day spans end exclusively, timed events by their local days, only shown dates", () => {
    const dates = miniMonthDates("2026-03", 1);
    const marked = datesWithEvents(
      [
        { allDay: true, start: "2026-03-09", end: "2026-03-12" },
        { allDay: true, start: "2026-03-20", end: "2026-03-20" }, // end not after start: one day
        // 22:00 to 06:00 in Chicago touches two days; ending at midnight does not touch the next.
        { allDay: false, start: "2026-03-17T03:00:00Z", end: "2026-03-17T11:00:00Z" },
        { allDay: false, start: "2026-03-25T15:00:00Z", end: "2026-03-26T05:00:00Z" },
        { allDay: false, start: "2026-03-28T15:00:00Z", end: "2026-03-28T15:00:00Z" },
        // Reaches into the panel from before its first date.
        { allDay: true, start: "2026-02-20", end: "2026-02-24" },
        { allDay: false, start: "2026-05-01T15:00:00Z", end: "2026-05-01T16:00:00Z" },
      ],
      dates,
      "America/Chicago",
    );
    expect([...marked].sort()).toEqual([
      "2026-02-23", "2026-03-09", "2026-03-10", "2026-03-11", "2026-03-16", "2026-03-17", "2026-03-20", "2026-03-25", "2026-03-28",
    ]);
  });
});

describe("MiniMonth", () => {
  let root: Root;
  let host: HTMLElement;
  let selections: string[];
  let monthChanges: string[];
  beforeEach(() => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    selections = [];
    monthChanges = [];
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  function Harness({ start, selected, marked }: { start: string; selected?: DateRange; marked?: string[] }) {
    const [month, setMonth] = useState(start);
    return (
      <MiniMonth
        month={month}
        today="2026-03-04"
        weekStartsOn={1}
        locale="en-US"
        {...(selected ? { selected } : {})}
        markedDates={new Set(marked ?? [])}
        onSelectDate={(d) => selections.push(d)}
        onMonthChange={(m) => {
          monthChanges.push(m);
          setMonth(m);
        }}
      />
    );
  }

  const render = (props: Parameters<typeof Harness>[0]) => act(() => root.render(<Harness {...props} />));
  const day = (date: string) => host.querySelector<HTMLButtonElement>(`button[data-date="${date}"]`);
  const tabStops = () => [...host.querySelectorAll<HTMLButtonElement>("button[data-date]")].filter((b) => b.tabIndex === 0).map((b) => b.dataset.date);
  const title = () => host.querySelector("h2")?.textContent;
  const press = (key: string) =>
    act(() => {
      (document.activeElement as HTMLElement).dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
    });

  test("draws 42 days under a politely announced month title with long weekday labels", () => {
    render({ start: "2026-03" });
    expect(host.querySelectorAll("button[data-date]")).toHaveLength(42);
    expect(title()).toBe("March 2026");
    expect(host.querySelector("h2")?.getAttribute("aria-live")).toBe("polite");
    const headers = [...host.querySelectorAll("th")].map((th) => [th.getAttribute("aria-label"), th.textContent]);
    expect(headers[0]).toEqual(["Monday", "M"]);
    expect(headers[6]).toEqual(["Sunday", "S"]);
    expect(day("2026-03-04")?.dataset.today).toBe("true");
    expect(day("2026-03-04")?.getAttribute("aria-label")).toBe("Wednesday, March 4, 2026, today");
    expect(day("2026-02-23")?.dataset.outside).toBe("true");
    expect(day("2026-03-31")?.dataset.outside).toBeUndefined();
  });

  test("one tab stop: today in its month, the 1st in another", () => {
    render({ start: "2026-03" });
    expect(tabStops()).toEqual(["2026-03-04"]);
    act(() => host.querySelector<HTMLButtonElement>('[aria-label="Next month"]')?.click());
    expect(title()).toBe("April 2026");
    expect(tabStops()).toEqual(["2026-04-01"]);
    expect(monthChanges).toEqual(["2026-04"]);
    act(() => host.querySelector<HTMLButtonElement>('[aria-label="Previous month"]')?.click());
    act(() => host.querySelector<HTMLButtonElement>('[aria-label="Previous month"]')?.click());
    expect(monthChanges).toEqual(["2026-04", "2026-03", "2026-02"]);
    expect(tabStops()).toEqual(["2026-02-01"]);
  });

  test("arrow, Home/End and Page keys move the one tab stop and the focus; leaving the month pages it", () => {
    render({ start: "2026-03" });
    act(() => day("2026-03-04")?.focus());
    press("ArrowDown");
    expect(document.activeElement).toBe(day("2026-03-11"));
    press("End");
    expect(document.activeElement).toBe(day("2026-03-15"));
    press("Home");
    expect(document.activeElement).toBe(day("2026-03-09"));
    press("ArrowLeft");
    expect(document.activeElement).toBe(day("2026-03-08"));
    expect(tabStops()).toEqual(["2026-03-08"]);
    expect(monthChanges).toEqual([]);
    press("PageDown");
    expect(monthChanges).toEqual(["2026-04"]);
    expect(title()).toBe("April 2026");
    expect(document.activeElement).toBe(day("2026-04-08"));
    // Into the dimmed days of the next row up: the month follows the focus.
    for (let i = 0; i < 2; i++) press("ArrowUp");
    expect(document.activeElement).toBe(day("2026-03-25"));
    expect(monthChanges).toEqual(["2026-04", "2026-03"]);
    expect(tabStops()).toEqual(["2026-03-25"]);
    expect(selections).toEqual([]);
  });

  test("clicking a day selects it, days of other months too", () => {
    render({ start: "2026-03" });
    act(() => day("2026-03-19")?.click());
    act(() => day("2026-04-02")?.click());
    expect(selections).toEqual(["2026-03-19", "2026-04-02"]);
  });

  test.each([
    ["a week", { start: "2026-03-09", days: 7 }, ["2026-03-09"], 7],
    ["one day", { start: "2026-03-18", days: 1 }, ["2026-03-16"], 1],
    ["three days across a week boundary", { start: "2026-03-14", days: 3 }, ["2026-03-09", "2026-03-16"], 3],
    ["a period outside the shown weeks", { start: "2026-05-04", days: 7 }, [], 0],
  ] as const)("highlights the rows holding %s", (_name, selected, rowStarts, selectedDays) => {
    render({ start: "2026-03", selected });
    const rows = [...host.querySelectorAll("tbody tr[data-highlighted]")].map((tr) => tr.querySelector("button")?.dataset.date);
    expect(rows).toEqual(rowStarts);
    const chosen = [...host.querySelectorAll('td[aria-selected="true"] button')].map((b) => (b as HTMLElement).dataset.date);
    expect(chosen).toHaveLength(selectedDays);
  });

  test("marked days get a dot, today does not", () => {
    render({ start: "2026-03", marked: ["2026-03-04", "2026-03-10", "2026-04-01"] });
    const dotted = [...host.querySelectorAll("button[data-marked]")].map((b) => (b as HTMLElement).dataset.date);
    expect(dotted).toEqual(["2026-03-10", "2026-04-01"]);
    expect(day("2026-03-10")?.getAttribute("aria-label")).toBe("Tuesday, March 10, 2026, has events");
    expect(day("2026-03-04")?.getAttribute("aria-label")).toBe("Wednesday, March 4, 2026, today, has events");
    expect(day("2026-03-11")?.getAttribute("aria-label")).toBe("Wednesday, March 11, 2026");
  });
});

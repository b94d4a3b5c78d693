// @vitest-environment happy-dom
// The guests field's chips: one tab stop, the keys that move between chips and remove them,
// where focus goes after a removal, and what a screen reader is told.
import { act, useState } from "react";
import { I18nProvider } from "react-aria-components";
import { describe, expect, test } from "vitest";
import { GuestsField } from "./GuestsField";
import { rootEachTest } from "../../testing/rootEachTest";

const dom = rootEachTest();

const four = ["ann@example.com", "bob@example.com", "cat@example.com", "dan@example.com"];

let current: string[] = [];
function Guests({ initial }: { initial: string[] }) {
  const [value, setValue] = useState(initial);
  current = value;
  return <GuestsField value={value} onChange={setValue} />;
}

function mount(initial: string[], locale = "en-US") {
  act(() => dom.root.render(<I18nProvider locale={locale}><Guests initial={initial} /></I18nProvider>));
}

const grid = () => dom.host.querySelector<HTMLElement>('[role="grid"][aria-label="Guests"]');
const rows = () => [...dom.host.querySelectorAll<HTMLElement>('[role="grid"] [role="row"]')];
const row = (guest: string) => rows().find((r) => r.dataset.key === guest)!;
const focusedGuest = () => (document.activeElement as HTMLElement | null)?.dataset.key ?? null;
const tabStops = () => rows().filter((r) => r.tabIndex === 0).map((r) => r.dataset.key);

function press(key: string) {
  act(() => {
    document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });
}

describe("guest chips", () => {
  test.each([
    // from, key, focus after
    [0, "ArrowRight", 1],
    [2, "ArrowLeft", 1],
    [3, "ArrowRight", 0],
    [0, "ArrowLeft", 3],
    [1, "ArrowDown", 2],
    [1, "ArrowUp", 0],
    [2, "Home", 0],
    [1, "End", 3],
  ])("from chip %i, %s moves focus to chip %i and the tab stop with it", (from, key, to) => {
    mount(four);
    act(() => row(four[from]!).focus());
    press(key);
    expect(focusedGuest()).toBe(four[to]);
    expect(tabStops()).toEqual([four[to]]);
    expect(current).toEqual(four);
  });

  test.each([
    // from, key, focus after, guests left
    [1, "Delete", "cat@example.com", ["ann@example.com", "cat@example.com", "dan@example.com"]],
    [0, "Backspace", "bob@example.com", ["bob@example.com", "cat@example.com", "dan@example.com"]],
    [3, "Delete", "cat@example.com", ["ann@example.com", "bob@example.com", "cat@example.com"]],
  ])("from chip %i, %s removes it and focus goes to %s", (from, key, focus, left) => {
    mount(four);
    act(() => row(four[from]!).focus());
    press(key);
    expect(current).toEqual(left);
    expect(rows().map((r) => r.dataset.key)).toEqual(left);
    expect(focusedGuest()).toBe(focus);
    expect(tabStops()).toEqual([focus]);
  });

  test("removing the only guest by key hands focus to the text field", () => {
    mount(["ann@example.com"]);
    act(() => row("ann@example.com").focus());
    press("Backspace");
    expect(current).toEqual([]);
    expect(grid()).toBeNull();
    expect(document.activeElement).toBe(dom.host.querySelector('input[placeholder="Add people by e-mail"]'));
  });

  test("keys with a modifier, and other keys, do nothing", () => {
    mount(four);
    act(() => row(four[1]!).focus());
    act(() => {
      document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", ctrlKey: true, bubbles: true }));
    });
    press("x");
    expect(focusedGuest()).toBe(four[1]);
    expect(current).toEqual(four);
  });

  test("right to left, ArrowLeft goes on and ArrowRight goes back", () => {
    mount(four, "ar-EG");
    act(() => row(four[1]!).focus());
    press("ArrowLeft");
    expect(focusedGuest()).toBe(four[2]);
    press("ArrowRight");
    press("ArrowRight");
    expect(focusedGuest()).toBe(four[0]);
  });

  test("one tab stop, first chip until another is focused, and it stays after the list changes", () => {
    mount(four);
    expect(tabStops()).toEqual([four[0]]);
    expect(dom.host.querySelectorAll('[role="grid"] button[tabindex="0"]')).toHaveLength(0);
    act(() => row(four[2]!).focus());
    expect(tabStops()).toEqual([four[2]]);
    // A removal by the button elsewhere leaves the tab stop where it was.
    act(() => row(four[0]!).querySelector("button")!.click());
    expect(current).toEqual(four.slice(1));
    expect(tabStops()).toEqual([four[2]]);
  });

  test("a pointer removal of the focused chip moves focus to the next one", () => {
    mount(four);
    act(() => row(four[1]!).focus());
    act(() => row(four[1]!).querySelector("button")!.click());
    expect(current).toEqual([four[0], four[2], four[3]]);
    expect(focusedGuest()).toBe(four[2]);
  });

  test("over many guests, keys cross the chips' blocks and a removal at a block's edge keeps focus", () => {
    const many = Array.from({ length: 60 }, (_, i) => `guest${i}@example.com`);
    mount(many);
    expect(rows().map((r) => r.dataset.key)).toEqual(many);
    act(() => row(many[0]!).focus());
    press("End");
    expect(focusedGuest()).toBe(many[59]);
    press("Home");
    for (let i = 0; i < 23; i++) press("ArrowDown");
    expect(focusedGuest()).toBe(many[23]);
    press("Delete");
    press("ArrowDown");
    press("Delete");
    const left = many.filter((_, i) => i !== 23 && i !== 25);
    expect(current).toEqual(left);
    expect(rows().map((r) => r.dataset.key)).toEqual(left);
    expect(focusedGuest()).toBe(many[26]);
    press("ArrowUp");
    expect(focusedGuest()).toBe(many[24]);
  });

  test("a grid of rows named by guest, each with a remove button and the keys described", () => {
    mount(four);
    expect(grid()).not.toBeNull();
    expect(rows().map((r) => r.getAttribute("aria-label"))).toEqual(four);
    for (const r of rows()) {
      expect(r.querySelectorAll('[role="gridcell"]')).toHaveLength(1);
      expect(r.querySelector("button")?.getAttribute("aria-label")).toBe(`Remove ${r.dataset.key}`);
      const description = document.getElementById(r.getAttribute("aria-describedby") ?? "");
      expect(description?.textContent).toMatch(/Delete or Backspace/);
    }
  });
});

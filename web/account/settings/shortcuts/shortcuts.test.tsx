// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ShellSlotsProvider, type ShellSlots } from "../../../data/services/context";
import { baseShortcuts } from "../../../design/shortcuts";
import { principalShortcutBindings } from "../../../delegation/principals/shortcuts";
import { ShortcutsSection } from "./ShortcutsSection";
import { rootEachTest } from "../../../design/testing/rootEachTest";

const dom = rootEachTest();

afterEach(() => {
  delete (navigator as { platform?: string }).platform;
});

function setPlatform(platform: string) {
  Object.defineProperty(navigator, "platform", { value: platform, configurable: true });
}

/** Each card's title with its rows as label and shown key caps. */
function render(slots: ShellSlots): { group: string; rows: [string, string[]][] }[] {
  act(() => dom.root.render(<ShellSlotsProvider slots={slots}><ShortcutsSection /></ShellSlotsProvider>));
  return [...dom.host.querySelectorAll("section")].map((card) => ({
    group: card.querySelector("h2, h3")!.textContent!,
    rows: [...card.querySelectorAll("dl > div")].map((row) => [
      row.querySelector("dt")!.textContent!,
      [...row.querySelectorAll("kbd")].map((k) => k.textContent!),
    ]),
  }));
}

const labelsOf = (group: string) => baseShortcuts.filter((s) => s.group === group).map((s) => s.label);

describe("the keyboard shortcuts section", () => {
  it("lists the registry, then the three extra rows, then the slot's keys, group by group", () => {
    setPlatform("Linux x86_64");
    const cards = render({ shortcuts: principalShortcutBindings(false) });
    expect(cards.map((c) => c.group)).toEqual(["Navigation", "Views", "Events", "General"]);
    const labels = Object.fromEntries(cards.map((c) => [c.group, c.rows.map(([label]) => label)]));
    expect(labels).toEqual({
      Navigation: [...labelsOf("Navigation"), "Switch whose calendars you see", "Me, then each calendar owner you help, in order"],
      Views: [...labelsOf("Views"), "Household view (and back)"],
      Events: [...labelsOf("Events"), "Quick add", "Move the focused event", "Change when the focused event ends"],
      General: [...labelsOf("General"), "Approvals and notifications"],
    });
  });

  it.each([
    ["Linux", "Linux x86_64", false, { Settings: ["Ctrl", ","], "Approvals and notifications": ["Ctrl", "I"], "Me, then each calendar owner you help, in order": ["Alt", "1", "–", "9"] }],
    ["Apple", "MacIntel", true, { Settings: ["⌘", ","], "Approvals and notifications": ["⌘", "I"], "Me, then each calendar owner you help, in order": ["⌥", "1", "–", "9"] }],
  ])("shows the command key as this platform names it (%s), other caps as written", (_name, platform, apple, expected) => {
    setPlatform(platform);
    const rows = Object.fromEntries(render({ shortcuts: principalShortcutBindings(apple) }).flatMap((c) => c.rows));
    expect(rows).toMatchObject({
      ...expected,
      "Switch whose calendars you see": ["P"],
      "Quick add": ["⌃", "Space"],
      "Change when the focused event ends": ["⌥", "⇧", "↑", "↓"],
      "Calendar sets (0 shows all)": ["0", "–", "9"],
    });
  });

  it("lists only the shell's own keys when no screen fills the slot", () => {
    setPlatform("Linux x86_64");
    const cards = render({});
    const general = cards.find((c) => c.group === "General")!;
    expect(general.rows).toEqual([["Keyboard shortcuts", ["?"]]]);
    expect(cards.flatMap((c) => c.rows).map(([label]) => label)).not.toContain("Household view (and back)");
  });
});

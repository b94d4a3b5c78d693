import { describe, expect, it } from "vitest";
import type { Me } from "@pellory/contract";
import { currentChoiceKey, principalChoices, switchTarget, type SwitchFrom } from "./choices";
import { altDigit } from "./shortcuts";

const ME = "01900000-0000-7000-8000-0000000000a1";
const owner = (n: number) => `01900000-0000-7000-8000-0000000001${String(n).padStart(2, "0")}`;

function meWith(owners: number, name: string | null = "Alex Morgan"): Me {
  return {
    user: { id: ME, name, email: "alex@example.com", timeZone: "UTC", weekStartsOn: 1 } as Me["user"],
    principals: [
      { userId: ME, kind: "self", displayName: "Alex Morgan", email: "alex@example.com", hue: 10, delegationId: null },
      ...Array.from({ length: owners }, (_, i) => ({
        userId: owner(i + 1), kind: "delegate" as const, displayName: `Owner ${i + 1}`, email: `o${i + 1}@example.com`, hue: 150, delegationId: null,
      })),
    ] as Me["principals"],
  };
}

describe("choices", () => {
  it("gives Me and the first eight of ten owners Alt+1 to Alt+9; the rest and Household have none or H", () => {
    const choices = principalChoices(meWith(10), false);
    expect(choices.map((c) => [c.key === ME ? "me" : c.label, c.shortcut])).toEqual([
      ["Me", "Alt+1"],
      ...Array.from({ length: 8 }, (_, i) => [`Owner ${i + 1}`, `Alt+${i + 2}`]),
      ["Owner 9", null],
      ["Owner 10", null],
      ["Household", "H"],
    ]);
    expect(choices[0]).toMatchObject({ key: "self", kind: "self", userId: ME, name: "Alex Morgan", hue: "rose" });
    expect(choices[11]).toMatchObject({ key: "household", kind: "household", userId: null, hue: "green" });
    expect(principalChoices(meWith(1), true).map((c) => c.shortcut)).toEqual(["⌥1", "⌥2", "H"]);
  });

  it("names Me by the user's name or address when there is no self principal", () => {
    const me = { ...meWith(0, null), principals: [] } as Me;
    expect(principalChoices(me, false)[0]!.name).toBe("alex@example.com");
  });

  it.each([
    ["/household/2026-03-04", undefined, "household"],
    ["/household/not-a-date", owner(1), owner(1)],
    ["/w/2026-03-04", owner(2), owner(2)],
    ["/w/2026-03-04", ME, "self"],
    ["/w/2026-03-04", owner(9), "self"],
    ["/w/2026-03-04", undefined, "self"],
  ])("on %s with p %s the current choice is %s", (path, p, key) => {
    expect(currentChoiceKey(path, meWith(3), p)).toBe(key);
  });
});

describe("switching", () => {
  const from = (pathname: string, searchStr = "", remembered: SwitchFrom["remembered"] = null): SwitchFrom => ({
    pathname, searchStr, today: "2026-03-04", weekStartsOn: 1, remembered,
  });
  it.each([
    ["household from a month holding today opens today", "household", from("/m/2026-03"), "/household/2026-03-04"],
    ["household from a past week opens its anchor", "household", from("/w/2026-01-12"), "/household/2026-01-12"],
    ["household from the household view keeps its date", "household", from("/household/2026-02-02"), "/household/2026-02-02"],
    ["household from elsewhere opens today", "household", from("/settings/people"), "/household/2026-03-04"],
    ["an owner keeps the shown location and drops set and e", owner(1), from("/d/2026-02-10", "?set=x&e=y&p=z"), `/d/2026-02-10?p=${owner(1)}`],
    ["self drops p", "self", from("/w/2026-02-10", `?p=${owner(1)}`), "/w/2026-02-10"],
    ["from the household view, its date in the remembered view", owner(2), from("/household/2026-02-03", "", { view: "day", anchor: "2026-01-01" }), `/d/2026-02-03?p=${owner(2)}`],
    ["from the household view without a remembered view, the week", "self", from("/household/2026-02-03"), "/w/2026-02-03"],
    ["from settings, the remembered location", "self", from("/settings/people", "", { view: "agenda", anchor: "2026-02-01" }), "/a?date=2026-02-01"],
    ["from settings with nothing remembered, this week", owner(1), from("/audit"), `/w/2026-03-04?p=${owner(1)}`],
  ])("%s", (_name, key, at, href) => {
    expect(switchTarget(key, at)).toBe(href);
  });
});

describe("Alt with a digit", () => {
  const key = (init: Partial<KeyboardEvent>) => ({ altKey: false, ctrlKey: false, metaKey: false, shiftKey: false, ...init }) as KeyboardEvent;
  it.each([
    [{ altKey: true, key: "1", code: "Digit1" }, 1],
    [{ altKey: true, key: "¡", code: "Digit1" }, 1],
    [{ altKey: true, key: "9", code: "Digit9" }, 9],
    [{ altKey: true, key: "0", code: "Digit0" }, null],
    [{ altKey: true, ctrlKey: true, key: "2", code: "Digit2" }, null],
    [{ altKey: true, shiftKey: true, key: "2", code: "Digit2" }, null],
    [{ key: "2", code: "Digit2" }, null],
  ])("%o gives %s", (init, digit) => {
    expect(altDigit(key(init))).toBe(digit);
  });
});

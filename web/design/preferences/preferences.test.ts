// @vitest-environment happy-dom
import { beforeEach, describe, expect, test } from "vitest";
import { createPreferencesStore, defaultPreferences, preferencesKey } from "./preferences";

beforeEach(() => localStorage.clear());

function stored(): unknown {
  return JSON.parse(localStorage.getItem(preferencesKey) ?? "null");
}

describe("usePreferences", () => {
  test("starts with the defaults when nothing is stored", () => {
    const store = createPreferencesStore();
    expect(store.getState()).toMatchObject(defaultPreferences);
  });

  test("writes only the five fields, under version 1, on every change", () => {
    const store = createPreferencesStore();
    store.getState().setTheme("dark");
    store.getState().setDensity("compact");
    store.getState().setOverlap("cascade");
    store.getState().dismissInstallHint();
    expect(stored()).toEqual({
      state: { theme: "dark", density: "compact", overlap: "cascade", hiddenCalendars: {}, installHintDismissed: true },
      version: 1,
    });
  });

  test("reads the stored value when created", () => {
    localStorage.setItem(
      preferencesKey,
      JSON.stringify({ state: { theme: "light", density: "touch", overlap: "cascade", hiddenCalendars: { a: true }, installHintDismissed: true }, version: 1 }),
    );
    const s = createPreferencesStore().getState();
    expect([s.theme, s.density, s.overlap, s.hiddenCalendars, s.installHintDismissed]).toEqual(["light", "touch", "cascade", { a: true }, true]);
  });

  test.each([
    ["not JSON", "{theme: dark"],
    ["a number", "42"],
    ["an array", "[1,2]"],
    ["null state", JSON.stringify({ state: null, version: 1 })],
    ["wrong types", JSON.stringify({ state: { theme: 7, density: "huge", overlap: [], hiddenCalendars: "x", installHintDismissed: "yes" }, version: 1 })],
  ])("a corrupt stored value (%s) falls back to the defaults", (_name, text) => {
    localStorage.setItem(preferencesKey, text);
    expect(createPreferencesStore().getState()).toMatchObject(defaultPreferences);
  });

  test("keeps the valid fields of a partly corrupt value", () => {
    localStorage.setItem(
      preferencesKey,
      JSON.stringify({ state: { theme: "dark", density: 3, hiddenCalendars: { a: true, b: false, c: "yes" } }, version: 1 }),
    );
    const s = createPreferencesStore().getState();
    expect(s.theme).toBe("dark");
    expect(s.density).toBe("auto");
    expect(s.hiddenCalendars).toEqual({ a: true });
  });

  test("toggleCalendar shows, hides and flips", () => {
    const store = createPreferencesStore();
    const toggle = (id: string, visible?: boolean) => store.getState().toggleCalendar(id, visible);
    toggle("a");
    expect(store.getState().hiddenCalendars).toEqual({ a: true });
    toggle("a", false);
    expect(store.getState().hiddenCalendars).toEqual({ a: true });
    toggle("a");
    expect(store.getState().hiddenCalendars).toEqual({});
    toggle("b", false);
    toggle("b", true);
    toggle("c", true);
    expect(store.getState().hiddenCalendars).toEqual({});
    expect((stored() as { state: { hiddenCalendars: object } }).state.hiddenCalendars).toEqual({});
  });

  test("a refused write does not break the store", () => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
    try {
      const store = createPreferencesStore();
      expect(() => store.getState().setTheme("dark")).not.toThrow();
      expect(store.getState().theme).toBe("dark");
    } finally {
      Storage.prototype.setItem = original;
    }
  });
});

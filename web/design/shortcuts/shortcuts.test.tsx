// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import {
  baseShortcuts,
  bindShortcut,
  exactKey,
  isApplePlatform,
  keyGlyph,
  modKey,
  plainKey,
  shortcutById,
  UnknownShortcutError,
  useShortcuts,
  type ShortcutBinding,
} from "./index";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Harness({ bindings }: { bindings: readonly ShortcutBinding[] }) {
  useShortcuts(bindings);
  return null;
}

let root: Root;
let host: HTMLElement;
let fixture: HTMLElement;

// Every kind of place a key-down can start from, each with a stable test id.
const fixtureHtml = `
  <button data-id="button">b</button>
  <input data-id="input" />
  <textarea data-id="textarea"></textarea>
  <select data-id="select"><option>a</option></select>
  <div contenteditable="" data-id="editable-empty"></div>
  <div contenteditable="true"><span data-id="editable-child">x</span></div>
  <div contenteditable="false" data-id="editable-false"></div>
  <div role="textbox" data-id="role-textbox" tabindex="0"></div>
  <div role="combobox" data-id="role-combobox" tabindex="0"></div>
  <div role="spinbutton" data-id="role-spinbutton" tabindex="0"></div>
  <div role="dialog"><button data-id="dialog-button">d</button><input data-id="dialog-input" /></div>
  <div role="alertdialog"><button data-id="alertdialog-button">d</button></div>
  <div aria-modal="true"><button data-id="modal-button">d</button></div>
  <div aria-modal="false"><button data-id="nonmodal-button">d</button></div>
  <div data-cal-grid><button data-id="cal-grid-cell">c</button></div>
  <div role="grid"><div role="gridcell" tabindex="0" data-id="grid-cell">c</div></div>
`;

beforeEach(() => {
  host = document.createElement("div");
  fixture = document.createElement("div");
  fixture.innerHTML = fixtureHtml;
  document.body.append(host, fixture);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  fixture.remove();
});

function mount(bindings: readonly ShortcutBinding[]) {
  act(() => root.render(<Harness bindings={bindings} />));
}

function at(id: string | null): EventTarget {
  if (id === null) return document.body;
  const element = fixture.querySelector(`[data-id="${id}"]`);
  if (!element) throw new Error(`no fixture element ${id}`);
  return element;
}

function press(target: EventTarget, init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

type Flags = Pick<ShortcutBinding, "inInputs" | "inDialogs" | "yieldsToGrid">;

function binding(id: string, match: ShortcutBinding["match"], flags: Flags = {}, extra: Partial<ShortcutBinding> = {}) {
  const run = vi.fn();
  const made: ShortcutBinding = { id, keys: [], label: id, group: "General", match, run, ...flags, ...extra };
  return { made, run };
}

describe("firing rules: where the key-down starts", () => {
  const t = { key: "t" };
  const cases: [string, string | null, Flags, boolean][] = [
    ["the page background", null, {}, true],
    ["a button", "button", {}, true],
    ["an input", "input", {}, false],
    ["a textarea", "textarea", {}, false],
    ["a select", "select", {}, false],
    ['contenteditable ""', "editable-empty", {}, false],
    ['inside contenteditable "true"', "editable-child", {}, false],
    ['contenteditable "false"', "editable-false", {}, true],
    ["role textbox", "role-textbox", {}, false],
    ["role combobox", "role-combobox", {}, false],
    ["role spinbutton", "role-spinbutton", {}, false],
    ["an input, binding in inputs", "input", { inInputs: true }, true],
    ["role combobox, binding in inputs", "role-combobox", { inInputs: true }, true],
    ["a dialog", "dialog-button", {}, false],
    ["an alert dialog", "alertdialog-button", {}, false],
    ['aria-modal "true"', "modal-button", {}, false],
    ['aria-modal "false"', "nonmodal-button", {}, true],
    ["a dialog, binding in dialogs", "dialog-button", { inDialogs: true }, true],
    ["an input in a dialog, in dialogs only", "dialog-input", { inDialogs: true }, false],
    ["an input in a dialog, in inputs and dialogs", "dialog-input", { inInputs: true, inDialogs: true }, true],
    ["the calendar grid, not yielding", "cal-grid-cell", {}, true],
    ["the calendar grid, yielding", "cal-grid-cell", { yieldsToGrid: true }, false],
    ["a role grid cell, yielding", "grid-cell", { yieldsToGrid: true }, false],
    ["the background, yielding", null, { yieldsToGrid: true }, true],
  ];
  test.each(cases)("%s", (_name, target, flags, fires) => {
    const { made, run } = binding("t", plainKey("t"), flags);
    mount([made]);
    const event = press(at(target), t);
    expect(run).toHaveBeenCalledTimes(fires ? 1 : 0);
    expect(event.defaultPrevented).toBe(fires);
  });
});

describe("firing rules: the event itself", () => {
  const cases: [string, KeyboardEventInit, boolean][] = [
    ["a fresh key-down", { key: "t" }, true],
    ["an auto-repeat", { key: "t", repeat: true }, false],
    ["part of a composition", { key: "t", isComposing: true }, false],
  ];
  test.each(cases)("%s", (_name, init, fires) => {
    const { made, run } = binding("t", plainKey("t"));
    mount([made]);
    press(document.body, init);
    expect(run).toHaveBeenCalledTimes(fires ? 1 : 0);
  });

  test("a key whose default something else already prevented does not fire", () => {
    const { made, run } = binding("t", plainKey("t"));
    mount([made]);
    const button = at("button");
    button.addEventListener("keydown", (event) => event.preventDefault(), { once: true });
    press(button, { key: "t" });
    expect(run).not.toHaveBeenCalled();
  });

  test("enabled is asked at key time and a false answer lets the next binding fire", () => {
    let allowed = false;
    const first = binding("first", plainKey("t"), {}, { enabled: () => allowed });
    const second = binding("second", plainKey("t"));
    mount([first.made, second.made]);
    press(document.body, { key: "t" });
    expect(first.run).not.toHaveBeenCalled();
    expect(second.run).toHaveBeenCalledTimes(1);
    allowed = true;
    press(document.body, { key: "t" });
    expect(first.run).toHaveBeenCalledTimes(1);
    expect(second.run).toHaveBeenCalledTimes(1);
  });

  test("the first binding that fires wins and gets the event", () => {
    const first = binding("first", plainKey("t"));
    const second = binding("second", plainKey("t"));
    mount([first.made, second.made]);
    const event = press(document.body, { key: "t" });
    expect(first.run).toHaveBeenCalledWith(event);
    expect(second.run).not.toHaveBeenCalled();
  });

  test("the newest list is used and one listener serves every render", () => {
    const add = vi.spyOn(window, "addEventListener");
    const remove = vi.spyOn(window, "removeEventListener");
    const old = binding("old", plainKey("t"));
    const fresh = binding("fresh", plainKey("t"));
    mount([old.made]);
    mount([fresh.made]);
    press(document.body, { key: "t" });
    expect(old.run).not.toHaveBeenCalled();
    expect(fresh.run).toHaveBeenCalledTimes(1);
    expect(add.mock.calls.filter(([type]) => type === "keydown")).toHaveLength(1);
    act(() => root.unmount());
    root = createRoot(host);
    expect(remove.mock.calls.filter(([type]) => type === "keydown")).toHaveLength(1);
    press(document.body, { key: "t" });
    expect(fresh.run).toHaveBeenCalledTimes(1);
    add.mockRestore();
    remove.mockRestore();
  });
});

describe("matchers", () => {
  const plainT = plainKey("T");
  const left = exactKey("ArrowLeft");
  const ctrlK = modKey("k", false);
  const cmdK = modKey("k", true);
  const cases: [string, (event: KeyboardEvent) => boolean, KeyboardEventInit, boolean][] = [
    ["plain T takes t", plainT, { key: "t" }, true],
    ["plain T takes T without Shift (caps lock)", plainT, { key: "T" }, true],
    ["plain T refuses Shift+T", plainT, { key: "T", shiftKey: true }, false],
    ["plain T refuses Ctrl+T", plainT, { key: "t", ctrlKey: true }, false],
    ["plain T refuses Alt+T", plainT, { key: "t", altKey: true }, false],
    ["plain T refuses Command+T", plainT, { key: "t", metaKey: true }, false],
    ["plain T refuses another key", plainT, { key: "y" }, false],
    ["exact ArrowLeft", left, { key: "ArrowLeft" }, true],
    ["exact ArrowLeft is case-exact", left, { key: "arrowleft" }, false],
    ["exact ArrowLeft refuses Shift", left, { key: "ArrowLeft", shiftKey: true }, false],
    ["Ctrl+K elsewhere", ctrlK, { key: "k", ctrlKey: true }, true],
    ["Ctrl+K elsewhere, caps lock", ctrlK, { key: "K", ctrlKey: true }, true],
    ["Command+K does nothing elsewhere", ctrlK, { key: "k", metaKey: true }, false],
    ["Ctrl+Command+K elsewhere", ctrlK, { key: "k", ctrlKey: true, metaKey: true }, false],
    ["Ctrl+Shift+K elsewhere", ctrlK, { key: "K", ctrlKey: true, shiftKey: true }, false],
    ["Ctrl+Alt+K elsewhere", ctrlK, { key: "k", ctrlKey: true, altKey: true }, false],
    ["Command+K on Apple", cmdK, { key: "k", metaKey: true }, true],
    ["Ctrl+K does nothing on Apple", cmdK, { key: "k", ctrlKey: true }, false],
    ["Command+Ctrl+K on Apple", cmdK, { key: "k", metaKey: true, ctrlKey: true }, false],
  ];
  test.each(cases)("%s", (_name, matcher, init, expected) => {
    expect(matcher(new KeyboardEvent("keydown", init))).toBe(expected);
  });

  test("Ctrl+K fires from an input inside a dialog when the binding allows both", () => {
    const { made, run } = binding("palette", modKey("k", false), { inInputs: true, inDialogs: true });
    mount([made]);
    press(at("dialog-input"), { key: "k", ctrlKey: true });
    press(at("dialog-input"), { key: "k", metaKey: true });
    expect(run).toHaveBeenCalledTimes(1);
  });
});

describe("platform and key caps", () => {
  const cases: [string, { platform?: string; userAgentData?: { platform?: string } } | null, boolean][] = [
    ["user-agent data macOS", { userAgentData: { platform: "macOS" }, platform: "Win32" }, true],
    ["user-agent data Windows wins over the older text", { userAgentData: { platform: "Windows" }, platform: "MacIntel" }, false],
    ["empty user-agent data falls back", { userAgentData: { platform: "" }, platform: "MacIntel" }, true],
    ["MacIntel", { platform: "MacIntel" }, true],
    ["iPhone", { platform: "iPhone" }, true],
    ["IPAD in upper case", { platform: "IPAD" }, true],
    ["iPod touch", { platform: "iPod touch" }, true],
    ["Win32", { platform: "Win32" }, false],
    ["Linux x86_64", { platform: "Linux x86_64" }, false],
    ["no platform text", {}, false],
    ["no navigator", null, true],
  ];
  test.each(cases)("isApplePlatform: %s", (_name, nav, expected) => {
    expect(isApplePlatform(nav)).toBe(expected);
  });

  test.each([
    ["Mod", false, "Ctrl"],
    ["Mod", true, "⌘"],
    ["K", true, "K"],
    ["⌃", false, "⌃"],
    ["mod", false, "mod"],
  ] as const)("keyGlyph(%s, apple %s) is %s", (key, apple, glyph) => {
    expect(keyGlyph(key, apple)).toBe(glyph);
  });
});

describe("registry", () => {
  test("holds the sixteen descriptions in order, each id once", () => {
    const ids = baseShortcuts.map((shortcut) => shortcut.id);
    expect(ids).toEqual([
      "today", "prev", "next", "palette", "settings", "view-day", "view-week", "view-month", "view-agenda",
      "sets", "new", "edit", "delete", "undo", "close", "help",
    ]);
    expect(shortcutById("sets")).toEqual({ id: "sets", keys: ["0", "–", "9"], label: "Calendar sets (0 shows all)", group: "Views" });
    expect(shortcutById("palette").keys).toEqual(["Mod", "K"]);
  });

  test("an unknown id is a programming error", () => {
    expect(() => shortcutById("nope")).toThrow(new UnknownShortcutError("nope"));
    expect(() => shortcutById("nope")).toThrow("unknown shortcut nope");
    expect(() => bindShortcut("nope", { match: () => true, run: () => {} })).toThrow("unknown shortcut nope");
  });

  test("bindShortcut adds behaviour to the description", () => {
    const run = vi.fn();
    const made = bindShortcut("today", { match: plainKey("t"), run });
    expect(made).toMatchObject({ id: "today", label: "Go to today", group: "Navigation", keys: ["T"] });
    mount([made]);
    press(document.body, { key: "t" });
    expect(run).toHaveBeenCalledTimes(1);
  });
});

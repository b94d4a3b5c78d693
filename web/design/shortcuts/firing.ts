import type { ShortcutBinding } from "./registry";

const editableSelector = [
  "input",
  "textarea",
  "select",
  '[contenteditable=""]',
  '[contenteditable="true" i]',
  '[role="textbox"]',
  '[role="combobox"]',
  '[role="spinbutton"]',
].join(",");
const dialogSelector = ['[role="dialog"]', '[role="alertdialog"]', '[aria-modal="true"]', "dialog"].join(",");
const gridSelector = ["[data-cal-grid]", '[role="grid"]'].join(",");

function targetElement(event: KeyboardEvent): Element | null {
  const target = event.target as Node | null;
  if (!target || target.nodeType !== 1) return null;
  return target as Element;
}

function inside(element: Element | null, selector: string): boolean {
  return element !== null && element.closest(selector) !== null;
}

/** Whether one binding may fire for a key-down. */
export function shortcutFires(binding: ShortcutBinding, event: KeyboardEvent): boolean {
  if (event.isComposing || event.repeat || event.defaultPrevented) return false;
  if (!binding.match(event)) return false;
  if (binding.enabled && !binding.enabled(event)) return false;
  const target = targetElement(event);
  if (!binding.inInputs && inside(target, editableSelector)) return false;
  if (!binding.inDialogs && inside(target, dialogSelector)) return false;
  if (binding.yieldsToGrid && inside(target, gridSelector)) return false;
  return true;
}

/** Runs the first binding that fires, after preventing the key's default; gives it, or null. */
export function dispatchShortcut(bindings: readonly ShortcutBinding[], event: KeyboardEvent): ShortcutBinding | null {
  for (const binding of bindings) {
    if (!shortcutFires(binding, event)) continue;
    event.preventDefault();
    binding.run(event);
    return binding;
  }
  return null;
}

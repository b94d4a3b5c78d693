import { emitCommand } from "../../data/services/commandBus";
import { modKey, plainKey, type ShortcutBinding, type ShortcutDescription } from "../../design/shortcuts";

export const altKeyCap = (apple: boolean) => (apple ? "⌥" : "Alt");

/** The four keys of whose-calendars and the inbox, in the order the shortcut list shows them. */
export function principalShortcutDescriptions(apple: boolean): ShortcutDescription[] {
  return [
    { id: "principal", keys: ["P"], label: "Switch whose calendars you see", group: "Navigation" },
    { id: "principal-number", keys: [altKeyCap(apple), "1", "–", "9"], label: "Me, then each calendar owner you help, in order", group: "Navigation" },
    { id: "household", keys: ["H"], label: "Household view (and back)", group: "Views" },
    { id: "inbox", keys: ["Mod", "I"], label: "Approvals and notifications", group: "General" },
  ];
}

/** Alt with a digit 1–9 and nothing else; the digit's position counts, so other layouts work too. */
export function altDigit(event: KeyboardEvent): number | null {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  const match = /^Digit([1-9])$/.exec(event.code) ?? /^([1-9])$/.exec(event.key);
  return match ? Number(match[1]) : null;
}

/** The `shortcuts` slot: the shell binds these keys and the shortcuts settings list them. */
export function principalShortcutBindings(apple: boolean): ShortcutBinding[] {
  const [principal, number, household, inbox] = principalShortcutDescriptions(apple) as [ShortcutDescription, ShortcutDescription, ShortcutDescription, ShortcutDescription];
  return [
    { ...principal, match: plainKey("p"), run: () => emitCommand({ type: "principal-menu" }) },
    {
      ...number,
      match: (event) => altDigit(event) !== null,
      run: (event) => emitCommand({ type: "principal", index: altDigit(event)! - 1 }),
    },
    { ...household, match: plainKey("h"), run: () => emitCommand({ type: "household" }) },
    { ...inbox, match: modKey("i", apple), run: () => emitCommand({ type: "inbox" }) },
  ];
}

export type ShortcutGroup = "Navigation" | "Views" | "Events" | "General";

export const shortcutGroups: readonly ShortcutGroup[] = Object.freeze(["Navigation", "Views", "Events", "General"]);

/** What a shortcut is, as the settings list and the palette show it. */
export interface ShortcutDescription {
  id: string;
  /** Key caps in order; "Mod" goes through `keyGlyph`. */
  keys: readonly string[];
  label: string;
  group: ShortcutGroup;
}

/** A description with behaviour, for `useShortcuts`. */
export interface ShortcutBinding extends ShortcutDescription {
  match: (event: KeyboardEvent) => boolean;
  run: (event: KeyboardEvent) => void;
  /** Checked at key time, after `match`. */
  enabled?: (event: KeyboardEvent) => boolean;
  inInputs?: boolean;
  inDialogs?: boolean;
  yieldsToGrid?: boolean;
}

function describe(id: string, keys: string[], label: string, group: ShortcutGroup): ShortcutDescription {
  return Object.freeze({ id, keys: Object.freeze(keys), label, group });
}

export const baseShortcuts: readonly ShortcutDescription[] = Object.freeze([
  describe("today", ["T"], "Go to today", "Navigation"),
  describe("prev", ["←"], "Previous period", "Navigation"),
  describe("next", ["→"], "Next period", "Navigation"),
  describe("palette", ["Mod", "K"], "Command palette and search", "Navigation"),
  describe("settings", ["Mod", ","], "Settings", "Navigation"),
  describe("view-day", ["D"], "Day view", "Views"),
  describe("view-week", ["W"], "Week view", "Views"),
  describe("view-month", ["M"], "Month view", "Views"),
  describe("view-agenda", ["A"], "Agenda view", "Views"),
  describe("sets", ["0", "–", "9"], "Calendar sets (0 shows all)", "Views"),
  describe("new", ["N"], "New event", "Events"),
  describe("edit", ["E"], "Edit the open event", "Events"),
  describe("delete", ["⌫"], "Delete the open event (if permitted)", "Events"),
  describe("undo", ["Mod", "Z"], "Undo your last change", "Events"),
  describe("close", ["Esc"], "Close the event panel", "Events"),
  describe("help", ["?"], "Keyboard shortcuts", "General"),
]);

/** The in-page quick-add key; the desktop shell's global key of the same chord takes it first there. */
export const quickAddShortcut: ShortcutDescription = describe("quick-add", ["⌃", "Space"], "Quick add", "Events");

export class UnknownShortcutError extends Error {
  constructor(id: string) {
    super(`unknown shortcut ${id}`);
    this.name = "UnknownShortcutError";
  }
}

/** The registry's description of `id`; an id it does not hold is a programming error. */
export function shortcutById(id: string): ShortcutDescription {
  const found = baseShortcuts.find((shortcut) => shortcut.id === id);
  if (!found) throw new UnknownShortcutError(id);
  return found;
}

type Behaviour = Omit<ShortcutBinding, keyof ShortcutDescription>;

/** A binding for a registry id: its description plus the given behaviour. */
export function bindShortcut(id: string, behaviour: Behaviour): ShortcutBinding {
  return { ...shortcutById(id), ...behaviour };
}

// Shortcut descriptions, key matchers and the one window key handler that decides when a shortcut fires.
export {
  baseShortcuts,
  bindShortcut,
  quickAddShortcut,
  shortcutById,
  shortcutGroups,
  UnknownShortcutError,
  type ShortcutBinding,
  type ShortcutDescription,
  type ShortcutGroup,
} from "./registry";
export { isApplePlatform, keyGlyph } from "./platform";
export { exactKey, modKey, plainKey, type KeyMatcher } from "./matchers";
export { dispatchShortcut, shortcutFires } from "./firing";
export { useShortcuts } from "./useShortcuts";
export { PaletteCloseContext, usePaletteClose, type PaletteClose } from "./paletteClose";

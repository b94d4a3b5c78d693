import { isApplePlatform, keyGlyph } from "../../design/shortcuts";

/** The command modifier as users see it on this platform. */
export function modGlyph(): string {
  return keyGlyph("Mod");
}

/** A key hint with the command modifier, as a tooltip shows it. */
export function modHint(key: string): string {
  return isApplePlatform() ? `${keyGlyph("Mod", true)}${key}` : `${keyGlyph("Mod", false)}+${key}`;
}

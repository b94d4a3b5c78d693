import { isMac } from "../../host/hostKind";

/** The command modifier as users see it on this platform. */
export function modGlyph(): string {
  return isMac() ? "⌘" : "Ctrl";
}

/** A key hint with the command modifier, as a tooltip shows it. */
export function modHint(key: string): string {
  return isMac() ? `⌘${key}` : `Ctrl+${key}`;
}

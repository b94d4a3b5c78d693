import { isApplePlatform } from "./platform";

export type KeyMatcher = (event: KeyboardEvent) => boolean;

function noModifiers(event: KeyboardEvent): boolean {
  return !event.metaKey && !event.ctrlKey && !event.altKey && !event.shiftKey;
}

/** A letter or sign with no modifier, in either case. */
export function plainKey(key: string): KeyMatcher {
  const wanted = key.toLowerCase();
  return (event) => noModifiers(event) && event.key.toLowerCase() === wanted;
}

/** A named key with no modifier ("ArrowLeft", "Escape", "Backspace", "Delete"). */
export function exactKey(key: string): KeyMatcher {
  return (event) => noModifiers(event) && event.key === key;
}

/** The platform's command modifier alone with a key: ⌘ without Control on Apple platforms, Control without ⌘ elsewhere. */
export function modKey(key: string, apple: boolean = isApplePlatform()): KeyMatcher {
  const wanted = key.toLowerCase();
  return (event) => {
    const command = apple ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
    return command && !event.altKey && !event.shiftKey && event.key.toLowerCase() === wanted;
  };
}

import { useEffect, useLayoutEffect, useRef } from "react";
import { dispatchShortcut } from "./firing";
import type { ShortcutBinding } from "./registry";

/** One window key-down listener for the component's life; each key sees the newest list. */
export function useShortcuts(bindings: readonly ShortcutBinding[]): void {
  const latest = useRef(bindings);
  useLayoutEffect(() => {
    latest.current = bindings;
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      dispatchShortcut(latest.current, event);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}

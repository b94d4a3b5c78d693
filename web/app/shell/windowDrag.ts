import { shellCommands } from "../../host/commands";
import { frameworkBridge } from "../../host/framework";

/** The attribute that marks where an undecorated shell window can be dragged from. */
export const windowDragAttribute = "data-window-drag-region";
export const windowDragProps = { [windowDragAttribute]: "" } as const;

const interactive = "button, a, input, select, textarea, [role=button], [role=menuitem], [role=radio], [contenteditable=true]";

/**
 * In the shell, a primary press on a drag region (not on a control inside it) moves the window,
 * but only when the window has no title bar of its own; elsewhere nothing happens.
 */
export function installWindowDrag(): () => void {
  const bridge = frameworkBridge();
  if (!bridge || typeof document === "undefined") return () => {};
  let decorated: Promise<boolean> | null = null;
  const onDown = (event: MouseEvent) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const region = event.target.closest(`[${windowDragAttribute}]`);
    if (!region || event.target.closest(interactive)) return;
    decorated ??= bridge.invoke<boolean>(shellCommands.isDecorated, { label: bridge.windowLabel }).catch(() => true);
    void decorated.then((has) => {
      if (!has) return bridge.invoke(shellCommands.startDragging, { label: bridge.windowLabel }).catch(() => undefined);
    });
  };
  document.addEventListener("mousedown", onDown);
  return () => document.removeEventListener("mousedown", onDown);
}

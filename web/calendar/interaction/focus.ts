// Small DOM helpers shared by both grids' keyboard layers.

export const PENDING_FOCUS_MS = 3_000;
export const CLICK_SUPPRESS_MS = 400;

/** A CSS attribute value in double quotes. */
export function quoted(value: string): string {
  return `"${value.replace(/["\\]/g, "\\$&")}"`;
}

/** The grid moves focus only while it is on the page body or already inside the grid. */
export function mayMoveFocus(scope: Element | null): boolean {
  const active = document.activeElement;
  return !active || active === document.body || active === document.documentElement || Boolean(scope?.contains(active));
}

export function pillOf(root: ParentNode, key: string): HTMLElement | null {
  return root.querySelector<HTMLElement>(`[data-event-key=${quoted(key)}] > button`);
}

export function segmentsOf(root: ParentNode, id: string): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(`[data-event-id=${quoted(id)}]`)];
}

export function segmentKeys(root: ParentNode, id: string): string {
  return segmentsOf(root, id)
    .map((el) => el.getAttribute("data-event-key") ?? "")
    .join("|");
}

/** A moved event's focus waits for its drawn pieces or times to change, until a deadline. */
export interface MovingFocus {
  id: string;
  keysBefore: string;
  timesBefore: string;
  targetDate: string | null;
  deadline: number;
}

export function hasLanded(m: MovingFocus, keysNow: string, timesNow: string): boolean {
  return keysNow !== m.keysBefore || timesNow !== m.timesBefore;
}

/** A deadline for swallowing the click that follows a drag's release. */
export class ClickSuppressor {
  private until = -Infinity;

  arm(now: number): void {
    this.until = now + CLICK_SUPPRESS_MS;
  }

  swallows(now: number): boolean {
    return now < this.until;
  }
}

export interface GridHandlers {
  onPointerDown: (e: PointerEvent) => void;
  onKeyDown: (e: KeyboardEvent) => void;
  onFocusIn: (e: FocusEvent) => void;
}

/**
 * A grid's handlers: presses in the capture phase (before the pills see them), keys and focus
 * as they bubble, and a capture-phase click handler that swallows the click a drag's release armed.
 */
export function installGridHandlers(el: HTMLElement, h: GridHandlers, suppressor: ClickSuppressor): () => void {
  const onClick = (e: MouseEvent) => {
    if (!suppressor.swallows(performance.now())) return;
    e.preventDefault();
    e.stopPropagation();
  };
  el.addEventListener("pointerdown", h.onPointerDown, true);
  el.addEventListener("keydown", h.onKeyDown);
  el.addEventListener("focusin", h.onFocusIn);
  el.addEventListener("click", onClick, true);
  return () => {
    el.removeEventListener("pointerdown", h.onPointerDown, true);
    el.removeEventListener("keydown", h.onKeyDown);
    el.removeEventListener("focusin", h.onFocusIn);
    el.removeEventListener("click", onClick, true);
  };
}

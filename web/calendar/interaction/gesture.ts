// One pointer press on a grid, from the press to its release, cancel or Escape: when it turns into a
// drag, the auto-scroll near the edges of the scrolled area, and frames coalesced to one per display frame.

export const DRAG_THRESHOLD_PX = 4;
export const LONG_PRESS_MS = 350;
export const TOUCH_TOLERANCE_PX = 10;
export const AUTO_SCROLL_EDGE_PX = 40;
export const AUTO_SCROLL_MAX_STEP_PX = 18;
const FALLBACK_FRAME_MS = 16;

export type PointerKind = "mouse" | "pen" | "touch";

export interface Point {
  x: number;
  y: number;
}

export interface Band {
  top: number;
  bottom: number;
}

/** Only the primary pointer starts a gesture, and a mouse only with its main button. */
export function startsGesture(e: Pick<PointerEvent, "isPrimary" | "pointerType" | "button">): boolean {
  if (!e.isPrimary) return false;
  return e.pointerType !== "mouse" || e.button === 0;
}

/** Mouse and pen: a drag once the pointer has moved the threshold away from the press (straight line). */
export function passesThreshold(from: Point, to: Point, threshold = DRAG_THRESHOLD_PX): boolean {
  return Math.hypot(to.x - from.x, to.y - from.y) >= threshold;
}

/** Touch: moving farther than the tolerance before the long press is over gives the press up to scrolling. */
export function leavesTolerance(from: Point, to: Point, tolerance = TOUCH_TOLERANCE_PX): boolean {
  return Math.hypot(to.x - from.x, to.y - from.y) > tolerance;
}

export function longPressElapsed(heldMs: number, delayMs = LONG_PRESS_MS): boolean {
  return heldMs >= delayMs;
}

/**
 * The scroll change of one frame for a pointer at y: negative near the band's top, positive near its
 * bottom or below it, growing with the square of how deep into the edge the pointer is.
 */
export function autoScrollStep(y: number, band: Band): number {
  const edge = AUTO_SCROLL_EDGE_PX;
  const fromTop = y - band.top;
  if (fromTop < 0) return 0;
  if (fromTop < edge) {
    const f = (edge - fromTop) / edge;
    return -Math.ceil(AUTO_SCROLL_MAX_STEP_PX * f * f);
  }
  const fromBottom = band.bottom - y;
  if (fromBottom < edge) {
    const f = Math.min(1, (edge - Math.max(0, fromBottom)) / edge);
    return Math.ceil(AUTO_SCROLL_MAX_STEP_PX * f * f);
  }
  return 0;
}

export function clampScroll(offset: number, max: number): number {
  return Math.min(Math.max(0, max), Math.max(0, offset));
}

export interface GestureOptions {
  /** The pointer-down that starts it. */
  down: PointerEvent;
  capture: HTMLElement;
  scroll: HTMLElement | null;
  threshold?: number;
  band?: Band | null;
  canAutoScroll?: () => boolean;
  longPressMs?: number;
  onActivate: (point: Point) => void;
  onFrame: (point: Point, scrollTop: number) => void;
  onEnd: (point: Point, activated: boolean, scrollTop: number) => void;
  onCancel: () => void;
}

function frameScheduler(): { request: (fn: () => void) => number; cancel: (id: number) => void } {
  if (typeof requestAnimationFrame === "function") {
    return { request: (fn) => requestAnimationFrame(fn), cancel: (id) => cancelAnimationFrame(id) };
  }
  return { request: (fn) => setTimeout(fn, FALLBACK_FRAME_MS) as unknown as number, cancel: (id) => clearTimeout(id) };
}

/** Starts following a press; returns a function that cancels it. */
export function startPointerGesture(o: GestureOptions): () => void {
  const start: Point = { x: o.down.clientX, y: o.down.clientY };
  const pointerId = o.down.pointerId;
  const kind = o.down.pointerType as PointerKind;
  const threshold = o.threshold ?? DRAG_THRESHOLD_PX;
  const frames = frameScheduler();
  const scroll = o.scroll;
  const maxScroll = scroll ? Math.max(0, scroll.scrollHeight - scroll.clientHeight) : 0;
  let offset = scroll ? scroll.scrollTop : 0;
  let point = start;
  let state: "pending" | "active" | "finished" = "pending";
  let frameId: number | null = null;
  let longPress: ReturnType<typeof setTimeout> | null = null;
  let captured = false;

  const schedule = () => {
    if (frameId === null && state === "active") frameId = frames.request(frame);
  };
  const frame = () => {
    frameId = null;
    if (state !== "active") return;
    let scrolling = false;
    if (scroll && o.band && (o.canAutoScroll?.() ?? true)) {
      const step = autoScrollStep(point.y, o.band);
      if (step !== 0) {
        const next = clampScroll(offset + step, maxScroll);
        if (next !== offset) {
          scroll.scrollTop = next;
          offset = next;
        }
        scrolling = next > 0 && next < maxScroll;
      }
    }
    o.onFrame(point, offset);
    if (scrolling) schedule();
  };
  const activate = () => {
    if (state !== "pending") return;
    state = "active";
    if (longPress) clearTimeout(longPress);
    longPress = null;
    try {
      o.capture.setPointerCapture(pointerId);
      captured = true;
    } catch {
      // The pointer is already gone; the release ends the gesture anyway.
    }
    o.onActivate(point);
    schedule();
  };
  const finish = () => {
    state = "finished";
    if (frameId !== null) frames.cancel(frameId);
    frameId = null;
    if (longPress) clearTimeout(longPress);
    longPress = null;
    window.removeEventListener("pointermove", onMove, true);
    window.removeEventListener("pointerup", onUp, true);
    window.removeEventListener("pointercancel", onPointerCancel, true);
    window.removeEventListener("pointerdown", onOtherDown, true);
    window.removeEventListener("keydown", onKey, true);
    window.removeEventListener("contextmenu", onContextMenu, true);
    o.capture.removeEventListener("touchmove", onTouchMove);
    scroll?.removeEventListener("scroll", onScroll);
    if (captured) {
      try {
        if (o.capture.hasPointerCapture(pointerId)) o.capture.releasePointerCapture(pointerId);
      } catch {
        // Released already.
      }
    }
  };
  const cancel = () => {
    if (state === "finished") return;
    finish();
    o.onCancel();
  };
  const onMove = (e: PointerEvent) => {
    if (e.pointerId !== pointerId) return;
    point = { x: e.clientX, y: e.clientY };
    if (state === "pending") {
      if (kind === "touch") {
        if (leavesTolerance(start, point)) cancel();
        return;
      }
      if (passesThreshold(start, point, threshold)) activate();
      return;
    }
    schedule();
  };
  const onUp = (e: PointerEvent) => {
    if (e.pointerId !== pointerId) return;
    point = { x: e.clientX, y: e.clientY };
    const activated = state === "active";
    if (frameId !== null) frames.cancel(frameId);
    frameId = null;
    if (activated) o.onFrame(point, offset);
    finish();
    o.onEnd(point, activated, offset);
  };
  const onPointerCancel = (e: PointerEvent) => {
    if (e.pointerId === pointerId) cancel();
  };
  // A second finger before the long press is over makes it a pinch, not a drag.
  const onOtherDown = (e: PointerEvent) => {
    if (e.pointerId !== pointerId && kind === "touch" && state === "pending") cancel();
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopPropagation();
    cancel();
  };
  const onContextMenu = (e: Event) => {
    if (kind === "touch") e.preventDefault();
  };
  const onTouchMove = (e: TouchEvent) => {
    if (state === "active" && e.cancelable) e.preventDefault();
  };
  const onScroll = () => {
    if (!scroll) return;
    offset = scroll.scrollTop;
    schedule();
  };

  window.addEventListener("pointermove", onMove, true);
  window.addEventListener("pointerup", onUp, true);
  window.addEventListener("pointercancel", onPointerCancel, true);
  window.addEventListener("pointerdown", onOtherDown, true);
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("contextmenu", onContextMenu, true);
  o.capture.addEventListener("touchmove", onTouchMove, { passive: false });
  scroll?.addEventListener("scroll", onScroll, { passive: true });
  if (kind === "touch") longPress = setTimeout(activate, o.longPressMs ?? LONG_PRESS_MS);
  return cancel;
}

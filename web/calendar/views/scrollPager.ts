// Paging by horizontal scroll: one gesture (however many wheel notches or however long its
// inertia) moves at most one period, and a gesture that ends short of the snap threshold moves none.

export interface ScrollPagerClock {
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** Runs `run` once the next frame has been prepared (after the scroll events it delivers). */
  frame: (run: () => void) => void;
}

export interface ScrollPagerOptions {
  /** Quiet time after the last scroll or input before the position counts. */
  settleMs?: number;
  /** Quiet time that ends a gesture; input after a longer pause starts a new one. */
  gestureGapMs?: number;
  /** Told when a gesture starts (true) and when it has ended, after its quiet spell (false). */
  onActive?: (active: boolean) => void;
  clock?: ScrollPagerClock;
}

const browserClock: ScrollPagerClock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  frame: (run) => requestAnimationFrame(() => run()),
};

export class ScrollPager {
  private readonly settleMs: number;
  private readonly gestureGapMs: number;
  private readonly clock: ScrollPagerClock;
  private readonly onActive: (active: boolean) => void;
  private settleTimer: unknown = null;
  private endTimer: unknown = null;
  // Bumped whenever the gesture's end is re-armed or cancelled, so that a frame check already
  // asked for knows it has been overtaken.
  private endCheck = 0;
  private active = false;
  private pagedThisGesture = false;
  private left = 0;
  private width = 0;
  // Until the grid has measured or centred itself, a scroll (its own first vertical scroll, at the
  // mount's left edge) tells nothing about the user: on a busy page it would settle as paging back.
  private placed = false;

  /**
   * `page` moves one period (−1 or +1); `recentre` scrolls back to the middle pane without paging
   * (for a gesture that already paged).
   */
  constructor(
    private readonly page: (direction: -1 | 1) => void,
    private readonly recentre: () => void,
    options: ScrollPagerOptions = {},
  ) {
    this.settleMs = options.settleMs ?? 140;
    this.gestureGapMs = options.gestureGapMs ?? 400;
    this.clock = options.clock ?? browserClock;
    this.onActive = options.onActive ?? (() => {});
  }

  /** Wheel or touch input on the scroller: part of the current gesture, so nothing settles yet. */
  input(): void {
    this.activity();
    if (this.settleTimer !== null) this.armSettle();
  }

  /** A scroll event with the scroller's position and pane width. */
  scrolled(left: number, width: number): void {
    this.left = left;
    this.width = width;
    if (!this.placed) return;
    // The middle pane, where paging and centring leave the scroller, is no movement of the user's.
    if (Math.abs(left - width) < 1) {
      this.clear("settle");
      return;
    }
    this.activity();
    this.armSettle();
  }

  /** The last known position (kept so that centring need not read layout). */
  get position(): { left: number; width: number } {
    return { left: this.left, width: this.width };
  }

  /** A measured position and width (a resize), which is no input of the user's. */
  measured(left: number, width: number): void {
    this.left = left;
    this.width = width;
    this.placed = width > 0;
  }

  /** Centring by the grid: the scroller is at the middle pane. */
  centred(width: number): void {
    this.left = width;
    this.width = width;
    this.placed = width > 0;
  }

  /** Stops the timers (the grid is going away). */
  cancel(): void {
    this.clear("settle");
    this.clear("end");
  }

  private clear(which: "settle" | "end"): void {
    if (which === "end") this.endCheck += 1;
    const timer = which === "settle" ? this.settleTimer : this.endTimer;
    if (timer !== null) this.clock.clearTimeout(timer);
    if (which === "settle") this.settleTimer = null;
    else this.endTimer = null;
  }

  // Any movement or input belongs to the running gesture; the gesture ends after a quiet spell.
  private activity(): void {
    if (!this.active) {
      this.active = true;
      this.pagedThisGesture = false;
      this.onActive(true);
    }
    this.armEnd();
  }

  private armEnd(): void {
    this.clear("end");
    this.endTimer = this.clock.setTimeout(() => this.quietFor(), this.gestureGapMs);
  }

  // The quiet spell's timer can run while the rest of the gesture is still queued behind a busy
  // page (a freshly paged week rendering): the scroll events the compositor has gathered meanwhile
  // arrive with the next frame. Only a frame with no new movement ends the gesture.
  private quietFor(): void {
    this.endTimer = null;
    const check = ++this.endCheck;
    this.clock.frame(() => {
      if (check === this.endCheck) this.end();
    });
  }

  private end(): void {
    if (this.settleTimer !== null) {
      this.armEnd();
      return;
    }
    this.active = false;
    this.pagedThisGesture = false;
    this.onActive(false);
  }

  private armSettle(): void {
    this.clear("settle");
    this.settleTimer = this.clock.setTimeout(() => this.settle(), this.settleMs);
  }

  private settle(): void {
    this.settleTimer = null;
    const { left, width } = this;
    if (width <= 0) return;
    const direction = left < width * 0.5 ? -1 : left > width * 1.5 ? 1 : 0;
    if (direction === 0) return;
    if (this.pagedThisGesture) {
      this.recentre();
      return;
    }
    this.pagedThisGesture = true;
    this.page(direction);
  }
}

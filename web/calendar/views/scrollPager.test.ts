import { beforeEach, describe, expect, test } from "vitest";
import { ScrollPager, type ScrollPagerClock } from "./scrollPager";

// A hand-driven clock: timers run when the test moves time on, and a frame follows each of them
// unless the page is `busy` (a long task holds frames back until it ends).
class TestClock implements ScrollPagerClock {
  t = 0;
  busy = false;
  private timers = new Map<number, { at: number; run: () => void }>();
  private frames: (() => void)[] = [];
  private next = 1;
  now = () => this.t;
  setTimeout = (run: () => void, ms: number) => {
    const id = this.next++;
    this.timers.set(id, { at: this.t + ms, run });
    return id;
  };
  clearTimeout = (handle: unknown) => {
    this.timers.delete(handle as number);
  };
  frame = (run: () => void) => {
    this.frames.push(run);
  };
  private paint() {
    if (this.busy) return;
    for (const run of this.frames.splice(0)) run();
  }
  advance(ms: number) {
    this.paint();
    const end = this.t + ms;
    for (;;) {
      const due = [...this.timers.entries()].filter(([, v]) => v.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      this.timers.delete(due[0]);
      this.t = due[1].at;
      due[1].run();
      this.paint();
    }
    this.t = end;
  }
}

const W = 1000;

describe("paging by horizontal scroll", () => {
  let clock: TestClock;
  let pages: number[];
  let recentres: number;
  let pager: ScrollPager;
  let states: boolean[];
  beforeEach(() => {
    clock = new TestClock();
    pages = [];
    recentres = 0;
    states = [];
    pager = new ScrollPager((d) => pages.push(d), () => (recentres += 1), { clock, onActive: (a) => states.push(a) });
    pager.measured(W, W);
  });

  // A wheel notch every `gapMs`, each moving the scroller by `step` pixels (clamped to the three panes).
  function notches(count: number, step: number, gapMs: number) {
    let left = pager.position.left;
    for (let i = 0; i < count; i++) {
      pager.input();
      left = Math.max(0, Math.min(2 * W, left + step));
      pager.scrolled(left, W);
      clock.advance(gapMs);
    }
  }

  test("forty quick notches page once, and the rest of the gesture brings the scroller back instead of paging again", () => {
    notches(20, 120, 30);
    clock.advance(150);
    expect(pages).toEqual([1]);
    // The grid centres after the page; the same gesture goes on.
    pager.centred(W);
    pager.scrolled(W, W);
    notches(20, 120, 30);
    clock.advance(150);
    expect(pages).toEqual([1]);
    expect(recentres).toBe(1);
  });

  test("a gesture that ends short of half a pane moves nothing", () => {
    notches(4, 100, 30);
    clock.advance(1000);
    expect(pages).toEqual([]);
    expect(recentres).toBe(0);
  });

  test.each([
    ["backwards", -1, -1],
    ["forwards", 1, 1],
  ])("a gesture past half a pane %s pages one period that way", (_name, sign, expected) => {
    notches(6, sign * 100, 30);
    clock.advance(150);
    expect(pages).toEqual([expected]);
  });

  test("a new gesture after the last one has ended pages again; the end is told", () => {
    notches(12, 100, 30);
    clock.advance(150);
    pager.centred(W);
    expect(states).toEqual([true]);
    clock.advance(400);
    expect(states).toEqual([true, false]);
    notches(12, 100, 30);
    clock.advance(150);
    expect(pages).toEqual([1, 1]);
    expect(states).toEqual([true, false, true]);
  });

  test("the rest of a gesture held up behind a busy page, past the quiet spell's timer, stays in the same gesture", () => {
    notches(12, 100, 30);
    clock.advance(150);
    expect(pages).toEqual([1]);
    pager.centred(W);
    // The paged week renders for longer than the gap: the gap's timer runs, but no frame comes.
    clock.busy = true;
    clock.advance(600);
    // The frame after the long task brings the scrolling gathered meanwhile.
    pager.input();
    pager.scrolled(W + 300, W);
    clock.busy = false;
    notches(12, 100, 30);
    clock.advance(150);
    expect(pages).toEqual([1]);
    expect(recentres).toBe(1);
    expect(states).toEqual([true]);
    clock.advance(1000);
    expect(states).toEqual([true, false]);
  });

  test("input still going on keeps the position from counting, whatever the pauses between scroll events", () => {
    notches(12, 100, 30);
    // Inertia: wheel input without movement (at the end of the panes) for longer than the settle time.
    for (let i = 0; i < 10; i++) {
      pager.input();
      clock.advance(100);
    }
    expect(pages).toEqual([]);
    clock.advance(150);
    expect(pages).toEqual([1]);
  });

  test("scroll events at the middle pane (centring, snapping back) are no movement", () => {
    notches(3, 100, 30);
    pager.scrolled(W, W);
    clock.advance(1000);
    expect(pages).toEqual([]);
  });

  test("a scroll before the grid has measured itself is no movement, however long the page stays busy", () => {
    const fresh = new ScrollPager((d) => pages.push(d), () => (recentres += 1), { clock, onActive: (a) => states.push(a) });
    // The mount's first vertical scroll, at the left edge, with the centring still to come.
    fresh.scrolled(0, W);
    clock.advance(1000);
    expect(pages).toEqual([]);
    expect(states).toEqual([]);
    fresh.measured(0, W);
    fresh.centred(W);
    fresh.input();
    fresh.scrolled(200, W);
    clock.advance(150);
    expect(pages).toEqual([-1]);
  });
});

// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ResyncPoller, type PollerStatus } from "./poller";

let visibility: DocumentVisibilityState = "visible";

function setVisibility(state: DocumentVisibilityState): void {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
}

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
});
afterEach(() => {
  vi.useRealTimers();
  delete (document as { visibilityState?: unknown }).visibilityState;
});

function poller(options: { intervalMs?: number; pauseWhenHidden?: boolean } = {}) {
  const resyncs: number[] = [];
  const statuses: PollerStatus[] = [];
  const p = new ResyncPoller({ ...options, onResync: () => resyncs.push(Date.now()), onStatus: (s) => statuses.push(s) });
  return { p, resyncs, statuses };
}

describe("ResyncPoller", () => {
  it("refreshes every 30 s while visible and does not refresh when it starts", () => {
    const { p, resyncs, statuses } = poller();
    expect(p.status()).toBe("idle");
    p.start();
    expect(statuses).toEqual(["polling"]);
    vi.advanceTimersByTime(29_999);
    expect(resyncs).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(resyncs).toHaveLength(1);
    vi.advanceTimersByTime(60_000);
    expect(resyncs).toHaveLength(3);
    p.stop();
  });

  it("skips ticks while hidden and refreshes once on becoming visible", () => {
    const { p, resyncs } = poller();
    p.start();
    setVisibility("hidden");
    vi.advanceTimersByTime(120_000);
    expect(resyncs).toHaveLength(0);
    setVisibility("visible");
    expect(resyncs).toHaveLength(1);
    vi.advanceTimersByTime(30_000);
    expect(resyncs).toHaveLength(2);
    p.stop();
  });

  it("keeps ticking while hidden when told not to pause", () => {
    const { p, resyncs } = poller({ pauseWhenHidden: false, intervalMs: 1_000 });
    p.start();
    // Without pausing, becoming hidden is a change that refreshes like any other.
    setVisibility("hidden");
    expect(resyncs).toHaveLength(1);
    vi.advanceTimersByTime(3_000);
    expect(resyncs).toHaveLength(4);
    p.stop();
  });

  it("leaves one timer when started twice, and reports stopped on every stop", () => {
    const { p, resyncs, statuses } = poller();
    p.start();
    p.start();
    vi.advanceTimersByTime(30_000);
    expect(resyncs).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(1);
    p.stop();
    p.stop();
    expect(statuses).toEqual(["polling", "stopped", "stopped"]);
    expect(p.status()).toBe("stopped");
  });

  it("neither ticks nor follows visibility once stopped, and starts again", () => {
    const { p, resyncs } = poller();
    p.start();
    p.stop();
    vi.advanceTimersByTime(90_000);
    setVisibility("hidden");
    setVisibility("visible");
    expect(resyncs).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
    p.start();
    vi.advanceTimersByTime(30_000);
    expect(resyncs).toHaveLength(1);
    p.stop();
  });
});

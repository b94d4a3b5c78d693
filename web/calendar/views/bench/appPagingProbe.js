// Put into the whole app's page by the app paging benchmarks (Chromium and the shell). For each
// armed key it samples, frame by frame, what the calendar shows (address, view, the current pane's
// first day and how many event elements it holds) and when that frame was painted: a task posted
// from the frame's animation callbacks runs once the frame is laid out and painted. A press's time
// runs from the page receiving the key to the first painted frame from which the calendar showed
// what it settled on.
// Written as a plain script: it is evaluated as it stands, by a browser driver or WebDriver.
(() => {
  if (window.__appPaging) return;
  const STABLE_FRAMES = 20;
  const NO_CALENDAR = "no calendar";

  const shown = () => {
    const view = document.querySelector('[data-testid="calendar-view"]');
    if (!view) return NO_CALENDAR;
    const pane = view.querySelector('[data-pane="current"]');
    const first = pane ? pane.getAttribute("data-range-start") : view.getAttribute("data-anchor");
    const drawn = (pane ?? view).querySelectorAll("[data-event-key]").length;
    return `${location.pathname} ${view.getAttribute("data-view")} ${first} ${drawn}`;
  };

  const probe = { armed: null, open: null };

  // One channel for the page's life: in one engine every channel is a pair of ports held by another
  // process, so a channel per frame piles up there and slows the whole page within minutes.
  const sampled = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const { record, state } = sampled.shift();
    record.frames.push({ painted: performance.now(), state });
  };

  const frame = () => {
    const record = probe.open;
    if (!record) return;
    sampled.push({ record, state: shown() });
    channel.port2.postMessage(null);
    requestAnimationFrame(frame);
  };

  const start = (key, at) => {
    probe.open = { key, at, before: shown(), frames: [] };
    requestAnimationFrame(frame);
  };

  // Before the app's own handlers, which may do the press's work within this very event.
  window.addEventListener(
    "keydown",
    (event) => {
      if (probe.armed === null || event.key !== probe.armed) return;
      probe.armed = null;
      // When the page got the key, on the page's clock: an event's own time stamp is the input's
      // in one engine and the automation's in another.
      start(event.key, performance.now());
    },
    { capture: true },
  );

  window.__appPaging = {
    /** The next keydown of this key starts a record. */
    arm(key) {
      probe.armed = key;
    },
    /** A record from the document's start (time 0), for the first render of a page load. */
    fromLoad() {
      start("open", 0);
    },
    /** True once a calendar is shown, no week is loading and the last frames all showed the same. */
    settled() {
      const record = probe.open;
      if (!record || record.frames.length < STABLE_FRAMES) return false;
      if (document.querySelector('[data-testid="loading-bar"]')) return false;
      const frames = record.frames;
      const last = frames[frames.length - 1].state;
      if (last === NO_CALENDAR) return false;
      for (let i = frames.length - STABLE_FRAMES; i < frames.length; i++) if (frames[i].state !== last) return false;
      return true;
    },
    /** What the probe is waiting for, for a benchmark's error message. */
    describe() {
      const record = probe.open;
      const loading = Boolean(document.querySelector('[data-testid="loading-bar"]'));
      if (!record) return `no record (armed: ${probe.armed}, showing ${shown()}, loading ${loading})`;
      const last = record.frames[record.frames.length - 1];
      return `${record.key}: ${record.frames.length} frames, last ${last ? last.state : "none"}, loading ${loading}`;
    },
    /** Ends the record: the key, ms from the key event to the first frame of the final state, before and after. */
    take() {
      const record = probe.open;
      probe.open = null;
      if (!record || record.frames.length === 0) return null;
      const frames = record.frames;
      const after = frames[frames.length - 1].state;
      let first = frames.length - 1;
      while (first > 0 && frames[first - 1].state === after) first--;
      return { key: record.key, ms: frames[first].painted - record.at, before: record.before, after, frames: frames.length };
    },
  };
})();

import { shellCommands, shellEvents } from "./commands";
import type { FrameworkBridge, Unlisten } from "./framework";
import { logAdapterFailure, type DeepLinkRecord } from "./types";

type Listener = (record: DeepLinkRecord) => void;
type State = "not-started" | "starting" | "started";

/**
 * One subscription per page. Listening comes before draining, so a link the shell accepts at
 * any moment is either in the drained list or arrives as an event, never both and never lost.
 */
export function createDeepLinkSubscription(getBridge: () => FrameworkBridge) {
  const listeners: Listener[] = [];
  let state: State = "not-started";

  const hand = (record: DeepLinkRecord) => {
    for (const listener of [...listeners]) {
      try {
        listener(record);
      } catch (error) {
        logAdapterFailure("a deep-link listener failed", error);
      }
    }
  };

  async function start(): Promise<void> {
    // Set before the first await: two calls in a row cannot both start.
    state = "starting";
    let unlisten: Unlisten | null = null;
    try {
      const bridge = getBridge();
      unlisten = await bridge.listen<DeepLinkRecord>(shellEvents.deepLink, (event) => hand(event.payload));
      const queued = await bridge.invoke<DeepLinkRecord[]>(shellCommands.deepLinkReady);
      state = "started";
      for (const record of Array.isArray(queued) ? queued : []) hand(record);
    } catch (error) {
      state = "not-started";
      if (unlisten) await unlisten().catch(() => {});
      logAdapterFailure("deep links are unavailable", error);
    }
  }

  function subscribe(listener: Listener): () => void {
    listeners.push(listener);
    if (state === "not-started") void start();
    return () => {
      const at = listeners.indexOf(listener);
      if (at >= 0) listeners.splice(at, 1);
    };
  }

  return { subscribe, state: () => state };
}

import { useEffect, useMemo, useRef, useState } from "react";
import { loadPlatform } from "../../host/platform";
import { logAdapterFailure } from "../../host/types";
import { useAppServices } from "../services/context";
import type { LiveStatus } from "./client";
import { liveInvalidator } from "./invalidator";
import { liveSourceMaker, type LiveSourceMaker } from "./sources";

/** Makes and starts the source with the invalidator's handlers, and stops it when the maker changes or the shell unmounts. */
export function useLiveUpdates(maker: LiveSourceMaker | null): LiveStatus {
  const { queryClient } = useAppServices();
  const [status, setStatus] = useState<LiveStatus>("idle");
  useEffect(() => {
    if (!maker) return undefined;
    const invalidator = liveInvalidator(queryClient);
    const source = maker({
      onEvent: (message) => void invalidator.handleEvent(message),
      onResync: () => void invalidator.resync(),
      onStatus: setStatus,
    });
    source.start();
    return () => source.stop();
  }, [maker, queryClient]);
  return status;
}

/**
 * Whether the host's sync is paused (the tray's "Pause sync"); null until known. A host
 * without the switch is never paused; one whose answer fails counts as running.
 */
export function useSyncPaused(): boolean | null {
  const [paused, setPaused] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    let unsubscribe: (() => void) | null = null;
    void loadPlatform().then(async (adapter) => {
      if (!live) return;
      const sync = adapter.sync;
      if (!sync) return setPaused(false);
      unsubscribe = sync.onChange((p) => { if (live) setPaused(p); });
      try {
        const now = await sync.paused();
        if (live) setPaused((known) => known ?? now);
      } catch (error) {
        logAdapterFailure("could not read whether sync is paused", error);
        if (live) setPaused((known) => known ?? false);
      }
    }, () => { if (live) setPaused(false); });
    return () => {
      live = false;
      unsubscribe?.();
    };
  }, []);
  return paused;
}

/**
 * Keeps the signed-in user's cached data current: the poller or the live-update client, as
 * the build says. Nothing runs for null (the quick-add window) or while sync is paused;
 * unpausing starts the source again and refreshes once.
 */
export function useLiveSync(userId: string | null): LiveStatus {
  const { config, queryClient } = useAppServices();
  const paused = useSyncPaused();
  const running = userId !== null && paused === false;
  const maker = useMemo(() => (running && userId !== null ? liveSourceMaker(config, userId) : null), [running, config, userId]);
  const wasPaused = useRef(false);
  useEffect(() => {
    if (paused === true) wasPaused.current = true;
    else if (paused === false && wasPaused.current) {
      wasPaused.current = false;
      if (userId !== null) void liveInvalidator(queryClient).resync();
    }
  }, [paused, userId, queryClient]);
  return useLiveUpdates(maker);
}

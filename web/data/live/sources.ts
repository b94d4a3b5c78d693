import type { LiveMessage } from "@pellory/contract";
import type { AppConfig } from "../../host/config";
import { LiveUpdatesClient, type FallbackHooks, type LiveStatus } from "./client";
import { ResyncPoller, resyncIntervalMs } from "./poller";
import { fetchRealtimeToken } from "./token";

export interface SourceHandlers {
  onEvent: (message: LiveMessage) => void;
  onResync: () => void;
  onStatus: (status: LiveStatus) => void;
}

/** A poller or a live-update client: whatever keeps the cache current. */
export interface LiveSource {
  start(): void;
  stop(): void;
  status(): LiveStatus;
}

export type LiveSourceMaker = (handlers: SourceHandlers) => LiveSource;

const poller = (hooks: FallbackHooks) => new ResyncPoller({ intervalMs: resyncIntervalMs, onResync: hooks.onResync, onStatus: hooks.onStatus });

/** The poller when the build has no live settings, else the live-update client with the poller as its fallback. */
export function liveSourceMaker(config: AppConfig, userId: string): LiveSourceMaker {
  const realtime = config.realtime;
  if (realtime === null) return (handlers) => poller(handlers);
  return (handlers) => new LiveUpdatesClient({
    endpoint: realtime.endpoint,
    authorizer: realtime.authorizer,
    stage: config.stage,
    userId,
    getToken: () => fetchRealtimeToken(config.apiBaseUrl),
    fallback: poller,
    ...handlers,
  });
}

// Keeping cached data current: the resync poller, the live-update client and what each message marks stale.
export { ResyncPoller, resyncIntervalMs, type PollerStatus, type ResyncPollerOptions } from "./poller";
export {
  LiveUpdatesClient, backoffDelay, defaultBackoff, liveBrokerUrl,
  type LiveStatus, type LiveUpdatesOptions, type Backoff, type FallbackHooks, type FallbackPoller, type ConnectFunction,
} from "./client";
export { liveInvalidator, type LiveInvalidator } from "./invalidator";
export { fetchRealtimeToken, realtimeTokenUrl } from "./token";
export { liveSourceMaker, type LiveSource, type LiveSourceMaker, type SourceHandlers } from "./sources";
export { useLiveSync, useLiveUpdates, useSyncPaused } from "./hooks";

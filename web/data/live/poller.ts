export type PollerStatus = "idle" | "polling" | "stopped";

export interface ResyncPollerOptions {
  intervalMs?: number;
  pauseWhenHidden?: boolean;
  onResync: () => void;
  onStatus?: (status: PollerStatus) => void;
}

export const resyncIntervalMs = 30_000;

/** Marks everything stale at a fixed interval while the page is visible, and at once when it becomes visible again. */
export class ResyncPoller {
  private timer: ReturnType<typeof setInterval> | null = null;
  private current: PollerStatus = "idle";
  private readonly intervalMs: number;
  private readonly pauseWhenHidden: boolean;

  constructor(private readonly options: ResyncPollerOptions) {
    this.intervalMs = options.intervalMs ?? resyncIntervalMs;
    this.pauseWhenHidden = options.pauseWhenHidden ?? true;
  }

  status(): PollerStatus {
    return this.current;
  }

  start(): void {
    if (this.timer !== null) return;
    this.timer = setInterval(this.tick, this.intervalMs);
    if (typeof document !== "undefined") document.addEventListener("visibilitychange", this.tick);
    this.setStatus("polling");
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    if (typeof document !== "undefined") document.removeEventListener("visibilitychange", this.tick);
    this.setStatus("stopped");
  }

  private hidden(): boolean {
    return this.pauseWhenHidden && typeof document !== "undefined" && document.visibilityState === "hidden";
  }

  private readonly tick = (): void => {
    if (!this.hidden()) this.options.onResync();
  };

  private setStatus(status: PollerStatus): void {
    this.current = status;
    this.options.onStatus?.(status);
  }
}

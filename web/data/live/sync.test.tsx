// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppConfig } from "../../host/config";
import { frameworkGlobal, type FrameworkBridge, type FrameworkEvent } from "../../host/framework";
import { resetHostKindForTests } from "../../host/hostKind";
import { resetPlatformForTests } from "../../host/platform";
import { AppServicesProvider } from "../services/context";
import type { AppServices } from "../services/createServices";
import { useLiveSync } from "./hooks";
import type { LiveStatus } from "./client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const userId = "01900000-0000-7000-8000-000000000001";
let pausedAnswer: boolean | Error = false;
let syncListeners: ((e: FrameworkEvent<{ paused: boolean }>) => void)[] = [];
let root: Root | null = null;
let host: HTMLElement;
let fetches = 0;

function enterShell(): void {
  const bridge: FrameworkBridge = {
    windowLabel: "main",
    invoke: (async (command: string) => {
      if (command !== "sync_paused") throw new Error(`unexpected command ${command}`);
      if (pausedAnswer instanceof Error) throw pausedAnswer;
      return pausedAnswer;
    }) as FrameworkBridge["invoke"],
    listen: (async (event: string, handler: (e: FrameworkEvent<{ paused: boolean }>) => void) => {
      if (event === "sync-paused") syncListeners.push(handler);
      return async () => { syncListeners = syncListeners.filter((h) => h !== handler); };
    }) as FrameworkBridge["listen"],
  };
  (globalThis as Record<string, unknown>)[frameworkGlobal] = bridge;
  resetHostKindForTests();
  resetPlatformForTests();
}

async function setPaused(paused: boolean): Promise<void> {
  await act(async () => { for (const h of [...syncListeners]) h({ event: "sync-paused", id: 1, payload: { paused } }); });
}

function Probe({ id, statuses }: { id: string | null; statuses: LiveStatus[] }) {
  // One query on screen, so a stale mark refetches it.
  useQuery({ queryKey: ["probe"], queryFn: async () => ++fetches, staleTime: Infinity });
  const status = useLiveSync(id);
  if (statuses[statuses.length - 1] !== status) statuses.push(status);
  return null;
}

async function mount(id: string | null): Promise<LiveStatus[]> {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const services = {
    config: createAppConfig({ VITE_BACKEND: "api", VITE_API_URL: "http://127.0.0.1:1/api" }, "http://127.0.0.1:4173"),
    queryClient,
  } as unknown as AppServices;
  const statuses: LiveStatus[] = [];
  root = createRoot(host);
  await act(async () => {
    root!.render(
      <AppServicesProvider services={services}>
        <QueryClientProvider client={queryClient}><Probe id={id} statuses={statuses} /></QueryClientProvider>
      </AppServicesProvider>,
    );
  });
  await act(async () => { await Promise.resolve(); });
  return statuses;
}

async function settle(check: () => boolean, what: string): Promise<void> {
  const end = Date.now() + 5_000;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await act(async () => { await new Promise((r) => setTimeout(r, 5)); });
  }
}

async function advance(ms: number): Promise<void> {
  await act(async () => { vi.advanceTimersByTime(ms); });
  await act(async () => { await Promise.resolve(); });
}

beforeEach(() => {
  // Only the poller's interval runs on the fake clock; React schedules as usual.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  pausedAnswer = false;
  syncListeners = [];
  fetches = 0;
  host = document.createElement("div");
  document.body.append(host);
  enterShell();
});
afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  host.remove();
  delete (globalThis as Record<string, unknown>)[frameworkGlobal];
  resetHostKindForTests();
  resetPlatformForTests();
  vi.useRealTimers();
});

describe("useLiveSync", () => {
  it("polls every 30 s; pausing sync stops it and unpausing refreshes once and polls again", async () => {
    const statuses = await mount(userId);
    await settle(() => statuses.at(-1) === "polling", "the poller");
    expect(fetches).toBe(1);
    expect(statuses).toEqual(["idle", "polling"]);
    await advance(30_000);
    expect(fetches).toBe(2);

    await setPaused(true);
    expect(statuses.at(-1)).toBe("stopped");
    await advance(120_000);
    expect(fetches).toBe(2);
    expect(vi.getTimerCount()).toBe(0);

    await setPaused(false);
    await settle(() => fetches === 3 && statuses.at(-1) === "polling", "the refresh on unpausing");
    await advance(30_000);
    expect(fetches).toBe(4);
  });

  it("starts nothing while the shell says sync is paused", async () => {
    pausedAnswer = true;
    const statuses = await mount(userId);
    await settle(() => syncListeners.length > 0, "the sync listener");
    await advance(90_000);
    expect(fetches).toBe(1);
    expect(statuses).toEqual(["idle"]);
    await setPaused(false);
    await settle(() => statuses.at(-1) === "polling", "the poller");
    await advance(30_000);
    expect(fetches).toBe(3);
  });

  it("runs as not paused when the shell cannot answer", async () => {
    pausedAnswer = new Error("Command sync_paused not allowed by ACL");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const statuses = await mount(userId);
    await settle(() => statuses.at(-1) === "polling", "the poller");
    await advance(30_000);
    expect(fetches).toBe(2);
    expect(error).toHaveBeenCalledWith("Pellory: could not read whether sync is paused", pausedAnswer);
    error.mockRestore();
  });

  it("never refreshes by timer without a user (the quick-add window)", async () => {
    const statuses = await mount(null);
    await settle(() => syncListeners.length > 0, "the sync listener");
    await advance(120_000);
    await setPaused(true);
    await setPaused(false);
    expect(fetches).toBe(1);
    expect(statuses).toEqual(["idle"]);
  });
});

// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { CalendarItem, CalendarSet } from "@pellory/contract";
import { createApiClient, type ApiClient } from "../../data/api/client";
import { TRPCProvider } from "../../data/api/binding";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import { AppServicesProvider } from "../../data/services/context";
import type { AppServices } from "../../data/services/createServices";
import { createAppConfig } from "../../host/config";
import { resetPlatformForTests } from "../../host/platform";
import { toastQueue } from "../../design/toast/toast";
import { errorMessage } from "../../design/messages/messages";
import { SetForm } from "../settings/sets/SetForm";
import { continueOnboardingKey, saveContinueOnboarding } from "./continueRecord";
import { connectStatesKey } from "./connectStates";
import { useAppConnect, type AppConnect } from "./useAppConnect";

// The in-app connect and the set form against the stand-in over real HTTP, in the browser adapter
// (whose external opener is the page's window.open).
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let svc: StandInProcess;
let api: ApiClient;
let queryClient: QueryClient;
let root: Root | null = null;
let host: HTMLElement;
let opened: string[];
let seed: any;

beforeAll(async () => {
  svc = await startStandInForPage();
}, 60_000);
afterAll(async () => {
  await svc?.stop();
});

beforeEach(async () => {
  await svc.control("reset", {});
  seed = await svc.control("seed");
  const { token } = await svc.control("session", { email: "alex@pellory.test" });
  api = createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => token });
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  for (const t of toastQueue.visibleToasts) toastQueue.close(t.key);
  opened = [];
  vi.spyOn(window, "open").mockImplementation((url) => {
    opened.push(String(url));
    return null;
  });
  resetPlatformForTests();
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  host?.remove();
  vi.restoreAllMocks();
  sessionStorage.clear();
  await svc.control("faults", undefined, "DELETE").catch(() => undefined);
});

function render(node: React.ReactNode) {
  const services = { config: createAppConfig({ VITE_BACKEND: "api", VITE_API_URL: `${svc.url}/api` }, svc.url), client: api, queryClient } as unknown as AppServices;
  root = createRoot(host);
  act(() =>
    root?.render(
      <QueryClientProvider client={queryClient}>
        <TRPCProvider trpcClient={api} queryClient={queryClient}>
          <AppServicesProvider services={services}>{node}</AppServicesProvider>
        </TRPCProvider>
      </QueryClientProvider>,
    ),
  );
}

async function until(check: () => boolean, what: string) {
  const deadline = Date.now() + 10_000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await act(async () => {
      await new Promise((r) => setTimeout(r, 20));
    });
  }
}

const toasts = () => toastQueue.visibleToasts.map((t) => ({ title: t.content.title, description: t.content.description, tone: t.content.tone }));

function useConnectProbe(): { current: AppConnect | null } {
  return { current: null };
}

/** Starts a connect while the service holds its answer back a little, so the pending value renders. */
async function startSlowly(probe: ReturnType<typeof useConnectProbe>, target: string, provider: "google" | "zoho", connectionId?: string) {
  await svc.control("faults", { target, delayMs: 300, times: 1 });
  let running: Promise<void> = Promise.resolve();
  act(() => {
    running = probe.current!.start(provider, connectionId);
  });
  await until(() => probe.current!.pending === (connectionId ?? provider), "the pending connect");
  await act(async () => running);
}

function Probe({ into }: { into: ReturnType<typeof useConnectProbe> }) {
  const connect = useAppConnect();
  into.current = connect;
  return null;
}

describe("connecting in the app", () => {
  it("asks the service for a desktop start and opens its consent page, keeping the state for the return", async () => {
    const probe = useConnectProbe();
    render(<Probe into={probe} />);
    await startSlowly(probe, "connections.beginConnect", "google");
    expect(opened).toHaveLength(1);
    const address = new URL(opened[0]!);
    expect(address.origin).toBe(svc.url);
    expect(address.pathname).toBe("/oauth/google/consent");
    const page = await fetch(address);
    expect(page.status).toBe(200);
    const kept = JSON.parse(sessionStorage.getItem(connectStatesKey)!);
    expect(kept).toEqual([expect.objectContaining({ state: address.searchParams.get("state"), provider: "google" })]);
    expect(probe.current!.pending).toBeNull();
    expect(toasts()).toEqual([]);
  });

  it("reconnects a connection by its id and marks that id as pending meanwhile", async () => {
    const zoho = (await api.connections.list.query()).find((c) => c.provider === "zoho")!;
    const probe = useConnectProbe();
    render(<Probe into={probe} />);
    await startSlowly(probe, "connections.reauthorize", "zoho", zoho.id);
    expect(probe.current!.pending).toBeNull();
    expect(new URL(opened[0]!).pathname).toBe("/oauth/zoho/consent");
    const form = new URLSearchParams({ state: new URL(opened[0]!).searchParams.get("state")!, decision: "allow", email: zoho.email! });
    const res = await fetch(`${svc.url}/oauth/zoho/consent`, { method: "POST", body: form, redirect: "manual" });
    expect(new URL(res.headers.get("location")!).searchParams.get("nonce")).toBe(form.get("state"));
    expect((await api.connections.list.query()).find((c) => c.id === zoho.id)?.status).toBe("active");
  });

  it.each([
    ["the service refuses the start", async () => svc.control("faults", { target: "connections.beginConnect", code: "INTERNAL_SERVER_ERROR", message: "Start refused" }), "Start refused"],
    [
      "no browser can be opened",
      async () =>
        vi.spyOn(window, "open").mockImplementation(() => {
          throw new Error("No browser is set up to open links.");
        }),
      errorMessage(new Error("No browser is set up to open links.")),
    ],
  ])("when %s: the toast, no record, and nothing pending", async (_name, fail, message) => {
    await fail();
    saveContinueOnboarding({ provider: "microsoft", knownConnectionIds: [] });
    const probe = useConnectProbe();
    render(<Probe into={probe} />);
    await act(async () => probe.current!.start("microsoft"));
    expect(toasts()).toEqual([{ title: "Microsoft wasn't connected", description: message, tone: "danger" }]);
    expect(sessionStorage.getItem(continueOnboardingKey)).toBeNull();
    expect(probe.current!.pending).toBeNull();
    expect((await api.connections.list.query()).map((c) => c.provider).sort()).toEqual(["google", "microsoft", "zoho"]);
  });

  it("a second start while one runs does nothing", async () => {
    await svc.control("faults", { target: "connections.beginConnect", delayMs: 300, times: 1 });
    const probe = useConnectProbe();
    render(<Probe into={probe} />);
    await act(async () => {
      const first = probe.current!.start("google");
      const second = probe.current!.start("zoho");
      await Promise.all([first, second]);
    });
    expect(opened.map((u) => new URL(u).pathname)).toEqual(["/oauth/google/consent"]);
  });
});

describe("the set form", () => {
  it("a key another set took meanwhile is refused by the service and shown as Couldn't save the set", async () => {
    const alexId = seed.users.alex.id as string;
    const calendars = (await api.calendars.list.query({ principalId: alexId as never })) as CalendarItem[];
    // The form was opened before another window gave key 3 to a set.
    await api.sets.upsert.mutate({ principalId: alexId as never, name: "Elsewhere", hotkey: 3, calendarIds: [] });
    const stale = ((await api.sets.list.query({ principalId: alexId as never })) as CalendarSet[]).filter((s) => s.name !== "Elsewhere");
    const closed = vi.fn();
    render(<SetForm draft={{ name: "Errands", hotkey: 3, calendarIds: [] }} label="New set" principalId={alexId} sets={stale} calendars={calendars} hues={new Map()} onClose={closed} />);
    const save = [...host.querySelectorAll("button")].find((b) => b.textContent === "Save set")!;
    await act(async () => save.click());
    await until(() => toasts().some((t) => t.title === "Couldn't save the set"), "the danger toast");
    expect(toasts().find((t) => t.title === "Couldn't save the set")).toMatchObject({ tone: "danger", description: "Key 3 already shows another set." });
    expect(closed).not.toHaveBeenCalled();
    const sets = (await api.sets.list.query({ principalId: alexId as never })) as CalendarSet[];
    expect(sets.some((s) => s.name === "Errands")).toBe(false);
  });
});

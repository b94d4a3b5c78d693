// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createTRPCOptionsProxy } from "@trpc/tanstack-react-query";
import { createApiClient, type ApiClient, type AppRouter } from "../../data/api/client";
import { TRPCProvider } from "../../data/api/binding";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import type { Me, User } from "@pellory/contract";
import { toastQueue } from "../../design/toast/toast";
import { useAdoptBrowserZone } from "./profile";
import { UtcPrompt } from "./UtcPrompt";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let svc: StandInProcess;
let token = "";
let api: ApiClient;
let queryClient: QueryClient;
let root: Root | null = null;
let host: HTMLElement;
const originalTz = process.env.TZ;

beforeAll(async () => {
  svc = await startStandInForPage();
}, 60_000);
afterAll(async () => {
  await svc?.stop();
  if (originalTz === undefined) delete process.env.TZ;
  else process.env.TZ = originalTz;
});

beforeEach(async () => {
  process.env.TZ = "Europe/Paris";
  localStorage.clear();
  await svc.control("reset", {});
  token = (await svc.control("session", { email: "alex@pellory.test" })).token;
  api = createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => token });
  // The seeded account is old; put it back on the service's default zone.
  await api.auth.updateProfile.mutate({ timeZone: "UTC" });
  queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  for (const t of toastQueue.visibleToasts) toastQueue.close(t.key);
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  host?.remove();
  await svc.control("faults", undefined, "DELETE").catch(() => undefined);
});

function render(node: React.ReactNode) {
  root = createRoot(host);
  act(() =>
    root?.render(
      <QueryClientProvider client={queryClient}>
        <TRPCProvider trpcClient={api} queryClient={queryClient}>
          {node}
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

async function me(): Promise<Me> {
  return api.auth.me.query();
}

function button(text: string): HTMLButtonElement {
  const b = [...host.querySelectorAll("button")].find((x) => x.textContent === text);
  if (!b) throw new Error(`no button ${text}: ${host.innerHTML}`);
  return b as HTMLButtonElement;
}

const titles = () => toastQueue.visibleToasts.map((t) => t.content.title);

describe("UtcPrompt", () => {
  it("offers the browser's zone and switches to it", async () => {
    const { user } = await me();
    const meKey = createTRPCOptionsProxy<AppRouter>({ client: api, queryClient }).auth.me.queryKey();
    queryClient.setQueryData(meKey, { user, principals: [] });
    render(<UtcPrompt user={user} locale="en-US" />);
    const banner = host.querySelector('[data-testid="time-zone-prompt"]');
    expect(banner?.textContent).toContain("Your calendar shows times in UTC. Use Central European Time (Paris)?");
    await act(async () => button("Use Central European Time").click());
    await until(() => titles().includes("Times now show in Central European Time"), "the success toast");
    expect((await me()).user.timeZone).toBe("Europe/Paris");
    expect(queryClient.getQueryData<Me>(meKey)?.user.timeZone).toBe("Europe/Paris");
  });

  it("keeps UTC: remembers the choice, hides itself and stores Etc/UTC", async () => {
    const { user } = await me();
    render(<UtcPrompt user={user} locale="en-US" />);
    await act(async () => button("Keep UTC").click());
    expect(host.querySelector('[data-testid="time-zone-prompt"]')).toBeNull();
    expect(localStorage.getItem(`pellory.utcKept.${user.id}`)).toBe("1");
    expect(toastQueue.visibleToasts.map((t) => [t.content.title, t.content.description])).toContainEqual([
      "Times stay in UTC",
      "Change it any time in Settings → Account.",
    ]);
    await until(() => false === queryClient.isMutating() > 0, "the update");
    expect((await me()).user.timeZone).toBe("Etc/UTC");
  });

  it("reports a failed change and stays", async () => {
    const { user } = await me();
    await svc.control("faults", { target: "auth.updateProfile", code: "INTERNAL_SERVER_ERROR", message: "boom" });
    render(<UtcPrompt user={user} locale="en-US" />);
    await act(async () => button("Use Central European Time").click());
    await until(() => titles().includes("Couldn't change the time zone"), "the danger toast");
    expect(toastQueue.visibleToasts.find((t) => t.content.title === "Couldn't change the time zone")?.content.tone).toBe("danger");
    expect(host.querySelector('[data-testid="time-zone-prompt"]')).not.toBeNull();
    expect((await me()).user.timeZone).toBe("UTC");
  });

  it("shows nothing when the user already kept UTC, or the browser is on a UTC alias", async () => {
    const { user } = await me();
    localStorage.setItem(`pellory.utcKept.${user.id}`, "1");
    render(<UtcPrompt user={user} locale="en-US" />);
    expect(host.innerHTML).toBe("");
    act(() => root?.unmount());
    localStorage.clear();
    process.env.TZ = "Etc/GMT";
    root = createRoot(host);
    render(<UtcPrompt user={user} locale="en-US" />);
    expect(host.innerHTML).toBe("");
  });
});

describe("useAdoptBrowserZone", () => {
  function Adopt({ user }: { user: User }) {
    useAdoptBrowserZone(user);
    return null;
  }

  it("adopts the browser's zone for a fresh UTC account, once", async () => {
    const { user } = await me();
    const fresh: User = { ...user, timeZone: "UTC", createdAt: new Date().toISOString(), updatedAt: new Date().toISOString() };
    await svc.control("requests", undefined, "DELETE");
    render(<Adopt user={fresh} />);
    await until(() => queryClient.isMutating() === 0 && queryClient.getMutationCache().getAll().length > 0, "the adoption");
    expect((await me()).user.timeZone).toBe("Europe/Paris");
    act(() => root?.render(
      <QueryClientProvider client={queryClient}>
        <TRPCProvider trpcClient={api} queryClient={queryClient}>
          <Adopt user={{ ...fresh }} />
        </TRPCProvider>
      </QueryClientProvider>,
    ));
    await act(async () => new Promise((r) => setTimeout(r, 100)));
    expect(queryClient.getMutationCache().getAll()).toHaveLength(1);
    expect(titles()).toEqual([]);
  });
});

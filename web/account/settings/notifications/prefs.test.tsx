// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { NotificationPrefs } from "@pellory/contract";
import { TRPCProvider } from "../../../data/api/binding";
import type { ApiClient } from "../../../data/api/client";
import { startStandInForPage, type StandInProcess } from "../../../data/api/testing/standIn";
import { signedIn, testQueryClient, until } from "../../../data/events/testing";
import { toastQueue } from "../../../design/toast";
import { applyPrefsUpdate, choiceOf, revertPrefsUpdate } from "./prefs";
import { useNotificationPrefs } from "./usePrefs";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const base = {
  userId: "u", updatedAt: "2026-03-04T00:00:00Z", emailDigest: "off", quietHours: null,
  categories: { proposal: { inApp: true, push: false, email: false }, decision: { inApp: true, push: true, email: false } },
} as unknown as NotificationPrefs;

describe("preference records", () => {
  it("merges changed categories and replaces the digest and quiet hours when given", () => {
    const next = applyPrefsUpdate(base, { categories: { proposal: { inApp: true, push: true, email: false } }, quietHours: { startMinute: 1320, endMinute: 420 } });
    expect(next.categories).toMatchObject({ proposal: { push: true }, decision: { push: true } });
    expect(next).toMatchObject({ emailDigest: "off", quietHours: { startMinute: 1320, endMinute: 420 } });
    expect(applyPrefsUpdate(next, { quietHours: null }).quietHours).toBeNull();
  });

  it("counts a missing category as in-app only", () => {
    expect(choiceOf(base, "system")).toEqual({ inApp: true, push: false, email: false });
  });

  it.each([
    ["its own field only", { categories: { proposal: { inApp: true, push: true, email: false } } }, (p: NotificationPrefs) => p, { proposal: { inApp: true, push: false, email: false } }],
    ["keeping a later change of another channel", { categories: { proposal: { inApp: true, push: true, email: false } } },
      (p: NotificationPrefs) => applyPrefsUpdate(p, { categories: { proposal: { inApp: true, push: true, email: true } } }), { proposal: { inApp: true, push: false, email: true } }],
    ["keeping a later change of the same field", { categories: { proposal: { inApp: true, push: true, email: false } } },
      (p: NotificationPrefs) => applyPrefsUpdate(p, { categories: { proposal: { inApp: false, push: false, email: false } } }), { proposal: { inApp: false, push: false, email: false } }],
  ])("takes back a failed category change: %s", (_, update, later, expected) => {
    const optimistic = later(applyPrefsUpdate(base, update));
    expect(revertPrefsUpdate(optimistic, base, update).categories).toMatchObject(expected);
  });

  it("takes back a failed digest but keeps later quiet hours", () => {
    const after = applyPrefsUpdate(applyPrefsUpdate(base, { emailDigest: "daily" }), { quietHours: { startMinute: 60, endMinute: 120 } });
    const back = revertPrefsUpdate(after, base, { emailDigest: "daily" });
    expect(back).toMatchObject({ emailDigest: "off", quietHours: { startMinute: 60, endMinute: 120 } });
    const laterDigest = applyPrefsUpdate(applyPrefsUpdate(base, { emailDigest: "daily" }), { emailDigest: "weekly" });
    expect(revertPrefsUpdate(laterDigest, base, { emailDigest: "daily" }).emailDigest).toBe("weekly");
  });
});

describe("optimistic saves against the stand-in", () => {
  let svc: StandInProcess;
  let api: ApiClient;
  let qc: QueryClient;
  let root: Root | null = null;
  let hook: ReturnType<typeof useNotificationPrefs>;
  beforeAll(async () => {
    svc = await startStandInForPage();
  }, 60_000);
  afterAll(async () => { await svc?.stop(); });
  afterEach(async () => {
    act(() => root?.unmount());
    root = null;
    qc?.clear();
    for (const t of [...toastQueue.visibleToasts]) toastQueue.close(t.key);
    await svc.control("faults", undefined, "DELETE");
  });

  function Probe() {
    hook = useNotificationPrefs();
    return null;
  }

  async function mount() {
    ({ api } = await signedIn(svc));
    qc = testQueryClient();
    const host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(
      <QueryClientProvider client={qc}>
        <TRPCProvider trpcClient={api} queryClient={qc}>
          <Probe />
        </TRPCProvider>
      </QueryClientProvider>,
    ));
    await until(() => hook.prefs.isSuccess, "the preferences");
  }

  it("shows a change at once, stores it, and refetches", async () => {
    await mount();
    const before = hook.prefs.data!;
    act(() => hook.save({ emailDigest: "weekly", quietHours: { startMinute: 1320, endMinute: 420 } }));
    await until(() => hook.prefs.data!.emailDigest === "weekly", "the change shown");
    await until(async () => (await api.notifications.prefs.query()).emailDigest === "weekly", "the stored digest");
    await until(() => hook.prefs.data!.updatedAt !== before.updatedAt, "the refetched record");
    expect(hook.prefs.data).toMatchObject({ emailDigest: "weekly", quietHours: { startMinute: 1320, endMinute: 420 } });
  });

  it("takes back only the failed change, keeps the later one, says so, and refetches", async () => {
    await mount();
    const start = hook.prefs.data!;
    await svc.control("faults", { target: "notifications.updatePrefs", code: "INTERNAL_SERVER_ERROR", delayMs: 300, times: 1 });
    const failing = { ...choiceOf(start, "proposal"), push: !choiceOf(start, "proposal").push };
    act(() => hook.save({ categories: { proposal: failing } }));
    act(() => hook.save({ emailDigest: "daily" }));
    await until(() => choiceOf(hook.prefs.data!, "proposal").push === failing.push && hook.prefs.data!.emailDigest === "daily", "both changes shown at once");
    await until(() => toastQueue.visibleToasts.some((t) => t.content.title === "Couldn't save"), "the failure toast");
    await until(() => choiceOf(hook.prefs.data!, "proposal").push === choiceOf(start, "proposal").push, "the failed change taken back");
    expect(hook.prefs.data!.emailDigest).toBe("daily");
    const stored = await api.notifications.prefs.query();
    expect(stored.emailDigest).toBe("daily");
    expect(choiceOf(stored, "proposal")).toEqual(choiceOf(start, "proposal"));
    await until(() => !qc.isFetching() && !qc.isMutating(), "the refetch");
    expect(hook.prefs.data!.emailDigest).toBe("daily");
  });
});

// @vitest-environment happy-dom
import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rememberConnectState, takeConnectConfirmed } from "../../account/onboarding/connectStates";
import { createApiClient } from "../../data/api";
import type { HostAdapter } from "../../host/types";
import { createAppRouter } from "../router/createAppRouter";
import { dispatchDeepLink } from "./dispatch";

// A provider connection's closing link counts as a success only with the state of a connect this
// window started as its nonce.
const services = () => ({ router: createAppRouter({ initialPath: "/" }), client: createApiClient({ baseUrl: "http://127.0.0.1:9/api" }), queryClient: new QueryClient() });
const adapter = { webAuth: null } as unknown as HostAdapter;
const done = (url: string, nonce: string | null) => ({ id: 3, url, route: "/oauth/done", action: { kind: "oauth-done" as const, nonce } });

afterEach(() => sessionStorage.clear());

describe("the closing link of a provider connection", () => {
  it("confirms its own state once, and goes to the connections section", async () => {
    const s = services();
    const push = vi.spyOn(s.router.history, "push");
    rememberConnectState("state-1", "google");
    await dispatchDeepLink(done("pellory://oauth/done?nonce=state-1&provider=google", "state-1"), s, adapter);
    expect(push.mock.calls.map((c) => c[0])).toEqual(["/settings/connections?connected=google"]);
    expect(takeConnectConfirmed("google")).toBe(true);
    // The same link again is a replay: its state was used up.
    await dispatchDeepLink(done("pellory://oauth/done?nonce=state-1&provider=google", "state-1"), s, adapter);
    expect(takeConnectConfirmed("google")).toBe(false);
  });

  it.each([
    ["a forged nonce", "pellory://oauth/done?nonce=forged&provider=google", "forged"],
    ["no nonce", "pellory://oauth/done?provider=google", null],
    ["bad bytes as the nonce", "pellory://oauth/done?nonce=%FF%00&provider=google", "\uFFFD\u0000"],
  ])("confirms nothing for %s", async (_name, url, nonce) => {
    rememberConnectState("state-1", "google");
    await dispatchDeepLink(done(url, nonce), services(), adapter);
    expect(takeConnectConfirmed("google")).toBe(false);
  });

  it("never confirms a link that reports an error, and keeps the started state for the real return", async () => {
    rememberConnectState("state-2", "zoho");
    await dispatchDeepLink(done("pellory://oauth/done?nonce=state-2&error=access_denied&provider=zoho", "state-2"), services(), adapter);
    expect(takeConnectConfirmed("zoho")).toBe(false);
    await dispatchDeepLink(done("pellory://oauth/done?nonce=state-2&provider=zoho", "state-2"), services(), adapter);
    expect(takeConnectConfirmed("zoho")).toBe(true);
  });
});

import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { createApiClient } from "../../data/api";
import type { DeepLinkRecord, HostAdapter } from "../../host/types";
import { createAppRouter } from "../router/createAppRouter";
import { connectionReturnPath } from "./connectionReturn";
import { dispatchDeepLink } from "./dispatch";
import { otherLinkPath } from "./inAppPath";

const other = (url: string, route: string): DeepLinkRecord => ({ id: 1, url, route, action: { kind: "other" } });

describe("otherLinkPath", () => {
  it.each([
    ["pellory://w/2026-03-02?foo=a%20b", "/w/2026-03-02", "/w/2026-03-02?foo=a%20b"],
    ["pellory://w/2026-03-02?x&y=1", "/w/2026-03-02", "/w/2026-03-02?x&y=1"],
    ["pellory://w/2026-03-02?a=1+2&b=%2B#note", "/w/2026-03-02", "/w/2026-03-02?a=1+2&b=%2B#note"],
    ["pellory://settings?delete=1", "/settings", "/settings"],
    ["pellory://settings?section=account&delete&x=1", "/settings", "/settings?section=account&x=1"],
    ["pellory://settings?%64elete=1&delete=2&keep=%", "/settings", "/settings?keep=%"],
    ["pellory://settings?deleted=1", "/settings", "/settings?deleted=1"],
    ["pellory://w/2026-03-02#frag%20ment", "/w/2026-03-02", "/w/2026-03-02#frag%20ment"],
    ["pellory://inbox?", "/inbox", "/inbox"],
  ])("%s keeps its query and fragment as they came", (url, route, path) => {
    expect(otherLinkPath({ url, route })).toBe(path);
  });

  it.each([
    ["a route that is not a path", "w/2026-03-02"],
    ["a route to another host", "//evil.example/x"],
    ["a backslash route", "/\\evil.example"],
    ["an empty route", ""],
  ])("refuses %s", (_name, route) => {
    expect(otherLinkPath({ url: "pellory://x?y=1", route })).toBeNull();
  });

  it("reads a link that is no address as having no query", () => {
    expect(otherLinkPath({ url: "not a url \u0000\uFFFF", route: "/inbox" })).toBe("/inbox");
  });
});

describe("connectionReturnPath", () => {
  it.each([
    ["pellory://oauth/done?provider=google", "/settings/connections?connected=google"],
    ["pellory://oauth/done", "/settings/connections?connected=account"],
    ["pellory://oauth/done?error=access_denied&provider=microsoft", "/settings/connections?error=access_denied&provider=microsoft"],
    ["pellory://oauth/done?error=a%26b%3Dc", "/settings/connections?error=a%26b%3Dc"],
    ["pellory://oauth/done?provider=%E0%A4%A", "/settings/connections?connected=%EF%BF%BD%25A"],
    ["pellory://oauth/done?provider=zoho&error=access_denied", "/settings/connections?error=access_denied&provider=zoho"],
    ["pellory://oauth/done?nonce=abc", "/settings/connections?connected=account"],
    ["pellory://oauth/done?error=&provider=google", "/settings/connections?error=&provider=google"],
    ["pellory://oauth/done?provider=google&provider=evil", "/settings/connections?connected=google"],
    ["not a link", "/settings/connections?connected=account"],
  ])("%s returns to %s", (link, path) => {
    expect(connectionReturnPath(link)).toBe(path);
  });
});

describe("dispatchDeepLink", () => {
  const services = (initialPath = "/") => {
    const router = createAppRouter({ initialPath });
    return { router, client: createApiClient({ baseUrl: "http://127.0.0.1:9/api" }), queryClient: new QueryClient() };
  };
  const adapter = (close = vi.fn(async () => {})) => ({ webAuth: { close } }) as unknown as HostAdapter & { webAuth: { close: typeof close } };

  it("pushes an other link's path onto the history, query untouched", async () => {
    const s = services();
    // The signed-out app redirects at once; what the dispatch pushed is what counts here.
    const push = vi.spyOn(s.router.history, "push");
    await dispatchDeepLink(other("pellory://w/2026-03-02?foo=a%20b&x", "/w/2026-03-02"), s, adapter());
    expect(push.mock.calls.map((call) => call[0])).toEqual(["/w/2026-03-02?foo=a%20b&x"]);
  });

  it("ignores a link to no known page and logs it", async () => {
    const s = services("/inbox");
    const push = vi.spyOn(s.router.history, "push");
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await dispatchDeepLink(other("pellory://no/such/page", "/no/such/page"), s, adapter());
    expect(push).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith("Pellory: ignored a link to no known page");
    log.mockRestore();
  });

  it("closes the sign-in sheet and returns to the connections section after a provider connection", async () => {
    const s = services();
    const push = vi.spyOn(s.router.history, "push");
    const close = vi.fn(async () => {
      throw new Error("no sheet");
    });
    await dispatchDeepLink({ id: 2, url: "pellory://oauth/done?provider=google", route: "/oauth/done", action: { kind: "oauth-done", nonce: null } }, s, adapter(close));
    expect(close).toHaveBeenCalledOnce();
    expect(push.mock.calls.map((call) => call[0])).toEqual(["/settings/connections?connected=google"]);
  });
});

// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { createAppRouter } from "./createAppRouter";

async function open(address: string) {
  const router = createAppRouter({ initialPath: address });
  await router.load();
  const leaf = router.state.matches.at(-1);
  return { router, leaf, location: router.state.location };
}

describe("addresses from outside, through the router", () => {
  it.each([
    ["typed search text that looks like JSON", "/search?q=true", { q: "true" }],
    ["a number in exponent form", "/search?q=1e3", { q: "1e3" }],
    ["a quoted text", "/search?q=%22hi%22", { q: '"hi"' }],
    ["shell parameters from a deep link", "/w/2026-03-02?set=1e3&p=true&e=null", { set: "1e3", p: "true", e: "null" }],
    ["agenda date", "/a?date=2026-03-02&set=s1", { date: "2026-03-02", set: "s1" }],
    ["kiosk kept, unknown layout dropped", "/household/2026-03-02?kiosk=1&layout=grid", { kiosk: "1", layout: undefined }],
    ["an unsafe redirect dropped", "/signin?redirect=%2F%2Fevil.example%2Fx", { redirect: undefined }],
    ["a safe redirect kept", "/signin?redirect=%2Fw%2F2026-03-02%3Fset%3Dwork", { redirect: "/w/2026-03-02?set=work" }],
    ["deleted with until", "/signin?deleted=1&until=2026-03-09T14%3A30%3A00Z", { deleted: "1", until: "2026-03-09T14:30:00Z" }],
    ["until alone dropped", "/signin?until=2026-03-09T14%3A30%3A00Z", { until: undefined }],
    ["a deleted flag other than 1 does not show through", "/signin?deleted=0", { deleted: undefined }],
  ])("%s", async (_, address, expected) => {
    const { leaf } = await open(address);
    expect(leaf?.search).toMatchObject(expected);
    for (const [key, value] of Object.entries(expected)) {
      if (value === undefined) expect((leaf?.search as Record<string, unknown>)[key]).toBeUndefined();
    }
  });

  it.each([
    ["/settings", "/settings/account"],
    ["/settings/unknown", "/settings/account"],
    ["/settings/sets", "/settings/sets"],
  ])("%s ends on %s", async (address, pathname) => {
    const { location } = await open(address);
    expect(location.pathname).toBe(pathname);
  });

  it.each([
    ["/w/2026-03-02", "/shell/w/$date"],
    ["/3d/2026-03-02", "/shell/3d/$date"],
    ["/m/2026-03", "/shell/m/$month"],
    ["/inbox/p1", "/shell/inbox/$proposalId"],
    ["/household", "/shell/household"],
    ["/household/2026-03-02", "/shell/household/$date"],
    ["/invite/tok", "/invite/$token"],
    ["/quick-add", "/quick-add"],
    ["/auth/callback?next=%2Fa", "/auth/callback"],
  ])("%s is the route %s", async (address, routeId) => {
    const { leaf } = await open(address);
    expect(leaf?.routeId).toBe(routeId);
  });
});

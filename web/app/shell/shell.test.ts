import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ProviderBadge } from "./ProviderBadge";
import { pickDefaultCalendar, providerMark, writableCalendars } from "./calendars";
import { claimOverlay, useOverlayClaims } from "./overlayClaims";
import { inboxLabel, unreadBadge } from "./unread";
import { firstAddress } from "../router/IndexRoute";
import { signInAddressFor } from "../router/SignedOutRedirect";

type Cal = Parameters<typeof writableCalendars>[0][number] & { id: string; isDefault: boolean; syncEnabled: boolean };

const cal = (id: string, over: Partial<{ canCreate: boolean; writable: boolean; status: string; isDefault: boolean; syncEnabled: boolean }> = {}): Cal =>
  ({
    id,
    access: { canCreate: over.canCreate ?? true },
    capabilities: { writable: over.writable ?? true },
    connectionStatus: over.status ?? "active",
    isDefault: over.isDefault ?? false,
    syncEnabled: over.syncEnabled ?? true,
  }) as unknown as Cal;

describe("calendars to write to", () => {
  it("leaves out what cannot take a new event", () => {
    const list = [cal("a", { canCreate: false }), cal("b", { writable: false }), cal("c", { status: "disconnected" }), cal("d", { status: "needs_reauth" })];
    expect(writableCalendars(list).map((c) => c.id)).toEqual(["d"]);
  });

  it.each([
    ["the default that syncs", [cal("a"), cal("b", { isDefault: true })], "b"],
    ["a default that does not sync loses to the first that does", [cal("a", { isDefault: true, syncEnabled: false }), cal("b")], "b"],
    ["none syncs: the first", [cal("a", { syncEnabled: false }), cal("b", { syncEnabled: false })], "a"],
    ["a read-only default is passed over", [cal("a", { isDefault: true, writable: false }), cal("b")], "b"],
    ["nothing writable", [cal("a", { canCreate: false })], null],
  ])("%s", (_, list, expected) => {
    expect(pickDefaultCalendar(list)?.id ?? null).toBe(expected);
  });

  it.each([["google", "G"], ["microsoft", "M"], ["zoho", "Z"], ["caldav", "C"], ["eventkit", "Mac"]])("%s is shown as %s", (p, mark) => {
    expect(providerMark(p)).toBe(mark);
  });
});

describe("overlay claims", () => {
  it("counts each release once and never goes below zero", () => {
    const first = claimOverlay();
    const second = claimOverlay();
    expect(useOverlayClaims.getState().claims).toBe(2);
    first();
    first();
    expect(useOverlayClaims.getState().claims).toBe(1);
    useOverlayClaims.setState({ claims: 0 });
    second();
    expect(useOverlayClaims.getState().claims).toBe(0);
  });
});

describe("the inbox button", () => {
  it.each([
    [0, "Inbox", null],
    [5, "Inbox, 5 unread", "5"],
    [99, "Inbox, 99 unread", "99"],
    [120, "Inbox, 120 unread", "99+"],
  ])("%i unread", (n, label, badge) => {
    expect(inboxLabel(n)).toBe(label);
    expect(unreadBadge(n)).toBe(badge);
  });
});

describe("where the root sends a signed-in user", () => {
  const me = (principals: { userId: string; kind: "self" | "delegate" }[]) =>
    ({ user: { id: "me", timeZone: "America/Chicago" }, principals }) as never;
  // 2026-03-03 03:00 UTC is still March 2 in Chicago.
  const now = Date.parse("2026-03-03T03:00:00Z");
  it.each([
    ["live connections, wide", [{ status: "active" }], [], false, "/w/2026-03-02"],
    ["live connections, narrow", [{ status: "error" }], [], true, "/3d/2026-03-02"],
    ["only disconnected, helps nobody", [{ status: "disconnected" }], [], false, "/onboarding"],
    ["none, helps somebody", [], [{ userId: "sam", kind: "delegate" }], false, "/w/2026-03-02?p=sam"],
    ["live connections and helps somebody", [{ status: "active" }], [{ userId: "sam", kind: "delegate" }], false, "/w/2026-03-02"],
  ] as const)("%s", (_, connections, principals, narrow, expected) => {
    expect(firstAddress(me([...principals]), [...connections] as never, narrow, now)).toBe(expected);
  });
});

describe("the sign-in address of a signed-out visit", () => {
  it.each([
    ["/w/2026-03-02?set=s1", "/signin?redirect=%2Fw%2F2026-03-02%3Fset%3Ds1"],
    ["/d/2026-03-02#top", "/signin?redirect=%2Fd%2F2026-03-02%23top"],
    ["/signin?error=x", "/signin"],
    ["/auth/callback?next=%2Fa", "/signin"],
  ])("%s", (href, expected) => {
    expect(signInAddressFor(href)).toBe(expected);
  });
});

describe("ProviderBadge", () => {
  it.each([
    ["google", "Google", "G"],
    ["microsoft", "Microsoft", "M"],
    ["zoho", "Zoho", "Z"],
    ["eventkit", "Mac Calendar", "Mac"],
    ["caldav", "CalDAV", "C"],
  ] as const)("labels %s with its provider name", (provider, name, mark) => {
    const html = renderToStaticMarkup(createElement(ProviderBadge, { provider }));
    expect(html).toContain(`role="img" aria-label="${name}"`);
    expect(html).toContain(`>${mark}</span>`);
  });

  it("hides a decorative mark from assistive technology", () => {
    const html = renderToStaticMarkup(createElement(ProviderBadge, { provider: "google", decorative: true }));
    expect(html).toContain('aria-hidden="true"');
    expect(html).not.toContain("aria-label");
  });
});

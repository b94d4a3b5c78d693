import { describe, expect, it } from "vitest";
import type { Notification } from "@pellory/contract";
import { inTab, markAllInput, notificationAction, notificationTarget, shownNotifications, tabOf, visibleTabs } from "./notifications";

const n = (id: string, category: Notification["category"], over: Record<string, unknown> = {}): Notification =>
  ({ id, userId: "me", tenantId: "me", category, title: id, body: "", link: null, data: null, channels: ["in_app"], readAt: null,
    expiresAt: null, createdAt: "2026-03-04T10:00:00.000Z", ...over }) as Notification;

describe("notification tabs", () => {
  it.each([["sync_error", "sync"], ["agent", "sync"], ["system", "all"], ["proposal", "proposal"], ["delegation", "delegation"]] as const)(
    "%s goes under %s", (category, tab) => { expect(tabOf(category)).toBe(tab); });

  it("shows only tabs that have notifications; a system notification shows only under All", () => {
    const items = [n("a", "system"), n("b", "decision"), n("c", "agent")];
    expect(visibleTabs(items).map((t) => t.label)).toEqual(["All", "Decisions", "Sync"]);
    expect(inTab(items, "all").map((x) => x.id)).toEqual(["a", "b", "c"]);
    expect(inTab(items, "sync").map((x) => x.id)).toEqual(["c"]);
  });
});

describe("whose notifications show", () => {
  const items = [n("mine", "proposal", { tenantId: "me" }), n("owner", "decision", { tenantId: "owner" }),
    n("other", "decision", { tenantId: "other-owner" }), n("none", "system", { tenantId: null, readAt: "2026-03-04T11:00:00.000Z" })];

  it("on an owner's calendars, another owner's notification does not show", () => {
    expect(shownNotifications(items, "owner", "me").map((x) => x.id)).toEqual(["owner", "none"]);
    expect(shownNotifications(items, "me", "me")).toHaveLength(4);
  });

  it.each([
    ["own calendars mark all", items, true, { all: true }],
    ["an owner's calendars mark the unread shown", shownNotifications(items, "owner", "me"), false, { ids: ["owner"] }],
    ["nothing unread shown", shownNotifications([items[2]!, items[3]!], "owner", "me"), false, null],
  ])("%s", (_n, shown, own, expected) => {
    expect(markAllInput(shown, own)).toEqual(expected);
  });
});

describe("where a notification leads", () => {
  const D1 = "0190a3c4-1a2b-7c3d-8e4f-5a6b7c8d9e0f";
  it.each([
    ["grants.changed data", { data: { type: "grants.changed", delegationId: D1, calendarIds: [null] }, link: "/elsewhere" }, `/settings/people?access=${D1}`],
    ["a plain in-app link", { data: null, link: "/inbox/p1" }, "/inbox/p1"],
    ["an outside link", { data: null, link: "https://evil.example/x" }, "/"],
    ["a protocol-relative link", { data: null, link: "//evil.example" }, "/"],
    ["a script address", { data: null, link: "javascript:alert(1)" }, "/"],
    ["bad bytes", { data: null, link: "/\u0000\\..\\x" }, "/"],
    ["data of the wrong shape, no link", { data: { type: "grants.changed" }, link: null }, null],
  ])("%s", (_n, value, expected) => {
    expect(notificationTarget(value as never)).toBe(expected);
  });

  it("only grants.changed data gives an action", () => {
    expect(notificationAction({ data: { type: "grants.changed", delegationId: D1, calendarIds: [D1] } } as never)).toEqual({ label: "See your access", path: `/settings/people?access=${D1}` });
    expect(notificationAction({ data: { type: "other" } } as never)).toBeNull();
  });
});

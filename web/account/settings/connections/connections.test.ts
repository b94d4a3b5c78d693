import { describe, expect, it } from "vitest";
import type { Connection } from "@pellory/contract";
import { connectErrorText, connectionStatusBadges, relativeSyncTime, unknownConnectErrorText } from "./texts";
import { browserConfirms } from "./useConnectionReturn";
import { tickedCalendars } from "../sets/draft";

const now = Date.parse("2026-03-04T12:00:00.000Z");
const ago = (minutes: number) => new Date(now - minutes * 60_000).toISOString();

describe("relativeSyncTime", () => {
  it.each([
    ["no time", null, "never"],
    ["an unreadable time", "yesterday-ish", "never"],
    ["now", ago(0), "this minute"],
    ["half a minute ago rounds toward the future", ago(0.5), "this minute"],
    ["a minute and a half ago", ago(1.5), "1 minute ago"],
    ["59 minutes", ago(59), "59 minutes ago"],
    ["59.5 minutes round to 59", ago(59.5), "59 minutes ago"],
    ["59.6 minutes are an hour", ago(59.6), "1 hour ago"],
    ["90 minutes read as 1 hour", ago(90), "1 hour ago"],
    ["150 minutes read as 2 hours", ago(150), "2 hours ago"],
    ["47 hours", ago(47 * 60), "47 hours ago"],
    ["47.5 hours round to 47", ago(47.5 * 60), "47 hours ago"],
    ["48 hours are 2 days", ago(48 * 60), "2 days ago"],
    ["50 hours are 2 days", ago(50 * 60), "2 days ago"],
    ["60 hours round up to 2 days", ago(60 * 60), "2 days ago"],
    ["in 90 minutes rounds up to 2 hours", ago(-90), "in 2 hours"],
    ["30 hours are hours", ago(30 * 60), "30 hours ago"],
  ])("%s", (_name, at, expected) => {
    expect(relativeSyncTime(at, now, "en-US")).toBe(expected);
  });

  it("writes a day ago in the locale's own word", () => {
    // 24 hours is under 48, so it stays in hours; 72 hours is 3 days.
    expect(relativeSyncTime(ago(72 * 60), now, "en-US")).toBe("3 days ago");
    expect(relativeSyncTime(ago(72 * 60), now, "de-DE")).toBe("vor 3 Tagen");
  });
});

describe("connection texts", () => {
  it.each([
    ["access_denied", "You cancelled the permission screen, so nothing was connected."],
    ["consent_required", "Your organisation needs an administrator to approve Pellory before you can connect this account."],
    ["wrong_account", "That was a different account from the one being reconnected."],
    ["demo_account", "This is a demo account, so it can’t connect calendars. Create your own Pellory account to connect yours."],
    ["signin_required", "The browser that finished the connection wasn’t signed in to Pellory. Sign in there and try again."],
    ["server_error", unknownConnectErrorText],
    ["__proto__", unknownConnectErrorText],
    ["toString", unknownConnectErrorText],
    ["\uD800\u0000", unknownConnectErrorText],
  ])("%j reads as its text", (code, text) => {
    expect(connectErrorText(code)).toBe(text);
  });

  it("names every status", () => {
    expect(Object.fromEntries(Object.entries(connectionStatusBadges).map(([k, v]) => [k, `${v.label}/${v.variant}`]))).toEqual({
      active: "Syncing/success",
      needs_reauth: "Needs reconnecting/warn",
      rate_limited: "Slowed by provider/info",
      paused: "Paused/neutral",
      error: "Sync error/danger",
      disconnected: "Disconnected/neutral",
    });
  });
});

describe("browserConfirms", () => {
  const c = (id: string, provider: Connection["provider"], updatedMinutesAgo: number, status: Connection["status"] = "active") =>
    ({ id, provider, status, updatedAt: ago(updatedMinutesAgo) }) as Connection;
  it.each([
    ["a new connection of that provider", [c("n", "google", 500)], "google", ["old"], true],
    ["one renewed a minute ago", [c("old", "google", 1)], "google", ["old"], true],
    ["one renewed without a record", [c("old", "google", 1)], "google", null, true],
    ["nothing renewed lately", [c("old", "google", 11)], "google", ["old"], false],
    ["only another provider's", [c("n", "zoho", 0)], "google", [], false],
    ["a disconnected new one", [c("n", "google", 0, "disconnected")], "google", [], false],
    ["an update dated in the future", [c("old", "google", -5)], "google", ["old"], false],
    ["any provider when none is named", [c("n", "zoho", 1)], null, null, true],
  ] as const)("%s: %s", (_name, list, provider, known, expected) => {
    expect(browserConfirms(list, provider, known === null ? null : { provider: null, knownConnectionIds: [...known] }, now)).toBe(expected);
  });
});

describe("tickedCalendars", () => {
  it("keeps the set's earlier calendars in their order and appends the newly ticked ones", () => {
    expect(tickedCalendars(["a", "b", "c"], new Set(["c", "a", "x", "y"]), ["y", "x"])).toEqual(["a", "c", "y", "x"]);
    expect(tickedCalendars([], new Set(["x"]), ["x", "x"])).toEqual(["x"]);
    expect(tickedCalendars(["a"], new Set(), ["a"])).toEqual([]);
  });
});

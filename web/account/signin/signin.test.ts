// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import { pendingRedirectKey, savePendingRedirect, takePendingRedirect } from "./pendingRedirect";
import { callbackUrlFor, deletedNotice, signInErrorText, answeredErrorText, thrownErrorText } from "./texts";

const now = 1_800_000_000_000;

describe("the pending redirect", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["saved a minute ago", { path: "/w/2026-03-02#x", at: now - 60_000 }, "/w/2026-03-02#x"],
    ["exactly an hour old", { path: "/a", at: now - 3_600_000 }, "/a"],
    ["61 minutes old", { path: "/a", at: now - 61 * 60_000 }, null],
    ["dated in the future", { path: "/a", at: now + 1 }, null],
    ["an unsafe path", { path: "//evil.example/x", at: now }, null],
    ["an absolute address", { path: "https://evil.example/", at: now }, null],
    ["no time", { path: "/a" }, null],
    ["a time as text", { path: "/a", at: String(now) }, null],
    ["not JSON", "{nope", null],
  ])("%s", (_, stored, expected) => {
    localStorage.setItem(pendingRedirectKey, typeof stored === "string" ? stored : JSON.stringify(stored));
    expect(takePendingRedirect(now)).toBe(expected);
    // Read at most once, used or not.
    expect(localStorage.getItem(pendingRedirectKey)).toBeNull();
  });

  it("saves a safe path with its time, and an unsafe one as the root", () => {
    savePendingRedirect("/d/2026-03-02?set=a#top", now);
    expect(JSON.parse(localStorage.getItem(pendingRedirectKey)!)).toEqual({ path: "/d/2026-03-02?set=a#top", at: now });
    expect(takePendingRedirect(now + 1)).toBe("/d/2026-03-02?set=a#top");
    savePendingRedirect("//evil.example", now);
    expect(takePendingRedirect(now)).toBe("/");
  });

  it("answers nothing when nothing is saved", () => {
    expect(takePendingRedirect(now)).toBeNull();
  });
});

describe("sign-in texts", () => {
  it.each([
    ["expired", "That sign-in link has expired. Ask for a new one."],
    ["invalid", "That sign-in link is not valid any more. Ask for a new one."],
    ["access_denied", "Sign-in was cancelled."],
    ["account_not_linked", "That e-mail already has an Pellory account. Sign in the way you did before, then link the provider in Settings."],
    ["toString", "Sign-in failed. Try again."],
    ["whatever", "Sign-in failed. Try again."],
  ])("error %s", (code, text) => {
    expect(signInErrorText(code)).toBe(text);
  });

  it.each([
    ["/w/2026-03-02?set=a", "http://127.0.0.1:4173/w/2026-03-02?set=a"],
    ["/d/2026-03-02#top", "http://127.0.0.1:4173/auth/callback"],
    ["/", "http://127.0.0.1:4173/"],
  ])("callback for %s", (path, url) => {
    expect(callbackUrlFor("http://127.0.0.1:4173", path)).toBe(url);
  });

  it("deletion notices", () => {
    const rest = " You’ve been signed out everywhere, and we’ve e-mailed you the details. Changed your mind? Signing in again before then cancels the deletion.";
    expect(deletedNotice(undefined, "en-US")).toBe(`Your account will be deleted in 7 days.${rest}`);
    const when = new Intl.DateTimeFormat("en-US", { weekday: "long", month: "long", day: "numeric", hour: "numeric", minute: "2-digit" }).format(new Date("2026-03-09T14:30:00Z"));
    expect(deletedNotice("2026-03-09T14:30:00Z", "en-US")).toBe(`Your account will be deleted on ${when}.${rest}`);
    expect(when).toMatch(/^Monday, March 9 at \d{1,2}:30/);
  });

  it.each([
    [answeredErrorText({ message: "Passkeys are off" }), "Passkeys are off"],
    [answeredErrorText({ message: "" }), "Sign-in failed. Try again."],
    [answeredErrorText({}), "Sign-in failed. Try again."],
    [thrownErrorText(new Error("offline")), "offline"],
    [thrownErrorText("a string"), "Sign-in failed. Try again."],
    [thrownErrorText({ message: "not an Error" }), "Sign-in failed. Try again."],
  ])("failure text %#", (text, expected) => {
    expect(text).toBe(expected);
  });
});

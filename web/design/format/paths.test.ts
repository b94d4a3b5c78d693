import { describe, expect, test } from "vitest";
import { safeInAppPath, stripHash } from "./paths";

describe("safeInAppPath", () => {
  test.each([
    ["/", "/"],
    ["/settings", "/settings"],
    ["/w/2026-09-28?set=abc&view=week#event-1", "/w/2026-09-28?set=abc&view=week#event-1"],
    ["/settings/connections?outcome=connected", "/settings/connections?outcome=connected"],
    ["/a/../b", "/b"],
    ["/" + "a".repeat(2047), "/" + "a".repeat(2047)],
  ])("keeps %j", (value, expected) => {
    expect(safeInAppPath(value)).toBe(expected);
  });

  test.each([
    ["protocol-relative", "//evil.example/x"],
    ["backslash", "/\\evil.example"],
    ["backslash later", "/path\\to"],
    ["absolute URL", "https://evil.example/"],
    ["javascript", "javascript:alert(1)"],
    ["relative", "settings"],
    ["empty", ""],
    ["too long", "/" + "a".repeat(2048)],
    ["resolves to //", "/.//evil.example"],
    ["tab hides //", "/\t/evil.example"],
    ["not a string", 42],
    ["null", null],
  ])("refuses %s", (_name, value) => {
    expect(safeInAppPath(value)).toBe("/");
    expect(safeInAppPath(value, "/home")).toBe("/home");
  });
});

describe("stripHash", () => {
  test.each([
    ["/a#b", "/a"],
    ["/a?x=1#b#c", "/a?x=1"],
    ["/a", "/a"],
    ["#", ""],
  ])("%j → %j", (path, expected) => {
    expect(stripHash(path)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import { InAppPath, isInAppPath, safeLinkUrl } from "./index";

describe("safeLinkUrl", () => {
  it.each([
    ["https://example.com/meet?id=1", "https://example.com/meet?id=1"],
    ["http://example.com", "http://example.com/"],
    ["HTTPS://EXAMPLE.com/A", "https://example.com/A"],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)", null],
    ["java\nscript:alert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["file:///etc/passwd", null],
    ["vbscript:msgbox", null],
    ["blob:https://example.com/uuid", null],
    ["ftp://example.com/file", null],
    ["pellory://auth/callback", null],
    ["https://user:pw@example.com/", null],
    ["https://example.com@evil.test/", null],
    ["/relative/path", null],
    ["", null],
    ["mailto:ada@example.com", null],
    ["tel:+15551234567", null],
  ])("%j → %j", (text, result) => {
    expect(safeLinkUrl(text)).toBe(result);
  });

  it.each([
    ["mailto:ada@example.com", { mailto: true }, "mailto:ada@example.com"],
    ["mailto:not-an-address", { mailto: true }, null],
    ["tel:+1 (555) 123-4567", { tel: true }, "tel:+1 (555) 123-4567"],
    ["tel:javascript", { tel: true }, null],
    ["tel:+15551234567", { mailto: true }, null],
    ["javascript:alert(1)", { mailto: true, tel: true }, null],
  ])("%j with %j → %j", (text, options, result) => {
    expect(safeLinkUrl(text, options)).toBe(result);
  });

  it("refuses what is not text", () => {
    expect(safeLinkUrl(null)).toBeNull();
    expect(safeLinkUrl(42)).toBeNull();
  });
});

describe("in-app paths", () => {
  it.each([
    ["/", true],
    ["/inbox", true],
    ["/settings/connections?status=ok#top", true],
    ["/a/../b", true],
    ["//evil.test/x", false],
    ["/\\evil.test", false],
    ["/a\\b", false],
    ["https://example.com/inbox", false],
    ["javascript:alert(1)", false],
    ["inbox", false],
    ["", false],
    ["/a b", false],
    ["/\tevil", false],
  ])("%j → %s", (path, ok) => {
    expect(isInAppPath(path)).toBe(ok);
    expect(InAppPath.safeParse(path).success).toBe(ok);
  });

  it("names the rule in its message", () => {
    expect(InAppPath.safeParse("//x").error?.issues[0]?.message).toBe("link must be an in-app path");
  });
});

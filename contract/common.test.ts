import { describe, expect, it } from "vitest";
import { z } from "zod";
import {
  ColorHex,
  ContentHash,
  Cursor,
  Email,
  Etag,
  InstantRange,
  JsonValue,
  LastError,
  OkResult,
  Page,
  PageInput,
  Provider,
  contractVersion,
  emailSchema,
} from "./index";

describe("small schemas", () => {
  it("has its version", () => {
    expect(contractVersion).toBe("1.4.0");
  });

  it.each([
    [ColorHex, "#00aAfF", true],
    [ColorHex, "#00aaf", false],
    [ColorHex, "00aaff", false],
    [ColorHex, "#00aaffe", false],
    [ContentHash, "f".repeat(64), true],
    [ContentHash, "F".repeat(64), false],
    [Etag, "x", true],
    [Etag, "x".repeat(1024), true],
    [Etag, "", false],
    [Etag, "x".repeat(1025), false],
    [Cursor, "c", true],
    [Cursor, "c".repeat(512), true],
    [Cursor, "", false],
    [Cursor, "c".repeat(513), false],
    [Provider, "caldav", true],
    [Provider, "outlook", false],
    [Email, "ada@example.com", true],
    [Email, `${"a".repeat(308)}@example.com`, true],
    [Email, `${"a".repeat(309)}@example.com`, false],
    [Email, "not an address", false],
    [emailSchema, "ada@example", false],
  ] as [z.ZodType, string, boolean][])("%#: %s", (schema, value, ok) => {
    expect(schema.safeParse(value).success).toBe(ok);
  });

  it.each([
    ["text", true],
    [0, true],
    [-1.5, true],
    [true, true],
    [null, true],
    [[1, "a", [null, { b: false }]], true],
    [{ a: { b: [1, 2, { c: "d" }] } }, true],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
    [{ a: Number.NEGATIVE_INFINITY }, false],
    [undefined, false],
    [{ a: undefined }, false],
    [() => 1, false],
    [[1n], false],
  ])("JsonValue %#", (value, ok) => {
    expect(JsonValue.safeParse(value).success).toBe(ok);
  });

  it("bounds LastError", () => {
    const at = "2026-09-28T13:00:00.000Z";
    expect(LastError.safeParse({ at, code: "x".repeat(64), message: "m".repeat(2000) }).success).toBe(true);
    expect(LastError.safeParse({ at, code: "", message: "" }).success).toBe(false);
    expect(LastError.safeParse({ at, code: "x".repeat(65), message: "" }).success).toBe(false);
    expect(LastError.safeParse({ at, code: "x", message: "m".repeat(2001) }).success).toBe(false);
  });

  it("accepts OkResult only with the literal true", () => {
    expect(OkResult.safeParse({ ok: true }).success).toBe(true);
    expect(OkResult.safeParse({ ok: false }).success).toBe(false);
  });
});

describe("InstantRange", () => {
  it("accepts an empty range and refuses an inverted one at `to`", () => {
    expect(InstantRange.safeParse({ from: "2026-09-28T13:00:00Z", to: "2026-09-28T13:00:00.000Z" }).success).toBe(true);
    const r = InstantRange.safeParse({ from: "2026-09-28T13:00:00.001Z", to: "2026-09-28T13:00:00Z" });
    expect(r.error?.issues.map((i) => [i.message, i.path])).toEqual([["range end precedes start", ["to"]]]);
  });
});

describe("paging", () => {
  it.each([
    [{}, true],
    [{ limit: 1 }, true],
    [{ limit: 200, cursor: "abc" }, true],
    [{ limit: 0 }, false],
    [{ limit: 201 }, false],
    [{ limit: 1.5 }, false],
    [{ cursor: "" }, false],
  ])("PageInput %j", (input, ok) => {
    expect(PageInput.safeParse(input).success).toBe(ok);
  });

  it("marks the last page with a null cursor", () => {
    const NumberPage = Page(z.number());
    const last: Page<number> = NumberPage.parse({ items: [1, 2], nextCursor: null });
    expect(last.nextCursor).toBeNull();
    expect(NumberPage.safeParse({ items: [1], nextCursor: "next" }).success).toBe(true);
    expect(NumberPage.safeParse({ items: ["x"], nextCursor: null }).success).toBe(false);
    expect(NumberPage.safeParse({ items: [] }).success).toBe(false);
  });
});

import { describe, expect, it } from "vitest";
import { CalendarId, ClientRequestId, IdempotencyKey, UserId, newId, uuidv7 } from "./index";

const RANGE_MESSAGE = "uuidv7: timestamp must be an integer number of ms in [0, 2^48)";

describe("identifier rule", () => {
  it.each([
    ["version 7 lower case", "01928c4e-7a3b-7c2d-8e4f-0123456789ab", true],
    ["version 4 upper case", "550E8400-E29B-41D4-A716-446655440000", true],
    ["version 1", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true],
    ["version 8, variant b", "01928c4e-7a3b-8c2d-bf4f-0123456789ab", true],
    ["nil", "00000000-0000-0000-0000-000000000000", true],
    ["max", "ffffffff-ffff-ffff-ffff-ffffffffffff", true],
    ["max upper case", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true],
    ["max mixed case", "ffffFFFF-ffff-FFFF-ffff-FFFFffffFFFF", true],
    ["almost max", "ffffffff-ffff-ffff-ffff-fffffffffffe", false],
    ["trailing newline", "01928c4e-7a3b-7c2d-8e4f-0123456789ab\n", false],
    ["control byte", "01928c4e-7a3b-7c2d-8e4f-0123456789a\u0000", false],
    ["version 0", "01928c4e-7a3b-0c2d-8e4f-0123456789ab", false],
    ["version 9", "01928c4e-7a3b-9c2d-8e4f-0123456789ab", false],
    ["variant c", "01928c4e-7a3b-7c2d-ce4f-0123456789ab", false],
    ["variant 7", "01928c4e-7a3b-7c2d-7e4f-0123456789ab", false],
    ["no dashes", "01928c4e7a3b7c2d8e4f0123456789ab", false],
    ["braces", "{01928c4e-7a3b-7c2d-8e4f-0123456789ab}", false],
    ["non-hex", "01928c4e-7a3b-7c2d-8e4f-0123456789ag", false],
    ["empty", "", false],
  ])("%s", (_name, text, ok) => {
    expect(UserId.safeParse(text).success).toBe(ok);
    expect(CalendarId.safeParse(text).success).toBe(ok);
    expect(ClientRequestId.safeParse(text).success).toBe(ok);
  });

  it("reports zod's own UUID message", () => {
    const r = UserId.safeParse("nope");
    expect(r.success).toBe(false);
    expect(r.error?.issues[0]?.message).toBe("Invalid UUID");
  });

  it.each([
    ["a".repeat(64), true],
    ["0123456789abcdef".repeat(4), true],
    ["A".repeat(64), false],
    ["a".repeat(63), false],
    ["a".repeat(65), false],
    ["g".repeat(64), false],
  ])("IdempotencyKey %s", (text, ok) => {
    expect(IdempotencyKey.safeParse(text).success).toBe(ok);
  });
});

describe("uuidv7", () => {
  it("encodes timestamp 0 and 2^48 - 1 in the first 48 bits", () => {
    expect(uuidv7(0).startsWith("00000000-0000-7")).toBe(true);
    expect(uuidv7(2 ** 48 - 1).startsWith("ffffffff-ffff-7")).toBe(true);
    expect(uuidv7(0x0123456789ab).startsWith("01234567-89ab-7")).toBe(true);
  });

  it.each([2 ** 48, -1, 1.5, Number.NaN, Number.POSITIVE_INFINITY])("refuses timestamp %s", (t) => {
    expect(() => uuidv7(t)).toThrow(RangeError);
    expect(() => uuidv7(t)).toThrow(RANGE_MESSAGE);
  });

  it("has version 7, an RFC variant and passes the identifier rule", () => {
    const seen = new Set<string>();
    for (let i = 0; i < 500; i++) {
      const id = uuidv7();
      expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      expect(UserId.safeParse(id).success).toBe(true);
      seen.add(id);
    }
    expect(seen.size).toBe(500);
  });

  it("defaults to the current time", () => {
    const before = Date.now();
    const id = uuidv7();
    const after = Date.now();
    const ms = parseInt(id.replace(/-/g, "").slice(0, 12), 16);
    expect(ms).toBeGreaterThanOrEqual(before);
    expect(ms).toBeLessThanOrEqual(after);
  });

  it("keeps only the random bits of bytes 6 and 8", () => {
    const allOnes = { getRandomValues: (a: Uint8Array) => a.fill(0xff) };
    expect(uuidv7(0, allOnes)).toBe("00000000-0000-7fff-bfff-ffffffffffff");
    const allZeros = { getRandomValues: (a: Uint8Array) => a.fill(0) };
    expect(uuidv7(0, allZeros)).toBe("00000000-0000-7000-8000-000000000000");
  });
});

describe("newId random source", () => {
  it("uses getRandomValues when present", () => {
    expect(newId(32)).toHaveLength(32);
    expect(newId(100_000)).toHaveLength(100_000);
  });

  it("falls back to the hex digits of random UUIDs", () => {
    const uuids = ["00112233-4455-6677-8899-aabbccddeeff", "ffeeddcc-bbaa-9988-7766-554433221100"];
    let next = 0;
    const source = { randomUUID: () => uuids[next++ % 2]! };
    const bytes = newId(20, source);
    expect(Array.from(bytes.slice(0, 4))).toEqual([0x00, 0x11, 0x22, 0x33]);
    expect(bytes[15]).toBe(0xff);
    expect(Array.from(bytes.slice(16, 20))).toEqual([0xff, 0xee, 0xdd, 0xcc]);
    expect(next).toBe(2);
  });

  it.each([[null], [{}]])("throws without a cryptographic source (%j)", (source) => {
    expect(() => newId(16, source)).toThrow("newId: no cryptographic random source available (globalThis.crypto)");
    expect(() => uuidv7(0, source)).toThrow("newId: no cryptographic random source available (globalThis.crypto)");
  });
});

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { compareDayKeys } from "./columns";

const keyOrder = (a: string, b: string, date: string) => {
  const ka = `${a}@${date}`;
  const kb = `${b}@${date}`;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
};

describe("compareDayKeys", () => {
  it.each([
    ["a", "b", -1],
    ["b", "a", 1],
    ["a", "a", 0],
    // One id starts with the other: the key's "@" and date decide.
    ["a", "a-x", 1], // "a@2…" after "a-x@…", since "-" < "@"
    ["a", "ax", -1], // "a@…" before "ax@…", since "@" < "x"
    ["a", "a@b", -1], // "a@2…" before "a@b@…", since "2" < "b"
    ["a", "a@!", 1], // "a@2…" after "a@!@…", since "!" < "2"
    ["a", "a@2026-03-23", -1], // "a@2026-03-23" is a prefix of "a@2026-03-23@2026-03-23"
    ["", "@", -1],
  ])("orders %j against %j like their keys (%i)", (a, b, expected) => {
    expect(compareDayKeys(a, b, "2026-03-23")).toBe(expected);
    expect(keyOrder(a, b, "2026-03-23")).toBe(expected);
  });

  it("agrees with comparing the built keys", () => {
    const id = fc.string({ unit: fc.constantFrom("a", "b", "@", "!", "2", "0", "-", "~", "é"), maxLength: 5 });
    fc.assert(
      fc.property(id, id, fc.constantFrom("2026-03-23", "1999-12-31"), fc.boolean(), (a, b, date, extend) => {
        const other = extend ? a + b : b;
        expect(compareDayKeys(a, other, date)).toBe(keyOrder(a, other, date));
        expect(compareDayKeys(other, a, date)).toBe(keyOrder(other, a, date));
      }),
    );
  });
});

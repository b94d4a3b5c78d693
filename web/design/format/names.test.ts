import { describe, expect, test } from "vitest";
import { displayNameFrom, trimmedOrNull } from "./names";

describe("displayNameFrom", () => {
  test.each<[string, string[], string]>([
    ["ada.lovelace+work@example.com", [], "Ada Lovelace"],
    ["ADA@example.com", [], "Ada"],
    ["mary_jane-watson@example.com", [], "Mary Jane Watson"],
    ["McDonald.ronald@example.com", [], "McDonald Ronald"], // mixed case keeps its case
    ["o'brien.pat@example.com", [], "Pat"], // a piece with an apostrophe is dropped
    ["sam2.lee@example.com", [], "Lee"], // a piece with a digit is dropped
    ["élodie.dupont@example.com", [], "Élodie Dupont"],
    ["josé..garcía@example.com", [], "José García"],
    ["ignored@example.com", ["  Grace Hopper  "], "Grace Hopper"],
    ["ignored@example.com", ["", "   ", "someone@example.com", "Linus"], "Linus"], // names with "@" are skipped
    ["kim@example.com", ["kim@example.com"], "Kim"],
  ])("%j with %j → %j", (email, names, expected) => {
    expect(displayNameFrom(email, names)).toBe(expected);
  });

  test.each([
    ["12345@example.com", "12345"],
    ["x1+tag@example.com", "x1+tag"],
    ["__@example.com", "__"],
  ])("never empty: %j falls back to the local part", (email, expected) => {
    expect(displayNameFrom(email)).toBe(expected);
  });

  test("cuts at 200 characters", () => {
    expect(displayNameFrom("x@example.com", ["n".repeat(250)])).toHaveLength(200);
    expect(displayNameFrom(`${"a".repeat(250)}@example.com`)).toBe("A" + "a".repeat(199));
    // A name made of characters outside the basic plane is cut between characters, not inside one.
    const emoji = "😀".repeat(201);
    expect(Array.from(displayNameFrom("x@example.com", [emoji]))).toHaveLength(200);
  });
});

describe("trimmedOrNull", () => {
  test.each([
    ["  a b ", "a b"],
    ["", null],
    ["   ", null],
    [null, null],
    [undefined, null],
  ])("%j → %j", (text, expected) => {
    expect(trimmedOrNull(text)).toBe(expected);
  });
});

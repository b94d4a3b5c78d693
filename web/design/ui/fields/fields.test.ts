import { describe, expect, test } from "vitest";
import { addGuests } from "./guests";
import { filterZones, zoneMatchLimit, zoneText } from "./zoneFilter";

describe("addGuests", () => {
  test.each([
    [[], "a@example.com; b@example.com", { kind: "added", guests: ["a@example.com", "b@example.com"] }],
    [["a@example.com"], "A@EXAMPLE.COM", { kind: "added", guests: ["a@example.com"] }],
    [[], " a@example.com,, \n b@example.com a@example.com", { kind: "added", guests: ["a@example.com", "b@example.com"] }],
    [["x@example.com"], "   ,; ", { kind: "none" }],
    [[], "a@example.com nobody@", { kind: "error", message: '"nobody@" is not an e-mail address.' }],
    [[], "ada", { kind: "error", message: '"ada" is not an e-mail address.' }],
    [[], "first bad second", { kind: "error", message: '"first" is not an e-mail address.' }],
  ] as const)("%j + %j", (current, input, expected) => {
    expect(addGuests(current, input)).toEqual(expected);
  });
});

const zones = ["Africa/Abidjan", "America/New_York", "America/Los_Angeles", "Europe/London", "Europe/Isle_of_Man", "UTC"];

describe("filterZones", () => {
  test.each([
    ["", "Europe/London", zones],
    ["   ", null, zones],
    ["new york", "Europe/London", ["America/New_York"]],
    ["  NEW York ", "Europe/London", ["America/New_York"]],
    ["isle of", null, ["Europe/Isle_of_Man"]],
    ["america/", null, ["America/New_York", "America/Los_Angeles"]],
    ["europe/london", "Europe/London", zones], // the current zone's own text lists all
    ["Europe/London", "europe/london", zones],
    ["atlantis", null, []],
  ] as const)("%j (current %j)", (typed, current, expected) => {
    expect(filterZones(zones, typed, current)).toEqual(expected);
  });

  test("keeps the first 200 matches in the given order", () => {
    const many = Array.from({ length: 450 }, (_, i) => `Zone/Place_${String(i).padStart(3, "0")}`);
    const result = filterZones(many, "place", null);
    expect(result).toHaveLength(zoneMatchLimit);
    expect(result[0]).toBe("Zone/Place_000");
    expect(result[199]).toBe("Zone/Place_199");
  });

  test("zone text shows underscores as spaces", () => {
    expect(zoneText("America/Port_of_Spain")).toBe("America/Port of Spain");
  });
});

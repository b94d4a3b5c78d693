import { describe, expect, test } from "vitest";
import { densityMetrics, resolveDensity } from "./density";

describe("resolveDensity", () => {
  test.each([
    ["auto", true, "touch"],
    ["auto", false, "comfortable"],
    ["compact", true, "compact"],
    ["touch", false, "touch"],
    ["comfortable", true, "comfortable"],
  ] as const)("%s on touch=%s → %s", (pref, touch, density) => {
    expect(resolveDensity(pref, touch)).toBe(density);
  });

  test("auto gives an hour height of 80px on touch and 64px on a desktop", () => {
    expect(densityMetrics[resolveDensity("auto", true)].hourHeight).toBe(80);
    expect(densityMetrics[resolveDensity("auto", false)].hourHeight).toBe(64);
  });
});

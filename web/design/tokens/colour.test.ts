import { describe, expect, test } from "vitest";
import { calendarHue, hexToOklch, hueFromId, hueToHex, nearestPaletteHue, oklchToHex } from "./colour";
import { accentHue, accentRamp, hueAngles, paletteHues, type PaletteHue } from "./palette";
import { cssLab, gamutMappedHex, hexToLab, oklchToLab } from "./gamut";

describe("oklchToHex", () => {
  // The accent ramp's published hex values follow from the algorithm exactly.
  test.each([
    [600, "#4d53d9"],
    [700, "#3d3fbb"],
    [800, "#2f3195"],
    [400, "#8393ff"],
  ])("accent step %i gives %s", (step, hex) => {
    const levels = accentRamp[step]!;
    expect(oklchToHex({ l: levels.l, c: levels.c, h: accentHue })).toBe(hex);
  });

  test.each([
    [{ l: 1, c: 0, h: 0 }, "#ffffff"],
    [{ l: 0, c: 0, h: 0 }, "#000000"],
    [{ l: 1.4, c: 0, h: 0 }, "#ffffff"],
    [{ l: -0.2, c: 0, h: 0 }, "#000000"],
  ])("%o gives %s", (colour, hex) => {
    expect(oklchToHex(colour)).toBe(hex);
  });

  test("clamps out-of-gamut channels instead of failing", () => {
    expect(oklchToHex({ l: 0.7, c: 0.4, h: 150 })).toMatch(/^#[0-9a-f]{6}$/);
  });
});

describe("hexToOklch", () => {
  test.each(["#4d53d9", "4d53d9", "  #4D53D9\t", "4D53d9 "])("parses %j", (text) => {
    const c = hexToOklch(text)!;
    expect(c.l).toBeCloseTo(0.52, 2);
    expect(c.c).toBeCloseTo(0.2, 2);
    expect(c.h).toBeCloseTo(275, 0);
  });

  test.each(["", "#fff", "#4d53d", "#4d53d9a", "##4d53d9", "#4d53g9", "rgb(1,2,3)", "4d 53 d9"])(
    "refuses %j",
    (text) => {
      expect(hexToOklch(text)).toBeNull();
    },
  );

  test("round-trips through oklchToHex", () => {
    for (const hex of ["#0486d3", "#13161b", "#edb417", "#c90d23", "#ffffff", "#000000"]) {
      expect(oklchToHex(hexToOklch(hex)!)).toBe(hex);
    }
  });

  test("hue is normalised to [0, 360)", () => {
    // Magenta-ish colours have a negative atan2 before normalising.
    const c = hexToOklch("#0000ff")!;
    expect(c.h).toBeGreaterThanOrEqual(0);
    expect(c.h).toBeLessThan(360);
    expect(c.h).toBeCloseTo(264.05, 1);
    expect(hexToOklch("#ffffff")!.c).toBeLessThan(1e-4);
  });
});

describe("nearestPaletteHue", () => {
  test.each<[number, PaletteHue]>([
    [245, "blue"],
    [15, "rose"], // tie between rose 5 and red 25: the earlier wins
    [40, "red"], // tie between red 25 and orange 55
    [350, "rose"], // tie across 0° between magenta 335 and rose 5
    [-10, "rose"],
    [200, "cyan"],
    [197.5, "teal"], // tie between teal 180 and cyan 215
    [965, "blue"], // 965 mod 360 = 245
    [0, "rose"],
    [320, "violet"], // tie between violet 305 and magenta 335
  ])("%f → %s", (angle, hue) => {
    expect(nearestPaletteHue(angle)).toBe(hue);
  });

  test("each palette angle maps to itself", () => {
    for (const hue of paletteHues) expect(nearestPaletteHue(hueAngles[hue])).toBe(hue);
  });
});

function referenceHash(id: string): number {
  let h = 0n;
  for (let i = 0; i < id.length; i++) h = (h * 31n + BigInt(id.charCodeAt(i))) % 2n ** 32n;
  return Number(h);
}

describe("hueFromId", () => {
  test.each<[string, PaletteHue]>([
    ["", "rose"],
    ["a", "red"], // 97 mod 12 = 1
    ["ab", "indigo"], // 97·31 + 98 = 3105, mod 12 = 9
  ])("%j → %s", (id, hue) => {
    expect(hueFromId(id)).toBe(hue);
  });

  test("wraps as an unsigned 32-bit number over UTF-16 code units", () => {
    for (const id of [
      "0190f5a3-7c2e-7b4a-9d1e-3f2a1b0c9d8e",
      "a-very-long-calendar-identifier-that-overflows-many-times-over",
      "日本語😀カレンダー",
    ]) {
      expect(hueFromId(id)).toBe(paletteHues[referenceHash(id) % 12]);
    }
  });
});

describe("calendarHue", () => {
  const id = "0190f5a3-7c2e-7b4a-9d1e-3f2a1b0c9d8e";
  test.each<[string | null, PaletteHue | "hash"]>([
    ["#4d53d9", "indigo"],
    ["#d50000", "red"],
    ["#0b8043", "green"],
    ["#039be5", "blue"],
    ["#0097a7", "cyan"],
    ["#808080", "hash"], // grey: chroma below 0.02
    ["#8a7f7a", "hash"], // warm grey, chroma 0.015
    ["#f5f5f5", "hash"],
    ["", "hash"],
    ["blue", "hash"],
    ["#12345", "hash"],
    [null, "hash"],
  ])("%j → %s", (colour, expected) => {
    expect(calendarHue(colour, id)).toBe(expected === "hash" ? hueFromId(id) : expected);
  });

  test("a colour just above the grey limit keeps its own hue", () => {
    const c = hexToOklch("#8f7a70")!; // a warm grey with chroma 0.03
    expect(c.c).toBeGreaterThan(0.02);
    expect(calendarHue("#8f7a70", id)).toBe(nearestPaletteHue(c.h));
  });
});

describe("hueToHex", () => {
  test("is the light calendar solid of each hue by the conversion algorithm", () => {
    for (const hue of paletteHues) {
      expect(hueToHex(hue)).toBe(oklchToHex({ l: 0.55, c: 0.16, h: hueAngles[hue] }));
    }
    expect(new Set(paletteHues.map(hueToHex)).size).toBe(12);
  });
});

describe("stylesheet colour maths", () => {
  test("in-gamut colours map to the plain conversion", () => {
    expect(gamutMappedHex({ l: 0.52, c: 0.2, h: 275 })).toBe("#4d53d9");
  });

  test("out-of-gamut colours lower chroma and keep the hue", () => {
    const wild = { l: 0.75, c: 0.3, h: 150 };
    const mapped = gamutMappedHex(wild);
    expect(mapped).not.toBe(oklchToHex(wild));
    const back = hexToOklch(mapped)!;
    expect(back.c).toBeLessThan(0.3);
    expect(Math.abs(back.h - 150)).toBeLessThan(4);
    expect(Math.abs(back.l - 0.75)).toBeLessThan(0.03);
  });

  test.each([
    ["#ffffff", [100, 0, 0]],
    ["#000000", [0, 0, 0]],
    ["#ff0000", [54.29, 80.81, 69.89]],
    ["#0000ff", [29.57, 68.3, -112.03]],
  ])("CIELAB of %s", (hex, [l, a, b]) => {
    const lab = hexToLab(hex)!;
    expect(lab.l).toBeCloseTo(l!, 1);
    expect(lab.a).toBeCloseTo(a!, 0);
    expect(lab.b).toBeCloseTo(b!, 0);
  });

  test("OKLCH and hex routes to CIELAB agree", () => {
    const viaOklch = oklchToLab(hexToOklch("#4d53d9")!);
    const viaHex = hexToLab("#4d53d9")!;
    expect(viaOklch.l).toBeCloseTo(viaHex.l, 2);
    expect(viaOklch.a).toBeCloseTo(viaHex.a, 1);
  });

  test("alpha survives into the lab form", () => {
    const lab = hexToLab("#13161b66")!;
    expect(cssLab(lab, lab.alpha)).toMatch(/^lab\([\d.]+% -?[\d.]+ -?[\d.]+ \/ 0\.4\)$/);
    expect(hexToLab("#0009")!.alpha).toBeCloseTo(0.6, 5);
  });
});

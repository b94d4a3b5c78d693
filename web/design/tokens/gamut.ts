// Stylesheet-side colour maths: sRGB fallbacks for OKLCH palette entries that
// lower chroma instead of clipping, and the CIELAB (D50) form that wide-gamut
// engines use.
import {
  decodeSrgb,
  encodeSrgb,
  linearRgbToOklab,
  oklabToLinearRgb,
  oklchToOklab,
  srgbToHex,
  type LinearRgb,
  type Oklab,
  type Oklch,
} from "./colour";

function inSrgbGamut(rgb: readonly number[]): boolean {
  const eps = 1e-6;
  return rgb.every((x) => x >= -eps && x <= 1 + eps);
}

function encode(linear: LinearRgb): [number, number, number] {
  return [encodeSrgb(linear[0]), encodeSrgb(linear[1]), encodeSrgb(linear[2])];
}

function clip(rgb: readonly number[]): [number, number, number] {
  const c = (x: number | undefined) => Math.min(1, Math.max(0, x ?? 0));
  return [c(rgb[0]), c(rgb[1]), c(rgb[2])];
}

function deltaEOK(x: Oklab, y: Oklab): number {
  return Math.hypot(x.l - y.l, x.a - y.a, x.b - y.b);
}

function encodedToOklab(rgb: readonly [number, number, number]): Oklab {
  return linearRgbToOklab([decodeSrgb(rgb[0]), decodeSrgb(rgb[1]), decodeSrgb(rgb[2])]);
}

/**
 * OKLCH → encoded sRGB by the CSS Color 4 gamut-mapping algorithm: binary
 * search on chroma until the clipped colour is within a just-noticeable
 * difference (0.02 in OKLab) of the reduced-chroma colour.
 */
export function gamutMapToSrgb(colour: Oklch): [number, number, number] {
  if (colour.l >= 1) return [1, 1, 1];
  if (colour.l <= 0) return [0, 0, 0];
  const direct = encode(oklabToLinearRgb(oklchToOklab(colour)));
  if (inSrgbGamut(direct)) return clip(direct);

  const JND = 0.02;
  const EPSILON = 0.0001;
  let current: Oklch = { ...colour };
  let clipped = clip(direct);
  if (deltaEOK(encodedToOklab(clipped), oklchToOklab(current)) < JND) return clipped;

  let min = 0;
  let max = colour.c;
  let minInGamut = true;
  while (max - min > EPSILON) {
    const chroma = (min + max) / 2;
    current = { ...current, c: chroma };
    const candidate = encode(oklabToLinearRgb(oklchToOklab(current)));
    if (minInGamut && inSrgbGamut(candidate)) {
      min = chroma;
      continue;
    }
    clipped = clip(candidate);
    const e = deltaEOK(encodedToOklab(clipped), oklchToOklab(current));
    if (e < JND) {
      if (JND - e < EPSILON) return clipped;
      minInGamut = false;
      min = chroma;
    } else {
      max = chroma;
    }
  }
  return clipped;
}

export function gamutMappedHex(colour: Oklch): string {
  return srgbToHex(gamutMapToSrgb(colour));
}

export interface Lab {
  l: number;
  a: number;
  b: number;
}

const D50_WHITE = [0.3457 / 0.3585, 1, (1 - 0.3457 - 0.3585) / 0.3585] as const;

function linearSrgbToXyzD50([r, g, b]: LinearRgb): [number, number, number] {
  const x = 0.41239079926595934 * r + 0.357584339383878 * g + 0.1804807884018343 * b;
  const y = 0.21263900587151027 * r + 0.715168678767756 * g + 0.07219231536073371 * b;
  const z = 0.01933081871559182 * r + 0.11919477979462598 * g + 0.9505321522496607 * b;
  return [
    1.0479297925449969 * x + 0.022946870601609652 * y - 0.05019226628920524 * z,
    0.02962780877005599 * x + 0.9904344267538799 * y - 0.017073799063418826 * z,
    -0.009243040646204504 * x + 0.015055191490298152 * y + 0.7518742814281371 * z,
  ];
}

function xyzD50ToLab(xyz: readonly [number, number, number]): Lab {
  const epsilon = 216 / 24389;
  const kappa = 24389 / 27;
  const f = xyz.map((v, i) => {
    const t = v / (D50_WHITE[i] ?? 1);
    return t > epsilon ? Math.cbrt(t) : (kappa * t + 16) / 116;
  }) as [number, number, number];
  return { l: 116 * f[1] - 16, a: 500 * (f[0] - f[1]), b: 200 * (f[1] - f[2]) };
}

/** The exact CIELAB value of an OKLCH colour, out-of-gamut colours included. */
export function oklchToLab(colour: Oklch): Lab {
  // Linear sRGB is unbounded here, so the route through it loses nothing.
  return xyzD50ToLab(linearSrgbToXyzD50(oklabToLinearRgb(oklchToOklab(colour))));
}

export interface Rgba {
  rgb: [number, number, number];
  alpha: number;
}

/** "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" → encoded channels and alpha, else null. */
export function parseCssHex(text: string): Rgba | null {
  const m = /^#([0-9a-f]{3,8})$/i.exec(text.trim());
  if (!m || !m[1] || ![3, 4, 6, 8].includes(m[1].length)) return null;
  let digits = m[1];
  if (digits.length <= 4) digits = [...digits].map((d) => d + d).join("");
  const byte = (i: number) => parseInt(digits.slice(i * 2, i * 2 + 2), 16) / 255;
  return { rgb: [byte(0), byte(1), byte(2)], alpha: digits.length === 8 ? byte(3) : 1 };
}

export function hexToLab(text: string): (Lab & { alpha: number }) | null {
  const parsed = parseCssHex(text);
  if (!parsed) return null;
  const [r, g, b] = parsed.rgb;
  return { ...xyzD50ToLab(linearSrgbToXyzD50([decodeSrgb(r), decodeSrgb(g), decodeSrgb(b)])), alpha: parsed.alpha };
}

function fmt(n: number, digits: number): string {
  const fixed = n.toFixed(digits);
  const trimmed = fixed.includes(".") ? fixed.replace(/0+$/, "").replace(/\.$/, "") : fixed;
  return trimmed === "-0" ? "0" : trimmed;
}

export function cssLab(lab: Lab, alpha = 1): string {
  const body = `${fmt(lab.l, 3)}% ${fmt(lab.a, 3)} ${fmt(lab.b, 3)}`;
  return alpha < 1 ? `lab(${body} / ${fmt(alpha, 3)})` : `lab(${body})`;
}

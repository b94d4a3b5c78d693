import { calendarPalette, hueAngles, paletteHues, type PaletteHue } from "./palette";

export interface Oklch {
  l: number;
  c: number;
  /** Degrees. */
  h: number;
}

export interface Oklab {
  l: number;
  a: number;
  b: number;
}

/** Linear-light sRGB channels, not clamped. */
export type LinearRgb = [number, number, number];

const DEG = Math.PI / 180;

export function oklchToOklab({ l, c, h }: Oklch): Oklab {
  return { l, a: c * Math.cos(h * DEG), b: c * Math.sin(h * DEG) };
}

export function oklabToLinearRgb({ l, a, b }: Oklab): LinearRgb {
  const l_ = l + 0.3963377774 * a + 0.2158037573 * b;
  const m_ = l - 0.1055613458 * a - 0.0638541728 * b;
  const s_ = l - 0.0894841775 * a - 1.291485548 * b;
  const L = l_ ** 3;
  const M = m_ ** 3;
  const S = s_ ** 3;
  return [
    4.0767416621 * L - 3.3077115913 * M + 0.2309699292 * S,
    -1.2684380046 * L + 2.6097574011 * M - 0.3413193965 * S,
    -0.0041960863 * L - 0.7034186147 * M + 1.707614701 * S,
  ];
}

export function linearRgbToOklab([r, g, b]: LinearRgb): Oklab {
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {
    l: 0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
    a: 1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
    b: 0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s,
  };
}

/** sRGB transfer function (linear → encoded), per channel. */
export function encodeSrgb(x: number): number {
  return x <= 0.0031308 ? 12.92 * x : 1.055 * x ** (1 / 2.4) - 0.055;
}

/** Inverse sRGB transfer function (encoded → linear), per channel. */
export function decodeSrgb(x: number): number {
  return x <= 0.04045 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
}

function channelHex(x: number): string {
  const clamped = Math.min(1, Math.max(0, x));
  return Math.round(clamped * 255)
    .toString(16)
    .padStart(2, "0");
}

/** Encoded sRGB channels in [0, 1] (clamped) as "#rrggbb". */
export function srgbToHex(rgb: readonly [number, number, number]): string {
  return `#${channelHex(rgb[0])}${channelHex(rgb[1])}${channelHex(rgb[2])}`;
}

/** OKLCH → "#rrggbb", clamping each channel (no gamut mapping). */
export function oklchToHex(colour: Oklch): string {
  const linear = oklabToLinearRgb(oklchToOklab(colour));
  return srgbToHex([encodeSrgb(linear[0]), encodeSrgb(linear[1]), encodeSrgb(linear[2])]);
}

const HEX6 = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

/** Six hex digits (optional "#", any case, blanks around ignored) → OKLCH, else null. */
export function hexToOklch(text: string): Oklch | null {
  if (typeof text !== "string") return null;
  const match = HEX6.exec(text.trim());
  if (!match) return null;
  const channels = match.slice(1, 4).map((pair) => decodeSrgb(parseInt(pair, 16) / 255));
  const lab = linearRgbToOklab(channels as LinearRgb);
  const c = Math.sqrt(lab.a * lab.a + lab.b * lab.b);
  let h = Math.atan2(lab.b, lab.a) / DEG;
  if (h < 0) h += 360;
  if (h >= 360) h -= 360;
  return { l: lab.l, c, h };
}

function circularDistance(a: number, b: number): number {
  const d = ((Math.abs(a - b) % 360) + 360) % 360;
  return d > 180 ? 360 - d : d;
}

/** The palette hue nearest to an angle; ties go to the earlier hue in palette order. */
export function nearestPaletteHue(angle: number): PaletteHue {
  let best: PaletteHue = "blue";
  let bestDistance = Infinity;
  for (const hue of paletteHues) {
    const distance = circularDistance(angle, hueAngles[hue]);
    if (distance < bestDistance) {
      best = hue;
      bestDistance = distance;
    }
  }
  return best;
}

/** A stable palette hue for an id (31-multiplier hash over UTF-16 units, unsigned 32-bit). */
export function hueFromId(id: string): PaletteHue {
  let h = 0;
  for (let i = 0; i < id.length; i++) {
    h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  }
  return paletteHues[h % paletteHues.length] ?? "blue";
}

/** Below this chroma a provider colour counts as grey. */
const GREY_CHROMA = 0.02;

/** The palette hue of a calendar: nearest to the provider colour, or a hash hue for greys and bad input. */
export function calendarHue(providerColor: string | null | undefined, calendarId: string): PaletteHue {
  const parsed = providerColor == null ? null : hexToOklch(providerColor);
  if (!parsed || parsed.c < GREY_CHROMA) return hueFromId(calendarId);
  return nearestPaletteHue(parsed.h);
}

/** The light calendar solid of a hue, by `oklchToHex` (used for swatches outside CSS). */
export function hueToHex(hue: PaletteHue): string {
  const { l, c } = calendarPalette.solid.light;
  return oklchToHex({ l, c, h: hueAngles[hue] });
}

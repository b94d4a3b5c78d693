/** The twelve palette hues, in picker order; the order also drives `hueFromId`. */
export const paletteHues = [
  "rose",
  "red",
  "orange",
  "amber",
  "lime",
  "green",
  "teal",
  "cyan",
  "blue",
  "indigo",
  "violet",
  "magenta",
] as const;

export type PaletteHue = (typeof paletteHues)[number];

/** OKLCH hue angle (degrees) of each palette hue. */
export const hueAngles: Readonly<Record<PaletteHue, number>> = {
  rose: 5,
  red: 25,
  orange: 55,
  amber: 85,
  lime: 120,
  green: 150,
  teal: 180,
  cyan: 215,
  blue: 245,
  indigo: 275,
  violet: 305,
  magenta: 335,
};

export function isPaletteHue(value: unknown): value is PaletteHue {
  return typeof value === "string" && (paletteHues as readonly string[]).includes(value);
}

export type ThemeName = "light" | "dark";

/** Lightness and chroma of one palette role; the hue comes from the palette entry. */
export interface RoleLevels {
  readonly l: number;
  readonly c: number;
}

type RoleTable<R extends string> = Readonly<Record<R, Readonly<Record<ThemeName, RoleLevels>>>>;

export type CalendarRole = "fill" | "text" | "text-muted" | "stripe" | "solid";

export const calendarPalette: RoleTable<CalendarRole> = {
  fill: { light: { l: 0.9, c: 0.06 }, dark: { l: 0.42, c: 0.11 } },
  text: { light: { l: 0.3, c: 0.1 }, dark: { l: 0.96, c: 0.02 } },
  "text-muted": { light: { l: 0.44, c: 0.08 }, dark: { l: 0.86, c: 0.04 } },
  stripe: { light: { l: 0.6, c: 0.15 }, dark: { l: 0.78, c: 0.12 } },
  solid: { light: { l: 0.55, c: 0.16 }, dark: { l: 0.72, c: 0.14 } },
};

export type PersonRole =
  | "fill-1"
  | "fill-2"
  | "fill-3"
  | "text"
  | "text-muted"
  | "stripe"
  | "solid"
  | "on-solid";

export const personPalette: RoleTable<PersonRole> = {
  "fill-1": { light: { l: 0.93, c: 0.045 }, dark: { l: 0.36, c: 0.09 } },
  "fill-2": { light: { l: 0.89, c: 0.065 }, dark: { l: 0.42, c: 0.11 } },
  "fill-3": { light: { l: 0.85, c: 0.085 }, dark: { l: 0.48, c: 0.12 } },
  text: { light: { l: 0.28, c: 0.1 }, dark: { l: 0.97, c: 0.02 } },
  "text-muted": { light: { l: 0.42, c: 0.08 }, dark: { l: 0.91, c: 0.03 } },
  stripe: { light: { l: 0.55, c: 0.17 }, dark: { l: 0.78, c: 0.13 } },
  solid: { light: { l: 0.5, c: 0.16 }, dark: { l: 0.74, c: 0.13 } },
  "on-solid": { light: { l: 1, c: 0 }, dark: { l: 0.15, c: 0.02 } },
};

export const calendarRoles = Object.keys(calendarPalette) as CalendarRole[];
export const personRoles = Object.keys(personPalette) as PersonRole[];

/** The accent ramp, hue 275: step → lightness and chroma. */
export const accentHue = 275;
export const accentRamp: Readonly<Record<number, RoleLevels>> = {
  50: { l: 0.97, c: 0.015 },
  100: { l: 0.94, c: 0.035 },
  200: { l: 0.89, c: 0.07 },
  300: { l: 0.8, c: 0.12 },
  400: { l: 0.7, c: 0.16 },
  500: { l: 0.6, c: 0.19 },
  600: { l: 0.52, c: 0.2 },
  700: { l: 0.45, c: 0.19 },
  800: { l: 0.38, c: 0.16 },
  900: { l: 0.32, c: 0.12 },
  950: { l: 0.24, c: 0.08 },
};

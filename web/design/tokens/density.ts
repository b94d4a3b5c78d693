export const densities = ["compact", "comfortable", "touch"] as const;
export type Density = (typeof densities)[number];
/** A stored density choice: a density, or "auto" to follow the device. */
export type DensityPreference = Density | "auto";

export interface DensityMetrics {
  hourHeight: number;
  rowHeight: number;
  controlHeight: number;
  minTarget: number;
  pillPadX: number;
  pillPadY: number;
  /** Event text size in pixels. */
  pillText: number;
}

/** Script-side copy of the density tokens, in pixels. */
export const densityMetrics: Readonly<Record<Density, Readonly<DensityMetrics>>> = {
  compact: { hourHeight: 48, rowHeight: 28, controlHeight: 28, minTarget: 24, pillPadX: 6, pillPadY: 2, pillText: 12 },
  comfortable: { hourHeight: 64, rowHeight: 32, controlHeight: 32, minTarget: 32, pillPadX: 8, pillPadY: 4, pillText: 13 },
  touch: { hourHeight: 80, rowHeight: 44, controlHeight: 40, minTarget: 44, pillPadX: 10, pillPadY: 6, pillText: 14 },
};

export function isDensity(value: unknown): value is Density {
  return typeof value === "string" && (densities as readonly string[]).includes(value);
}

/** "auto" becomes "touch" on a touch device and "comfortable" elsewhere. */
export function resolveDensity(density: DensityPreference, isTouchDevice: boolean): Density {
  if (density === "auto") return isTouchDevice ? "touch" : "comfortable";
  return density;
}

import type { Density, LayoutOptions, ResolvedLayoutOptions } from "./types";

const HOUR_HEIGHT_BY_DENSITY: Record<Density, number> = { compact: 48, comfortable: 64, touch: 80 };

function clampMinute(value: number): number {
  return Math.min(1440, Math.max(0, value));
}

/** Fills in the defaults and checks the values a layout cannot work with. */
export function normalizeLayoutOptions(options: LayoutOptions): ResolvedLayoutOptions {
  const dayStartMinute = clampMinute(options.dayStartMinute ?? 0);
  const dayEndMinute = clampMinute(options.dayEndMinute ?? 1440);
  if (!(dayEndMinute > dayStartMinute)) {
    throw new RangeError(`dayEndMinute (${dayEndMinute}) must exceed dayStartMinute (${dayStartMinute})`);
  }
  const density: Density = options.density ?? "comfortable";
  const hourHeightPx = options.hourHeightPx ?? HOUR_HEIGHT_BY_DENSITY[density];
  if (!(hourHeightPx > 0)) throw new RangeError(`hourHeightPx must be positive, got ${hourHeightPx}`);
  const cascadeStep = options.cascadeStep ?? 0.15;
  if (!(cascadeStep > 0 && cascadeStep <= 0.5)) {
    throw new RangeError(`cascadeStep must be in (0, 0.5], got ${cascadeStep}`);
  }
  return {
    timeZone: options.timeZone,
    dayStartMinute,
    dayEndMinute,
    slotMinutes: options.slotMinutes,
    overlap: options.overlap ?? "columns",
    minPillMinutes: Math.max(0, options.minPillMinutes ?? options.slotMinutes),
    density,
    hourHeightPx,
    cascadeMaxColumns: Math.max(1, Math.floor(options.cascadeMaxColumns ?? 3)),
    cascadeStep,
    allDayRowMinMinutes: Math.max(1, options.allDayRowMinMinutes ?? 1440),
  };
}

/** One text per distinct resolved option set, for memoising layouts. */
export function layoutOptionsKey(o: ResolvedLayoutOptions): string {
  return [
    o.timeZone,
    o.dayStartMinute,
    o.dayEndMinute,
    o.slotMinutes,
    o.overlap,
    o.minPillMinutes,
    o.density,
    o.hourHeightPx,
    o.cascadeMaxColumns,
    o.cascadeStep,
    o.allDayRowMinMinutes,
  ].join("|");
}

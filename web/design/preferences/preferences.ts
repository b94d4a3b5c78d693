import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { readStorageJson, writeStorage } from "../format/storage";
import type { DensityPreference } from "../tokens/density";

export type ThemePreference = "system" | "light" | "dark";
export type OverlapMode = "columns" | "cascade";

export interface PreferencesState {
  theme: ThemePreference;
  density: DensityPreference;
  overlap: OverlapMode;
  /** Calendar id → true for each calendar the user has hidden. */
  hiddenCalendars: Record<string, true>;
  installHintDismissed: boolean;
}

export interface PreferencesActions {
  setTheme: (theme: ThemePreference) => void;
  setDensity: (density: DensityPreference) => void;
  setOverlap: (overlap: OverlapMode) => void;
  /** Shows the calendar when `visible` is true, hides it when false, flips it when absent. */
  toggleCalendar: (id: string, visible?: boolean) => void;
  dismissInstallHint: () => void;
}

export const preferencesKey = "pellory.preferences";
export const preferencesVersion = 1;

export const defaultPreferences: Readonly<PreferencesState> = Object.freeze({
  theme: "system",
  density: "auto",
  overlap: "columns",
  hiddenCalendars: {},
  installHintDismissed: false,
});

const themeValues: readonly ThemePreference[] = ["system", "light", "dark"];
const densityValues: readonly DensityPreference[] = ["auto", "compact", "comfortable", "touch"];
const overlapValues: readonly OverlapMode[] = ["columns", "cascade"];

function pick<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

/** Keeps each stored field that is valid and replaces the rest by its default. */
export function sanitizePreferences(raw: unknown): PreferencesState {
  const source = raw !== null && typeof raw === "object" && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  const hidden: Record<string, true> = {};
  const storedHidden = source.hiddenCalendars;
  if (storedHidden !== null && typeof storedHidden === "object" && !Array.isArray(storedHidden)) {
    for (const [id, flag] of Object.entries(storedHidden)) if (flag === true) hidden[id] = true;
  }
  return {
    theme: pick(source.theme, themeValues, defaultPreferences.theme),
    density: pick(source.density, densityValues, defaultPreferences.density),
    overlap: pick(source.overlap, overlapValues, defaultPreferences.overlap),
    hiddenCalendars: hidden,
    installHintDismissed:
      typeof source.installHintDismissed === "boolean" ? source.installHintDismissed : defaultPreferences.installHintDismissed,
  };
}

// Built on the never-throwing storage helpers: a corrupt, foreign or refused
// value reads as "nothing stored", so start-up always gets the defaults.
const preferencesStorage: PersistStorage<PreferencesState> = {
  getItem(name) {
    const stored = readStorageJson(name);
    if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return null;
    const { state, version } = stored as { state?: unknown; version?: unknown };
    return { state: sanitizePreferences(state), version: typeof version === "number" ? version : 0 };
  },
  setItem(name, value: StorageValue<PreferencesState>) {
    writeStorage(name, JSON.stringify(value));
  },
  removeItem(name) {
    writeStorage(name, null);
  },
};

export function createPreferencesStore() {
  return create<PreferencesState & PreferencesActions>()(
    persist(
      (set) => ({
        ...defaultPreferences,
        hiddenCalendars: {},
        setTheme: (theme) => set({ theme }),
        setDensity: (density) => set({ density }),
        setOverlap: (overlap) => set({ overlap }),
        toggleCalendar: (id, visible) =>
          set((state) => {
            const hide = visible === undefined ? !state.hiddenCalendars[id] : !visible;
            const next = { ...state.hiddenCalendars };
            if (hide) next[id] = true;
            else delete next[id];
            return { hiddenCalendars: next };
          }),
        dismissInstallHint: () => set({ installHintDismissed: true }),
      }),
      {
        name: preferencesKey,
        version: preferencesVersion,
        storage: preferencesStorage,
        partialize: (state): PreferencesState => ({
          theme: state.theme,
          density: state.density,
          overlap: state.overlap,
          hiddenCalendars: state.hiddenCalendars,
          installHintDismissed: state.installHintDismissed,
        }),
        // Other versions carry no known layout: keep whatever fields still validate.
        migrate: (persisted) => sanitizePreferences(persisted),
        merge: (persisted, current) => ({ ...current, ...sanitizePreferences(persisted) }),
      },
    ),
  );
}

/** The app's preferences, read from local storage when first used and written on every change. */
export const usePreferences = createPreferencesStore();

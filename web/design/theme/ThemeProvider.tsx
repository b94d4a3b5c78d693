import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import type { ThemePreference } from "../preferences/preferences";
import type { ThemeName } from "../tokens/palette";

export interface ThemeContextValue {
  theme: ThemePreference;
  resolvedTheme: ThemeName;
  setTheme: (theme: ThemePreference) => void;
}

const ThemeContext = createContext<ThemeContextValue>({
  theme: "system",
  resolvedTheme: "light",
  setTheme: () => {},
});

export const darkSchemeQuery = "(prefers-color-scheme: dark)";

function mediaQuery(): MediaQueryList | null {
  try {
    return typeof window !== "undefined" && typeof window.matchMedia === "function" ? window.matchMedia(darkSchemeQuery) : null;
  } catch {
    return null;
  }
}

/** Whether the system prefers dark, following changes; false where media queries are unavailable. */
export function useSystemPrefersDark(): boolean {
  const [dark, setDark] = useState(() => mediaQuery()?.matches ?? false);
  useEffect(() => {
    const query = mediaQuery();
    if (!query) return;
    const update = () => setDark(query.matches);
    update();
    query.addEventListener("change", update);
    return () => query.removeEventListener("change", update);
  }, []);
  return dark;
}

export function resolveTheme(theme: ThemePreference, systemPrefersDark: boolean): ThemeName {
  if (theme === "system") return systemPrefersDark ? "dark" : "light";
  return theme;
}

export interface ThemeProviderProps {
  /** Controlled theme; `setTheme` then only reports through `onThemeChange`. */
  theme?: ThemePreference;
  defaultTheme?: ThemePreference;
  onThemeChange?: (theme: ThemePreference) => void;
  scope?: "document" | "local";
  className?: string;
  children?: ReactNode;
}

export function ThemeProvider({
  theme: controlled,
  defaultTheme = "system",
  onThemeChange,
  scope = "document",
  className,
  children,
}: ThemeProviderProps) {
  const [own, setOwn] = useState<ThemePreference>(defaultTheme);
  const theme = controlled ?? own;
  const systemDark = useSystemPrefersDark();
  const resolvedTheme = resolveTheme(theme, systemDark);

  const setTheme = useCallback(
    (next: ThemePreference) => {
      if (controlled === undefined) setOwn(next);
      onThemeChange?.(next);
    },
    [controlled, onThemeChange],
  );

  useEffect(() => {
    if (scope !== "document" || typeof document === "undefined") return;
    const root = document.documentElement;
    root.dataset.theme = resolvedTheme;
    root.style.colorScheme = resolvedTheme;
  }, [scope, resolvedTheme]);

  const value = useMemo(() => ({ theme, resolvedTheme, setTheme }), [theme, resolvedTheme, setTheme]);
  const content = <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
  if (scope === "document") return content;
  return (
    <div
      data-theme={resolvedTheme}
      className={className}
      style={className ? { colorScheme: resolvedTheme } : { colorScheme: resolvedTheme, display: "contents" }}
    >
      {content}
    </div>
  );
}

export function useTheme(): ThemeContextValue {
  return useContext(ThemeContext);
}

export { ThemeProvider, useTheme, resolveTheme, useSystemPrefersDark, type ThemeProviderProps, type ThemeContextValue } from "./ThemeProvider";
export { DensityProvider, useDensity, type DensityProviderProps } from "./DensityProvider";

// The pieces of a command-palette entry, for the palette itself and for the groups features add to it.
export { PaletteGroup, PaletteItem, type PaletteItemProps } from "./PaletteItem";
export { usePaletteRun } from "./run";

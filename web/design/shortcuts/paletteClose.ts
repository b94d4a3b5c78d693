import { createContext, useContext } from "react";

/**
 * Closes the command palette. Items a feature adds to the palette (through the
 * shell's palette-group slot) call it before running their action, as every
 * other palette item does.
 */
export type PaletteClose = (then?: () => void) => void;

/** `then` runs once the palette is gone, so an action that moves focus is not undone by the palette's own focus handling. */
export const PaletteCloseContext = createContext<PaletteClose | null>(null);

export function usePaletteClose(): PaletteClose {
  const close = useContext(PaletteCloseContext);
  if (!close) throw new Error("usePaletteClose outside the command palette");
  return close;
}

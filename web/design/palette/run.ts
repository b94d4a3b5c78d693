import { usePaletteClose } from "../shortcuts";

/** Closes the palette, and runs the chosen action once it is gone. */
export function usePaletteRun(): (action: () => void) => void {
  const close = usePaletteClose();
  return (action) => close(action);
}

import { useEffect } from "react";
import { create } from "zustand";

interface OverlayClaimsState {
  claims: number;
}

/** How many full-screen overlays want the layout's chrome out of the way. */
export const useOverlayClaims = create<OverlayClaimsState>(() => ({ claims: 0 }));

/** Takes a claim; the release it answers counts once, however often it is called. */
export function claimOverlay(): () => void {
  useOverlayClaims.setState((s) => ({ claims: s.claims + 1 }));
  let released = false;
  return () => {
    if (released) return;
    released = true;
    useOverlayClaims.setState((s) => ({ claims: Math.max(0, s.claims - 1) }));
  };
}

/** Holds a claim while `active` is true. */
export function useOverlayClaim(active: boolean): void {
  useEffect(() => (active ? claimOverlay() : undefined), [active]);
}

export function useOverlayClaimed(): boolean {
  return useOverlayClaims((s) => s.claims > 0);
}

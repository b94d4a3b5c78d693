import { useCallback, useSyncExternalStore } from "react";

function list(query: string): MediaQueryList | null {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" ? window.matchMedia(query) : null;
}

/** True while the media query matches; false where the page has no media-query support. */
export function useMediaQuery(query: string): boolean {
  const subscribe = useCallback(
    (notify: () => void) => {
      const media = list(query);
      media?.addEventListener("change", notify);
      return () => media?.removeEventListener("change", notify);
    },
    [query],
  );
  const read = () => list(query)?.matches ?? false;
  return useSyncExternalStore(subscribe, read, () => false);
}

export const useCoarsePointer = () => useMediaQuery("(pointer: coarse)");
export const useWideScreen = () => useMediaQuery("(min-width: 1024px)");

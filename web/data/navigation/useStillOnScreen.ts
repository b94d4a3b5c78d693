import { useCallback } from "react";
import { useRouter, useRouterState } from "@tanstack/react-router";

/** Two pathnames name the same page; a trailing slash makes no difference. */
function samePath(a: string, b: string): boolean {
  const trim = (p: string) => (p.length > 1 && p.endsWith("/") ? p.slice(0, -1) : p);
  return trim(a) === trim(b);
}

/**
 * For a page that replaces the address on its own (a redirect, a default address): whether the
 * history still shows this page. It does not while a newer address — a link that arrived
 * meanwhile — loads, and that page decides instead. Call the result inside the effect.
 */
export function useStillOnScreen(): () => boolean {
  const router = useRouter();
  // The deepest route on screen, which lags behind the history while a newer address loads.
  const renderedPath = useRouterState({ select: (state) => state.matches[state.matches.length - 1]?.pathname ?? "/" });
  return useCallback(() => samePath(router.history.location.pathname, renderedPath), [router, renderedPath]);
}

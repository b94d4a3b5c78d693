import { useEffect, useRef } from "react";
import { useRouter, useRouterState } from "@tanstack/react-router";
import { erasePersistedCache } from "../../data/cache/erase";
import { SplashScreen } from "../boot/screens";
import { useAppServices } from "../services/context";
import { stringifyRawSearch } from "./search";

/** The sign-in address that brings a signed-out visit back where it was. */
export function signInAddressFor(href: string): string {
  const path = href.split(/[?#]/, 1)[0] ?? "";
  const remember = !path.startsWith("/signin") && !path.startsWith("/auth/callback");
  return `/signin${remember ? stringifyRawSearch({ redirect: href }) : ""}`;
}

/** Forgets the signed-out session's cached data and sends the visit to sign-in. */
export function SignedOutRedirect() {
  const router = useRouter();
  const renderedPath = useRenderedPath();
  const { queryClient, persister } = useAppServices();
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    // A link that arrived meanwhile has moved on; its own page decides about signing in.
    if (!samePath(router.history.location.pathname, renderedPath)) return;
    started.current = true;
    const { pathname, search, hash } = router.history.location;
    const target = signInAddressFor(`${pathname}${search}${hash}`);
    router.history.replace(target);
    void erasePersistedCache(queryClient, persister).catch(() => undefined);
  }, [router, renderedPath, queryClient, persister]);
  return <SplashScreen />;
}

/** The address of the page on screen (its deepest route), which may lag behind the history
 * while a newer address loads. */
export function useRenderedPath(): string {
  return useRouterState({ select: (state) => state.matches[state.matches.length - 1]?.pathname ?? "/" });
}

/** Two pathnames name the same page; a trailing slash makes no difference. */
export function samePath(a: string, b: string): boolean {
  const trim = (p: string) => (p.length > 1 && p.endsWith("/") ? p.slice(0, -1) : p);
  return trim(a) === trim(b);
}

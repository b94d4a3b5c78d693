import { useEffect, useRef } from "react";
import { useRouter } from "@tanstack/react-router";
import { erasePersistedCache } from "../../data/cache/erase";
import { SplashScreen } from "../../design/ui/screens";
import { useAppServices } from "../../data/services/context";
import { useStillOnScreen } from "../../data/navigation";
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
  const stillOnScreen = useStillOnScreen();
  const { queryClient, persister } = useAppServices();
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    // A link that arrived meanwhile has moved on; its own page decides about signing in.
    if (!stillOnScreen()) return;
    started.current = true;
    const { pathname, search, hash } = router.history.location;
    const target = signInAddressFor(`${pathname}${search}${hash}`);
    router.history.replace(target);
    void erasePersistedCache(queryClient, persister).catch(() => undefined);
  }, [router, stillOnScreen, queryClient, persister]);
  return <SplashScreen />;
}

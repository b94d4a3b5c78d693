import { useEffect, useRef, type ReactNode } from "react";
import { useRouter } from "@tanstack/react-router";
import { safeInAppPath } from "../../design/format/paths";
import { useStillOnScreen } from "./useStillOnScreen";

/** Replaces the location with an in-app address, showing its children meanwhile. */
export function ReplaceAddress({ to, children }: { to: string; children?: ReactNode }) {
  const router = useRouter();
  const stillOnScreen = useStillOnScreen();
  const target = safeInAppPath(to, "/");
  const done = useRef<string | null>(null);
  useEffect(() => {
    if (done.current === target) return;
    // A link that arrived meanwhile wins over this page's default address.
    if (!stillOnScreen()) return;
    done.current = target;
    router.history.replace(target);
  }, [router, stillOnScreen, target]);
  return <>{children}</>;
}

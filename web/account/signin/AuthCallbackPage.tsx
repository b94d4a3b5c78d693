import { useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useSearch } from "@tanstack/react-router";
import { SplashScreen } from "../../design/ui/screens";
import { safeInAppPath } from "../../design/format/paths";
import { ReplaceAddress } from "../../data/navigation";
import type { AuthCallbackSearch } from "./search";
import { takePendingRedirect } from "./pendingRedirect";

const label = "Signing you in…";

/** Where a browser sign-in lands when its return path carries a fragment. */
export function AuthCallbackPage() {
  const search = useSearch({ strict: false }) as AuthCallbackSearch;
  const queryClient = useQueryClient();
  // Fixed on the first render: the pending record is read (and removed) once.
  const [target] = useState(() => takePendingRedirect(Date.now()) ?? safeInAppPath(search.next, "/"));
  const [cleared, setCleared] = useState(false);
  const once = useRef(false);
  useEffect(() => {
    if (once.current) return;
    once.current = true;
    queryClient.clear();
    setCleared(true);
  }, [queryClient]);
  const splash = <SplashScreen label={label} />;
  return cleared ? <ReplaceAddress to={target}>{splash}</ReplaceAddress> : splash;
}

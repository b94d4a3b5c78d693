import type { ReactNode } from "react";
import type { Me } from "@pellory/contract";
import { useSession } from "../../data/session";
import { ConnectionErrorScreen, SplashScreen } from "../../design/ui/screens";
import { SignedOutRedirect } from "./SignedOutRedirect";
import { useUnauthorizedCheck } from "./useUnauthorizedCheck";

/** A page for signed-in users: splash while the session loads, sign-in when signed out, the
 * connection error with a retry, else the page itself. */
export function SessionGate({ children }: { children: (me: Me) => ReactNode }) {
  const session = useSession();
  useUnauthorizedCheck();
  switch (session.status) {
    case "loading":
      return <SplashScreen />;
    case "signedOut":
      return <SignedOutRedirect />;
    case "error":
      return <ConnectionErrorScreen error={session.error} onRetry={session.retry} />;
    case "signedIn":
      return <>{children(session.me)}</>;
  }
}

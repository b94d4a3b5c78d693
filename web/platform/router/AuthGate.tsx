import { Outlet } from "@tanstack/react-router";
import { useSession } from "../../data/session";
import { ConnectionErrorScreen, SplashScreen } from "../boot/screens";
import { DesktopLayout } from "../shell/DesktopLayout";
import { ShellLayout } from "../shell/ShellLayout";
import { SignedOutRedirect } from "./SignedOutRedirect";
import { useUnauthorizedCheck } from "./useUnauthorizedCheck";

/**
 * The signed-in pages: sign-in for a signed-out visit, else the app shell around the route.
 * There is no phone shell, so every layout family gets the desktop layout, whose rail becomes a
 * drawer on narrow windows.
 */
export function AuthGate() {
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
      return (
        <ShellLayout me={session.me}>
          <DesktopLayout>
            <Outlet />
          </DesktopLayout>
        </ShellLayout>
      );
  }
}

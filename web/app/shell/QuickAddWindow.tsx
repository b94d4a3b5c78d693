import { useEffect } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { QuickAddInput, quickAddTexts } from "../../calendar/quickadd";
import { announceEventWrites } from "../../data/cache";
import { useSession } from "../../data/session";
import { hideCurrentWindow } from "../../host/platform";
import { CenteredScreen, SplashScreen } from "../../design/ui/screens";
import { useShell, useShellPlace } from "./context";
import { ShellLayout } from "./ShellLayout";

function HudInput() {
  const shell = useShell();
  const place = useShellPlace();
  return <QuickAddInput shell={{ ...shell, ...place }} variant="hud" onDone={() => void hideCurrentWindow()} />;
}

/**
 * The quick-add window's page: one line that becomes an event. It neither polls nor listens for
 * live changes; what it writes is announced to the main window, which refetches at once.
 */
export function QuickAddWindow() {
  const session = useSession();
  const queryClient = useQueryClient();
  useEffect(() => announceEventWrites(queryClient), [queryClient]);
  switch (session.status) {
    case "loading":
      return <SplashScreen label={quickAddTexts.windowLoading} />;
    case "signedIn":
      return (
        <main id="main" data-testid="quick-add-window" className="flex h-dvh flex-col justify-center bg-surface-0 p-2 text-fg">
          <h1 className="sr-only">{quickAddTexts.windowHeading}</h1>
          <ShellLayout me={session.me} realtime={false}>
            <HudInput />
          </ShellLayout>
        </main>
      );
    default:
      return (
        <CenteredScreen>
          <p role="status" data-testid="quick-add-window">{quickAddTexts.windowSignedOut}</p>
        </CenteredScreen>
      );
  }
}

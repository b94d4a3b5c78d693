import { Outlet } from "@tanstack/react-router";
import { DesktopLayout } from "../shell/DesktopLayout";
import { ShellLayout } from "../shell/ShellLayout";
import { SessionGate } from "./SessionGate";

/**
 * The signed-in pages: sign-in for a signed-out visit, else the app shell around the route.
 * There is no phone shell, so every layout family gets the desktop layout, whose rail becomes a
 * drawer on narrow windows.
 */
export function AuthGate() {
  return (
    <SessionGate>
      {(me) => (
        <ShellLayout me={me}>
          <DesktopLayout>
            <Outlet />
          </DesktopLayout>
        </ShellLayout>
      )}
    </SessionGate>
  );
}

import { useEffect } from "react";
import { RouterProvider as ControlsRouter } from "react-aria-components";
import { Outlet, useRouter } from "@tanstack/react-router";
import { safeInAppPath } from "../../design/format/paths";
import { Toaster } from "../../design/toast";

/** A click on a web-push notification asks the page to show an address. */
export function navigateMessagePath(data: unknown): string | null {
  if (data === null || typeof data !== "object") return null;
  const { type, path } = data as { type?: unknown; path?: unknown };
  return type === "pellory:navigate" && typeof path === "string" ? safeInAppPath(path) : null;
}

export function RootComponent() {
  const router = useRouter();
  useEffect(() => {
    const worker = typeof navigator !== "undefined" ? navigator.serviceWorker : undefined;
    if (!worker) return;
    const onMessage = (event: MessageEvent) => {
      const path = navigateMessagePath(event.data);
      if (path !== null) router.history.push(path);
    };
    worker.addEventListener("message", onMessage);
    return () => worker.removeEventListener("message", onMessage);
  }, [router]);
  return (
    <ControlsRouter navigate={(href) => router.history.push(href)} useHref={(href) => href}>
      <Outlet />
      <Toaster />
    </ControlsRouter>
  );
}

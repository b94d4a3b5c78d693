import type { QueryClient } from "@tanstack/react-query";
import type { ApiClient } from "../../data/api";
import { finishDesktopSignIn } from "../../data/session/desktopSignIn";
import type { RouterLike } from "../../data/session/navigation";
import type { DeepLinkRecord, HostAdapter } from "../../host/types";
import { logAdapterFailure } from "../../host/types";
import { isShell } from "../../host/hostKind";
import { loadPlatform } from "../../host/platform";
import { connectionReturnPath, linkHasError } from "./connectionReturn";
import { markConnectConfirmed, takeConnectState } from "../../account/onboarding/connectStates";
import { otherLinkPath } from "./inAppPath";
import { showSignInFinish } from "../outcomes/signIn";

/** The router as the dispatch uses it; `getMatchedRoutes` tells a known route from an unknown one. */
export interface DispatchRouter extends RouterLike {
  getMatchedRoutes?: (pathname: string) => readonly [unknown, unknown, unknown];
}

export interface DeepLinkServices {
  client: ApiClient;
  queryClient: QueryClient;
  router: DispatchRouter;
}

function stateOf(url: string): string | null {
  try {
    return new URL(url).searchParams.get("state");
  } catch {
    return null;
  }
}

async function closeSignInSheet(adapter: HostAdapter): Promise<void> {
  try {
    await adapter.webAuth?.close();
  } catch {
    // A sheet that will not close does not stop the link.
  }
}

function isKnownRoute(router: DispatchRouter, path: string): boolean {
  if (typeof router.getMatchedRoutes !== "function") return true;
  const pathname = new URL(path, "https://pellory.invalid").pathname;
  try {
    return router.getMatchedRoutes(pathname)[2] != null;
  } catch {
    return false;
  }
}

/** Routes one deep link: a sign-in callback, a provider connection's end, or an in-app address. */
export async function dispatchDeepLink(record: DeepLinkRecord, services: DeepLinkServices, adapter: HostAdapter): Promise<void> {
  const action = record.action;
  if (action?.kind === "auth-callback") {
    await closeSignInSheet(adapter);
    showSignInFinish(await finishDesktopSignIn(services, action.code, stateOf(record.url)));
    return;
  }
  if (action?.kind === "oauth-done") {
    await closeSignInSheet(adapter);
    // A success counts only when its nonce is the state of a connect this window started.
    if (!linkHasError(record.url)) {
      const started = takeConnectState(action.nonce);
      if (started) markConnectConfirmed(started.provider);
    }
    services.router.history.push(connectionReturnPath(record.url));
    return;
  }
  const path = otherLinkPath(record);
  if (path === null || !isKnownRoute(services.router, path)) {
    logAdapterFailure("ignored a link to no known page");
    return;
  }
  services.router.history.push(path);
}

/** Subscribes this page to the shell's deep links; nothing outside the shell. */
export async function startDesktopDeepLinks(services: DeepLinkServices): Promise<void> {
  if (!isShell()) return;
  let adapter: HostAdapter;
  try {
    adapter = await loadPlatform();
  } catch (error) {
    logAdapterFailure("deep links are unavailable", error);
    return;
  }
  // Links are handled one after another, in the order the shell delivered them.
  let queue = Promise.resolve();
  adapter.deepLinks.onDeepLink?.((record) => {
    queue = queue.then(() => dispatchDeepLink(record, services, adapter)).catch((error) => logAdapterFailure("a deep link failed", error));
  });
}

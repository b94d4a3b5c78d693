import { createMemoryHistory, createRouter, type RouterHistory } from "@tanstack/react-router";
import { SplashScreen } from "../../design/ui/screens";
import { routeTree } from "./routeTree";
import { NotFoundScreen, RouteErrorScreen } from "./screens";
import { parseRawSearch, stringifyRawSearch } from "./search";

export interface AppRouterOptions {
  history?: RouterHistory;
  /** Starts an in-memory history at this address (tests, previews). */
  initialPath?: string;
}

export function createAppRouter(options: AppRouterOptions = {}) {
  const history = options.history ?? (options.initialPath !== undefined ? createMemoryHistory({ initialEntries: [options.initialPath] }) : undefined);
  return createRouter({
    routeTree,
    ...(history ? { history } : {}),
    parseSearch: parseRawSearch,
    stringifySearch: stringifyRawSearch,
    defaultPreload: false,
    scrollRestoration: false,
    defaultErrorComponent: RouteErrorScreen,
    defaultPendingComponent: () => <SplashScreen label="Loading…" />,
    defaultNotFoundComponent: NotFoundScreen,
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

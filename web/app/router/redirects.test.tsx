// @vitest-environment happy-dom
import { act, useLayoutEffect, useRef, type ReactNode } from "react";
import { QueryClient } from "@tanstack/react-query";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
  useRouter,
} from "@tanstack/react-router";
import { describe, expect, it } from "vitest";
import { AppServicesProvider } from "../../data/services/context";
import type { AppServices } from "../../data/services/createServices";
import { SignedOutRedirect } from "./SignedOutRedirect";
import { RedirectTo } from "./screens";
import { rootEachTest } from "../../design/testing/rootEachTest";

const LINK = "/signin?from=launch#top";

const dom = rootEachTest();

/** A link that reaches the history after the page rendered but before its effects ran, as a
 * deep link drained at start-up can. */
function LinkArrives({ when, children }: { when: boolean; children: ReactNode }) {
  const router = useRouter();
  const sent = useRef(false);
  useLayoutEffect(() => {
    if (!when || sent.current) return;
    sent.current = true;
    router.history.push(LINK);
  }, [router, when]);
  return <>{children}</>;
}

async function render(page: ReactNode, linkArrives: boolean) {
  const rootRoute = createRootRoute({ component: () => <Outlet /> });
  const index = createRoute({
    getParentRoute: () => rootRoute,
    path: "/",
    component: () => <LinkArrives when={linkArrives}>{page}</LinkArrives>,
  });
  const signin = createRoute({ getParentRoute: () => rootRoute, path: "/signin", component: () => <p>sign in</p> });
  const week = createRoute({ getParentRoute: () => rootRoute, path: "/w/$date", component: () => <p>week</p> });
  const router = createRouter({
    routeTree: rootRoute.addChildren([index, signin, week]),
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
  await router.load();
  const services = { queryClient: new QueryClient(), persister: null } as unknown as AppServices;
  await act(async () => {
    dom.root.render(
      <AppServicesProvider services={services}>
        <RouterProvider router={router} />
      </AppServicesProvider>,
    );
  });
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 20));
  });
  return router.history.location.href;
}

describe("a page's default address never overrides a link that arrived meanwhile", () => {
  it.each([
    ["the signed-out redirect", <SignedOutRedirect />, "/signin?redirect=%2F"],
    ["the first address of a signed-in start", <RedirectTo to="/w/2026-03-02" />, "/w/2026-03-02"],
  ])("%s goes to its address when nothing else happened", async (_, page, address) => {
    expect(await render(page, false)).toBe(address);
  });

  it.each([
    ["the signed-out redirect", <SignedOutRedirect />],
    ["the first address of a signed-in start", <RedirectTo to="/w/2026-03-02" />],
  ])("%s leaves the link's address alone", async (_, page) => {
    expect(await render(page, true)).toBe(LINK);
  });
});

// @vitest-environment happy-dom
import { act, useEffect } from "react";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
  type AnyRouter,
} from "@tanstack/react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLastLocation } from "./lastLocation";
import { useCalendarLocation, useNavigateCalendar, useSearchPatch, type NavigateCalendar, type SearchPatch } from "./navigation";
import { useToday } from "./useToday";
import { readUtcKept, writeUtcKept } from "./utcKept";
import { rootEachTest } from "../../design/testing/rootEachTest";

const dom = rootEachTest();

function mount(node: React.ReactNode) {
  act(() => dom.root.render(node));
}

afterEach(() => {
  vi.useRealTimers();
  useLastLocation.setState({ location: null });
});

describe("useToday", () => {
  function Today({ zone, seen }: { zone: string; seen: string[] }) {
    const today = useToday(zone);
    useEffect(() => {
      seen.push(today);
    }, [today, seen]);
    return null;
  }

  it("moves to the next day within a minute of midnight and follows the zone", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-17T03:59:30Z"));
    const seen: string[] = [];
    mount(<Today zone="America/New_York" seen={seen} />);
    expect(seen).toEqual(["2026-03-16"]);
    act(() => vi.advanceTimersByTime(60_000));
    expect(seen).toEqual(["2026-03-16", "2026-03-17"]);
    act(() => dom.root.render(<Today zone="Pacific/Auckland" seen={seen} />));
    expect(seen.at(-1)).toBe("2026-03-17");
    act(() => dom.root.render(<Today zone="Pacific/Honolulu" seen={seen} />));
    expect(seen.at(-1)).toBe("2026-03-16");
  });
});

describe("useLastLocation", () => {
  it("remembers a location and ignores an equal one", () => {
    const { remember } = useLastLocation.getState();
    remember({ view: "week", anchor: "2026-03-18" });
    const first = useLastLocation.getState().location;
    remember({ view: "week", anchor: "2026-03-18" });
    expect(useLastLocation.getState().location).toBe(first);
    remember({ view: "month", anchor: "2026-03-01" });
    expect(useLastLocation.getState().location).toEqual({ view: "month", anchor: "2026-03-01" });
  });
});

describe("navigation hooks", () => {
  const TODAY = "2026-05-20";
  let navigateCalendar: NavigateCalendar = () => undefined;
  let patchSearch: SearchPatch = () => undefined;
  let current: ReturnType<typeof useCalendarLocation> | null = null;
  let router: AnyRouter;

  function Probe() {
    current = useCalendarLocation(TODAY);
    navigateCalendar = useNavigateCalendar();
    patchSearch = useSearchPatch();
    return null;
  }

  beforeEach(async () => {
    const rootRoute = createRootRoute({
      component: () => (
        <>
          <Probe />
          <Outlet />
        </>
      ),
    });
    const splat = createRoute({ getParentRoute: () => rootRoute, path: "$", component: () => null });
    router = createRouter({
      routeTree: rootRoute.addChildren([splat]),
      history: createMemoryHistory({ initialEntries: ["/w/2026-03-18?set=family&q=x"] }),
    });
    await router.load();
    mount(<RouterProvider router={router} />);
    await act(async () => {
      await router.load();
    });
  });

  const href = () => router.state.location.href;
  const settle = () =>
    act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });

  it("reads the location from the address", () => {
    expect(current).toEqual({ location: { view: "week", anchor: "2026-03-18" }, onCalendar: true });
  });

  it("navigates to a location keeping set, p and e", async () => {
    await act(async () => navigateCalendar({ view: "agenda", anchor: "2026-04-01" }));
    await settle();
    const url = new URL(href(), "http://x");
    expect(url.pathname).toBe("/a");
    expect(url.searchParams.get("set")).toBe("family");
    expect(url.searchParams.get("date")).toBe("2026-04-01");
    expect(url.searchParams.has("q")).toBe(false);
    expect(current).toEqual({ location: { view: "agenda", anchor: "2026-04-01" }, onCalendar: true });
  });

  it("pushes a history entry unless asked to replace it", async () => {
    const before = router.history.length;
    await act(async () => navigateCalendar({ view: "month", anchor: "2026-03-01" }));
    await settle();
    expect(router.history.length).toBe(before + 1);
    await act(async () => navigateCalendar({ view: "month", anchor: "2026-04-01" }, { replace: true }));
    await settle();
    expect(router.history.length).toBe(before + 1);
    expect(new URL(href(), "http://x").pathname).toBe("/m/2026-04");
  });

  it("patches only the given search parameters", async () => {
    await act(async () => patchSearch({ q: undefined, e: "ev1", set: "" }));
    await settle();
    const url = new URL(href(), "http://x");
    expect(url.pathname).toBe("/w/2026-03-18");
    expect([...url.searchParams.entries()]).toEqual([["e", "ev1"]]);
  });

  it("falls back to the remembered location, then to this week, off the calendar", async () => {
    await act(async () => router.navigate({ href: "/settings/account" }));
    await settle();
    expect(current).toEqual({ location: { view: "week", anchor: TODAY }, onCalendar: false });
    act(() => useLastLocation.getState().remember({ view: "day", anchor: "2026-01-02" }));
    expect(current).toEqual({ location: { view: "day", anchor: "2026-01-02" }, onCalendar: false });
  });
});

describe("kept UTC flag", () => {
  beforeEach(() => localStorage.clear());

  it("is stored as 1 under the user's key and read per user", () => {
    expect(readUtcKept("u-1")).toBe(false);
    writeUtcKept("u-1");
    expect(localStorage.getItem("pellory.utcKept.u-1")).toBe("1");
    expect(readUtcKept("u-1")).toBe(true);
    expect(readUtcKept("u-2")).toBe(false);
    localStorage.setItem("pellory.utcKept.u-2", "true");
    expect(readUtcKept("u-2")).toBe(false);
  });
});

// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import {
  createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider, type AnyRouter,
} from "@tanstack/react-router";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { Principal, type CalendarItem } from "@pellory/contract";
import { TRPCProvider } from "../../data/api/binding";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import { signedIn, testQueryClient, until } from "../../data/events/testing";
import { eventView } from "../views/testViews";
import { SearchPage, SearchResults, type SearchScope } from "./SearchPage";
import { searchStatusText } from "./status";

// The search page against the stand-in: what it asks for, what the address and history do, and
// what the status line and the list say.

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

let svc: StandInProcess;
let root: Root | null = null;
let host: HTMLElement;
let router: AnyRouter;
let qc: QueryClient;

beforeAll(async () => { svc = await startStandInForPage(); }, 60_000);
afterAll(async () => { await svc?.stop(); });
afterEach(async () => {
  act(() => root?.unmount());
  root = null;
  host?.remove();
  qc?.clear();
  await svc.control("faults", undefined, "DELETE");
});

const principal = (over: Record<string, unknown> = {}): Principal => Principal.parse({
  userId: "0190a1b2-0000-7000-8000-000000000001", kind: "self", displayName: "Alex Morgan", email: "alex@pellory.test",
  hue: 215, delegationId: null, ...over,
});

/** Signs in as Alex and shows the page at `path`; gives the scope it was given. */
async function mount(path: string): Promise<SearchScope> {
  const { api, seed, userId } = await signedIn(svc);
  const calendars = (await api.calendars.list.query({ principalId: userId as never })) as CalendarItem[];
  const scope: SearchScope = {
    principal: principal({ userId }), isSelf: true, calendarsById: new Map(calendars.map((c) => [c.id, c])),
    hues: new Map([[seed.calendars.personal!, "teal"]]), timeZone: "America/Chicago", locale: "en-US",
  };
  const rootRoute = createRootRoute({ component: Outlet });
  const page = createRoute({
    getParentRoute: () => rootRoute, path: "/search", component: () => <SearchPage scope={scope} />,
    validateSearch: (raw: Record<string, unknown>) => ({ q: typeof raw.q === "string" ? raw.q : undefined, e: typeof raw.e === "string" ? raw.e : undefined }),
  });
  router = createRouter({ routeTree: rootRoute.addChildren([page]), history: createMemoryHistory({ initialEntries: [path] }) });
  qc = testQueryClient();
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(
    <QueryClientProvider client={qc}><TRPCProvider trpcClient={api} queryClient={qc}><RouterProvider router={router} /></TRPCProvider></QueryClientProvider>,
  ));
  await until(() => host.querySelector("input") !== null, "the search field");
  return scope;
}

const field = () => host.querySelector("input")!;
const status = () => host.querySelector('[role="status"]')?.textContent ?? "";
const rows = () => [...host.querySelectorAll("[data-testid=search-results] button")];
const addressQ = () => router.state.location.search.q;

function type(text: string) {
  const input = field();
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

/** Waits for the status line to read `line`; a timeout tells what it read instead. */
async function untilStatus(line: string): Promise<void> {
  await until(() => status() === line, `the status "${line}"`).catch((e: Error) => {
    throw new Error(`${e.message}; it reads "${status()}"`);
  });
}

async function searchRequests(since: number): Promise<unknown[]> {
  const { requests } = await svc.control(`requests?since=${since}`);
  return (requests as { path: string; procedures: string[]; query: Record<string, string> }[])
    .filter((r) => r.procedures.includes("search.events"))
    .map((r) => {
      const input = JSON.parse(r.query.input ?? "null");
      return input?.["0"] ?? input;
    });
}

async function lastSeq(): Promise<number> {
  const { requests } = await svc.control("requests");
  return (requests as { seq: number }[]).at(-1)?.seq ?? 0;
}

describe("searchStatusText", () => {
  const base = { text: "dentist", pending: false, error: null, count: 0 };
  it.each([
    ["an empty text before everything", { ...base, text: "", pending: true, error: new Error("x") }, "Type to search titles and notes."],
    ["pending before a failure", { ...base, pending: true, error: new Error("x") }, "Searching…"],
    ["a failure before the count", { ...base, error: new Error("x"), count: 3 }, "Search failed. Something went wrong. Try again."],
    ["no result", base, "No events match “dentist”."],
    ["one result", { ...base, count: 1 }, "1 event matches “dentist”."],
    ["several results", { ...base, count: 50 }, "50 events match “dentist”."],
  ])("%s", (_name, state, text) => {
    expect(searchStatusText(state)).toBe(text);
  });
});

// Each test signs in and renders against a stand-in process, which takes its time on a busy machine.
describe("the search page", { timeout: 60_000 }, () => {
  it("asks for nothing without a text and says what to do", async () => {
    const since = await lastSeq();
    await mount("/search");
    expect(field().value).toBe("");
    expect(field().placeholder).toBe("Search your events");
    expect(status()).toBe("Type to search titles and notes.");
    expect(document.activeElement).toBe(field());
    await new Promise((r) => setTimeout(r, 200));
    expect(await searchRequests(since)).toEqual([]);
  });

  it("searches the trimmed text, replaces the address and lists the answer", async () => {
    const scope = await mount("/search");
    const since = await lastSeq();
    const length = router.history.length;
    type("  dentist ");
    await untilStatus("1 event matches “dentist”.");
    // The address follows once the answer is drawn.
    await until(() => addressQ() === "dentist", "the address to hold the text");
    expect(router.history.length).toBe(length);
    expect(await searchRequests(since)).toContainEqual({ principalId: scope.principal.userId, query: "dentist", limit: 50 });
    const [row] = rows();
    expect(row!.textContent).toContain("Dentist");
    expect(row!.textContent).toMatch(/ · Personal \(Google\)$/);
    expect(row!.querySelector("[data-cal-hue]")!.getAttribute("data-cal-hue")).toBe("teal");

    act(() => (row as HTMLButtonElement).click());
    await until(() => row!.getAttribute("aria-current") === "true", "the chosen row marked current");
    expect(router.history.length).toBe(length + 1);
    expect(router.state.location.search).toMatchObject({ q: "dentist", e: row!.getAttribute("data-instance-id") });
    expect(rows()).toHaveLength(1);
  });

  it("keeps every letter typed while its own earlier writes reach the address", async () => {
    await mount("/search");
    const length = router.history.length;
    const word = "dentist";
    let typed = 1;
    // Each letter is typed the moment the page's write of the text before it reaches the history,
    // before the route has shown that write.
    const stop = router.history.subscribe(() => {
      if (typed < word.length) type(word.slice(0, ++typed));
    });
    try {
      type(word.slice(0, typed));
      await until(() => typed === word.length, "every letter typed");
      await untilStatus("1 event matches “dentist”.");
      await until(() => router.state.location.search.q === word, "the address holding the whole text");
    } finally {
      stop();
    }
    expect(field().value).toBe(word);
    expect(router.history.length).toBe(length);
  });

  it("fills the field from the address and takes a q changed from outside", async () => {
    await mount("/search?q=planning");
    expect(field().value).toBe("planning");
    await untilStatus("1 event matches “planning”.");
    act(() => { void router.navigate({ to: "/search", search: { q: "gym" } }); });
    await until(() => field().value === "gym", "the field taking the new q");
    await until(() => /events match “gym”\.$/.test(status()), "the count of the new text");
    expect(router.state.location.search).toMatchObject({ q: "gym" });
    act(() => router.history.back());
    await until(() => field().value === "planning", "the field following history back");
    expect(router.state.location.search).toMatchObject({ q: "planning" });
  });

  it.each([
    ["none", "no such words here", "No events match “no such words here”."],
    ["one", "lunch", "1 event matches “lunch”."],
    ["several", "on call", "2 events match “on call”."],
    ["more than fifty", "stand-up", "50 events match “stand-up”."],
  ])("counts what came back: %s", async (_name, text, line) => {
    await mount(`/search?q=${encodeURIComponent(text)}`);
    await untilStatus(line);
    expect(rows()).toHaveLength(Number(/^\d+/.exec(line)?.[0] ?? 0));
  });

  it("cancels the request of a text typed further, and shows the newer text's answer", async () => {
    await mount("/search");
    const since = await lastSeq();
    // After the sign-in, whose reset clears faults: the first search waits at the stand-in.
    await svc.control("faults", { target: "search.events", hold: true, times: 1 });
    type("dent");
    await until(async () => (await svc.control("faults")).holding === 1, "the first search held");
    type("dentist");
    const gone = async () => {
      const { requests } = await svc.control(`requests?since=${since}`);
      return (requests as { procedures: string[]; query: Record<string, string>; gone: boolean }[])
        .filter((r) => r.procedures.includes("search.events") && r.gone)
        .map((r) => JSON.parse(r.query.input ?? "null")?.["0"]?.query);
    };
    await until(async () => (await gone()).length > 0, "the first search cancelled");
    expect(await gone()).toEqual(["dent"]);
    await svc.control("faults/release", {});
    await untilStatus("1 event matches “dentist”.");
    expect(rows()).toHaveLength(1);
  });

  it("says why a failed search failed and shows no list", async () => {
    await mount("/search");
    // After the sign-in, whose reset clears faults.
    await svc.control("faults", { target: "search.events", code: "INTERNAL_SERVER_ERROR", message: "Search index is rebuilding." });
    type("dentist");
    await untilStatus("Search failed. Search index is rebuilding.");
    expect(rows()).toEqual([]);
    // A failed answer is still an answer: the address takes the text.
    await until(() => addressQ() === "dentist", "the address to hold the failed text");
  });
});

describe("search results", () => {
  it("lists a busy view as Busy with its time and calendar, and a calendar without a hue in blue", async () => {
    const busy = eventView({ redaction: "busy" });
    const scope: SearchScope = {
      principal: principal({ kind: "delegate", displayName: "Sam Rivera" }), isSelf: false, hues: new Map(), timeZone: "America/Chicago", locale: "en-US",
      calendarsById: new Map([[busy.calendarId, { name: "Sam – Home", provider: "google" } as CalendarItem]]),
    };
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() => root!.render(<SearchResults events={[busy]} scope={scope} openId={busy.instanceId} onChoose={() => undefined} />));
    await until(() => rows().length === 1, "the busy row");
    expect(rows()[0]!.textContent).toBe("BusyWed, Mar 4 · 9:00 – 10:00 AM · Sam – Home (Google)");
    expect(rows()[0]!.getAttribute("aria-current")).toBe("true");
    expect(rows()[0]!.querySelector("[data-cal-hue]")!.getAttribute("data-cal-hue")).toBe("blue");
  });
});

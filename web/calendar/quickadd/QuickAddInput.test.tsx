// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider, type AnyRouter } from "@tanstack/react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { CalendarItem, EventView } from "@pellory/contract";
import type { ApiClient } from "../../data/api/client";
import { TRPCProvider } from "../../data/api/binding";
import { startStandInForPage, type StandInProcess } from "../../data/api/testing/standIn";
import { signedIn, testQueryClient, until, type Seed } from "../../data/events/testing";
import type { PaletteHue } from "../../design/tokens/palette";
import { EventActionsProvider } from "../actions";
import { useComposer } from "../composer";
import { eventSpanText, type CalendarLocation } from "../time";
import { QuickAddInput, type QuickAddShell, type QuickAddVariant } from "./QuickAddInput";
import { focusQuickAdd } from "./focus";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ZONE = "America/Chicago";
// Wednesday 2026-03-04, 09:00 in Chicago; the week shown runs Monday 2 to Sunday 8 March.
const NOW = Date.parse("2026-03-04T15:00:00Z");
const shownWeek: CalendarLocation = { view: "week", anchor: "2026-03-04" };

let svc: StandInProcess;
let api: ApiClient;
let seed: Seed;
let alex: string;
let calendars: CalendarItem[];

beforeAll(async () => {
  svc = await startStandInForPage();
}, 60_000);
afterAll(async () => {
  await svc?.stop();
});

let host: HTMLElement;
let root: Root | null = null;
let queryClient: QueryClient;
let router: AnyRouter;

beforeEach(async () => {
  ({ api, seed, userId: alex } = await signedIn(svc));
  calendars = (await api.calendars.list.query({ principalId: alex as never })) as CalendarItem[];
  await svc.control("faults", undefined, "DELETE");
  vi.useFakeTimers({ toFake: ["Date"], now: NOW, shouldAdvanceTime: true });
  useComposer.getState().close();
  queryClient = testQueryClient();
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(() => {
  act(() => root?.unmount());
  root = null;
  host.remove();
  vi.useRealTimers();
});

interface MountOptions {
  variant?: QuickAddVariant;
  onDone?: () => void;
  shell?: Partial<QuickAddShell>;
  at?: string;
}

async function mount({ variant = "rail", onDone, shell = {}, at = "/w/2026-03-04" }: MountOptions = {}) {
  const value: QuickAddShell = {
    timeZone: ZONE,
    locale: "en-US",
    principal: { displayName: "Alex Morgan" },
    calendars,
    calendarsById: new Map(calendars.map((c) => [c.id, c])),
    hues: new Map<string, PaletteHue>([[seed.calendars.work!, "violet"]]),
    location: shownWeek,
    weekStartsOn: 1,
    onCalendar: true,
    ...shell,
  };
  const rootRoute = createRootRoute({
    component: () => (
      <EventActionsProvider principal={{ userId: alex as never, kind: "self", displayName: "Alex Morgan" }} setId={null}
        userTimeZone={ZONE} calendars={value.calendarsById}>
        <QuickAddInput shell={value} variant={variant} {...(onDone ? { onDone } : {})} />
        <Outlet />
      </EventActionsProvider>
    ),
  });
  const pages = ["/w/$date", "/d/$date", "/m/$month", "/settings"].map((path) =>
    createRoute({ getParentRoute: () => rootRoute, path, component: () => null }));
  router = createRouter({ routeTree: rootRoute.addChildren(pages), history: createMemoryHistory({ initialEntries: [at] }) });
  await router.load();
  root = createRoot(host);
  await act(async () => {
    root!.render(
      <QueryClientProvider client={queryClient}>
        <TRPCProvider trpcClient={api} queryClient={queryClient}>
          <RouterProvider router={router} />
        </TRPCProvider>
      </QueryClientProvider>,
    );
  });
  await until(() => input() !== null, "the quick-add input");
}

const input = () => document.getElementById("quick-add-input") as HTMLInputElement | null;
const preview = () => document.getElementById("quick-add-preview");
const address = () => router.history.location.pathname + router.history.location.search;

function type(text: string) {
  const field = input()!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function press(key: string, init: KeyboardEventInit = {}): boolean {
  let allowed = true;
  act(() => {
    allowed = input()!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
  });
  return allowed;
}

async function eventsTitled(title: string): Promise<EventView[]> {
  // Every event these tests make falls in March or early April.
  const week = await api.events.week.query({ principalId: alex as never, from: "2026-03-01T00:00:00.000Z" as never, to: "2026-04-14T00:00:00.000Z" as never });
  return (week as EventView[]).filter((e) => "title" in e && e.title === title);
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("the preview", () => {
  it("shows the time, the calendar and the hints of a parse with a title", async () => {
    await mount();
    expect(preview()).toBeNull();
    expect(input()!.hasAttribute("aria-describedby")).toBe(false);
    type("Lunch mar 5 1pm #work");
    const text = preview()!.textContent!;
    const span = eventSpanText({ allDay: false, start: "2026-03-05T19:00:00.000Z", end: "2026-03-05T20:00:00.000Z" }, ZONE, "en-US");
    expect(text).toContain(span);
    expect(text).toContain("Alex Morgan › Microsoft › Work");
    expect(text).toContain("Press Enter to add, Shift+Enter for more options.");
    expect(text).toContain("↵");
    expect(preview()!.querySelector("[data-cal-hue]")!.getAttribute("data-cal-hue")).toBe("violet");
    expect(input()!.getAttribute("aria-describedby")).toBe("quick-add-preview");
    expect(preview()!.parentElement!.getAttribute("aria-live")).toBe("polite");
    const more = [...preview()!.querySelectorAll("button")].find((b) => b.textContent === "More options")!;
    expect(more.disabled).toBe(false);
  });

  it("asks for a title when only a date is typed, and keeps More options disabled", async () => {
    await mount();
    type("tomorrow");
    expect(preview()!.textContent).toContain("Type a title, then a time");
    expect(preview()!.textContent).toContain("Alex Morgan › Google › Personal");
    const more = [...preview()!.querySelectorAll("button")].find((b) => b.textContent === "More options")!;
    expect(more.disabled).toBe(true);
    expect(preview()!.textContent).not.toContain("Pick a calendar in More options.");
  });

  it("says when no calendar takes new events, and creates nothing", async () => {
    const readOnly = calendars.map((c) => ({ ...c, access: { ...c.access, canCreate: false } }));
    await mount({ shell: { calendars: readOnly, calendarsById: new Map(readOnly.map((c) => [c.id, c])) } });
    type("Lunch with Pat mar 5 1pm");
    expect(preview()!.textContent).toContain("No calendar here accepts new events.");
    const danger = [...preview()!.querySelectorAll("p")].find((p) => p.textContent === "Pick a calendar in More options.")!;
    expect(danger.className).toContain("text-danger");
    press("Enter");
    await settle();
    expect(input()!.value).toBe("Lunch with Pat mar 5 1pm");
    expect(await eventsTitled("Lunch with Pat")).toEqual([]);
  });

  it("shows nothing for white space", async () => {
    await mount();
    type("   \t ");
    expect(preview()).toBeNull();
  });

  it.each([
    ["rail", "Quick add…", true, false],
    ["hud", "Dentist thu 9:30 zoho", false, true],
  ] as const)("in the %s: placeholder, key hint and focus", async (variant, placeholder, hint, focused) => {
    await mount({ variant });
    expect(input()!.placeholder).toBe(placeholder);
    expect(input()!.getAttribute("aria-label")).toBe("Quick add an event");
    expect(input()!.getAttribute("autocomplete")).toBe("off");
    expect(input()!.getAttribute("spellcheck")).toBe("false");
    expect(host.textContent!.includes("⌃Space")).toBe(hint);
    expect(document.activeElement === input()).toBe(focused);
    type("Dentist");
    expect(host.textContent!.includes("⌃Space")).toBe(false);
    expect(preview()!.textContent!.includes("More options")).toBe(!focused);
    expect(preview()!.textContent).toContain(variant === "hud" ? "Press Enter to add." : "Press Enter to add, Shift+Enter");
  });
});

describe("Enter", () => {
  it("creates the event at the stand-in and stays on a week that shows it", async () => {
    await mount();
    type("Quick lunch mar 5 1pm #work");
    expect(press("Enter")).toBe(false);
    await until(() => input()!.value === "", "the input to clear after the create");
    const [created] = await eventsTitled("Quick lunch");
    expect(created).toMatchObject({ calendarId: seed.calendars.work, start: "2026-03-05T19:00:00.000Z", end: "2026-03-05T20:00:00.000Z", allDay: false });
    expect(address()).toBe("/w/2026-03-04");
  });

  it.each([
    ["outside the week shown", "/w/2026-03-04", shownWeek, true, "/w/2026-03-20"],
    ["in the month view shown, another month", "/m/2026-03", { view: "month", anchor: "2026-03-01" }, true, "/m/2026-04"],
    ["inside the month shown", "/m/2026-03", { view: "month", anchor: "2026-03-01" }, true, "/m/2026-03"],
    ["from a page without a calendar", "/settings", shownWeek, false, "/w/2026-03-20"],
  ] as const)("an all-day event %s", async (_name, at, location, onCalendar, after) => {
    // The month grid of March runs into the first days of April.
    const day = after.startsWith("/m/2026-04") ? "apr 10" : "mar 20";
    await mount({ at, shell: { location, onCalendar } });
    type(`Offsite ${day}`);
    press("Enter");
    await until(() => input()!.value === "", "the input to clear after the create");
    await until(() => address().startsWith(after), `the address ${after}`);
    await settle();
    expect(address()).toBe(after);
    expect((await eventsTitled("Offsite")).length).toBe(1);
  });

  it("keeps the text when the create fails, and creates once for two quick presses", async () => {
    await mount();
    await svc.control("faults", { target: "write.create", code: "INTERNAL_SERVER_ERROR", delayMs: 300, times: 1 });
    type("Retro mar 6 4pm");
    press("Enter");
    press("Enter");
    await until(() => svc !== null && queryClient.isMutating() === 0, "the failed create");
    await settle();
    expect(input()!.value).toBe("Retro mar 6 4pm");
    expect(await eventsTitled("Retro")).toEqual([]);
    press("Enter");
    await until(() => input()!.value === "", "the second create");
    expect((await eventsTitled("Retro")).length).toBe(1);
  });

  it("keeps a title longer than the service takes, and creates nothing", async () => {
    await mount();
    const long = `${"Very long title ".repeat(80)}mar 5 1pm`;
    type(long);
    press("Enter");
    await until(() => queryClient.isMutating() === 0 && queryClient.getMutationCache().getAll().some((m) => m.state.status === "error"),
      "the refused create");
    await settle();
    expect(input()!.value).toBe(long);
    expect(await eventsTitled("Very long title ".repeat(80).trim())).toEqual([]);
  });

  it("ignores Enter while an input method composes", async () => {
    await mount();
    type("Tea mar 5 3pm");
    expect(press("Enter", { isComposing: true })).toBe(true);
    await settle();
    expect(input()!.value).toBe("Tea mar 5 3pm");
    expect(queryClient.isMutating()).toBe(0);
  });

  it("in the hud, reports done after the create", async () => {
    const onDone = vi.fn();
    await mount({ variant: "hud", onDone, at: "/settings", shell: { onCalendar: false } });
    type("Call the bank mar 5 10am");
    press("Enter");
    await until(() => onDone.mock.calls.length === 1, "onDone");
    expect(input()!.value).toBe("");
    expect(address()).toBe("/settings");
    expect((await eventsTitled("Call the bank")).length).toBe(1);
  });
});

describe("Shift+Enter and Escape", () => {
  it("in the rail, opens the composer with the draft, closes the open event and clears the text", async () => {
    await mount({ at: "/w/2026-03-04?e=some-event" });
    type("Dinner mar 6 7pm #work");
    expect(press("Enter", { shiftKey: true })).toBe(false);
    await until(() => !address().includes("e=some-event"), "the open event to close");
    expect(input()!.value).toBe("");
    expect(useComposer.getState().draft).toEqual({
      title: "Dinner", calendarId: seed.calendars.work, start: "2026-03-07T01:00:00.000Z", end: "2026-03-07T02:00:00.000Z", allDay: false, timeZone: ZONE,
    });
  });

  it("the rail's More options does the same for an all-day line", async () => {
    await mount();
    type("Offsite mar 10 - mar 12");
    act(() => [...preview()!.querySelectorAll("button")].find((b) => b.textContent === "More options")!.click());
    expect(useComposer.getState().draft).toMatchObject({ title: "Offsite", start: "2026-03-10", end: "2026-03-13", allDay: true });
    expect(input()!.value).toBe("");
  });

  it("in the hud, keeps the text and opens nothing", async () => {
    await mount({ variant: "hud", onDone: vi.fn() });
    type("Dinner mar 6 7pm");
    expect(press("Enter", { shiftKey: true })).toBe(false);
    await settle();
    expect(input()!.value).toBe("Dinner mar 6 7pm");
    expect(useComposer.getState().draft).toBeNull();
  });

  it.each([
    ["rail", "text", "", 0, false],
    ["rail", "", "", 0, true],
    ["hud", "text", "", 0, false],
    ["hud", "", "", 1, false],
  ] as const)("Escape in the %s with %j", async (variant, before, after, doneCalls, defaultAllowed) => {
    const onDone = vi.fn();
    await mount({ variant, onDone });
    type(before);
    expect(press("Escape")).toBe(defaultAllowed);
    expect(input()!.value).toBe(after);
    expect(onDone).toHaveBeenCalledTimes(doneCalls);
  });
});

describe("keys the hud answers itself", () => {
  function dispatch(type: "keydown" | "keyup", key: string, init: KeyboardEventInit = {}): boolean {
    let allowed = true;
    act(() => {
      allowed = input()!.dispatchEvent(new KeyboardEvent(type, { key, bubbles: true, cancelable: true, ...init }));
    });
    return allowed;
  }

  // [variant, type, key, whether the default action stays allowed]
  it.each([
    ["hud", "keydown", "Control", false],
    ["hud", "keydown", "Shift", false],
    ["hud", "keydown", "Alt", false],
    ["hud", "keydown", "Meta", false],
    ["hud", "keydown", "a", true],
    ["hud", "keydown", "Backspace", true],
    ["hud", "keydown", "ArrowLeft", true],
    ["hud", "keyup", "Control", false],
    ["hud", "keyup", "Enter", false],
    ["hud", "keyup", "Escape", false],
    ["hud", "keyup", "a", false],
    ["rail", "keydown", "Control", true],
    ["rail", "keyup", "Escape", true],
  ] as const)("in the %s, %s of %s leaves the default allowed: %s", async (variant, kind, key, allowed) => {
    await mount({ variant, onDone: vi.fn() });
    expect(dispatch(kind, key)).toBe(allowed);
  });

  it("a modifier's press in the hud neither clears the text nor reports done", async () => {
    const onDone = vi.fn();
    await mount({ variant: "hud", onDone });
    type("Dentist thu 9:30");
    dispatch("keydown", "Control", { ctrlKey: true });
    dispatch("keyup", "Control");
    expect(input()!.value).toBe("Dentist thu 9:30");
    expect(onDone).not.toHaveBeenCalled();
    // Escape still acts after it.
    expect(press("Escape")).toBe(false);
    expect(input()!.value).toBe("");
  });
});

describe("the time a line is read against", () => {
  const tomorrowLine = () => preview()!.textContent!;

  it("is taken again when typing starts, and not while typing", async () => {
    await mount();
    vi.setSystemTime(Date.parse("2026-03-09T15:00:00Z"));
    type("Gym tomorrow");
    expect(tomorrowLine()).toContain("Tue, Mar 10");
    vi.setSystemTime(Date.parse("2026-03-12T15:00:00Z"));
    type("Gym tomorrow ");
    expect(tomorrowLine()).toContain("Tue, Mar 10");
  });

  it.each([
    ["the page is shown again", () => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    }],
    ["the window gets the focus", () => window.dispatchEvent(new Event("focus"))],
  ])("is taken again when %s", async (_name, show) => {
    await mount({ variant: "hud", onDone: vi.fn() });
    type("Gym tomorrow");
    expect(tomorrowLine()).toContain("Thu, Mar 5");
    vi.setSystemTime(Date.parse("2026-03-09T15:00:00Z"));
    act(show);
    expect(tomorrowLine()).toContain("Tue, Mar 10");
  });
});

describe("focusQuickAdd", () => {
  it("moves the focus to the input", async () => {
    await mount();
    act(() => (document.activeElement as HTMLElement | null)?.blur());
    focusQuickAdd();
    expect(document.activeElement).toBe(input());
  });

  it("does nothing when the element is not an input", () => {
    const other = document.createElement("div");
    other.id = "quick-add-input";
    other.tabIndex = 0;
    document.body.append(other);
    focusQuickAdd();
    expect(document.activeElement).not.toBe(other);
    other.remove();
  });
});

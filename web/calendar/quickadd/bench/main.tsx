// The hud input in the app's providers, with a handful of calendars, and the two parsers side
// by side. Typing sends nothing to the service, so the API client points nowhere.
import { createRoot } from "react-dom/client";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { Chrono, en } from "chrono-node";
import type { CalendarItem } from "@pellory/contract";
import "../../../design/styles";
import { createApiClient } from "../../../data/api/client";
import { TRPCProvider } from "../../../data/api/binding";
import { EventActionsProvider } from "../../actions";
import { pickDefaultCalendar, writableCalendars } from "../../calendars";
import { QuickAddInput, type QuickAddShell } from "../QuickAddInput";
import { forgetQuickAddCaches, parseQuickAdd } from "../parse";
import { quickAddReferenceDate } from "../reference";

const zone = "Europe/Berlin";

function calendar(id: string, name: string, provider: CalendarItem["provider"], isDefault = false): CalendarItem {
  return {
    id, name, provider, isDefault, syncEnabled: true, connectionStatus: "active",
    access: { canCreate: true }, capabilities: { writable: true, recurrenceScopes: ["instance", "following", "series"] },
  } as unknown as CalendarItem;
}

const calendars = [
  calendar("c-personal", "Personal", "google", true),
  calendar("c-family", "Family", "google"),
  calendar("c-work", "Work", "microsoft"),
  calendar("c-team", "Team rota", "microsoft"),
  calendar("c-side", "Side project", "zoho", true),
];
const shell: QuickAddShell = {
  timeZone: zone, locale: "en-US", principal: { displayName: "Alex Morgan" }, calendars,
  calendarsById: new Map(calendars.map((c) => [c.id, c])), hues: new Map(), location: { view: "week", anchor: "2026-03-04" },
  weekStartsOn: 1, onCalendar: true,
};

const queryClient = new QueryClient();
const api = createApiClient({ baseUrl: "http://127.0.0.1:9/api" });
const rootRoute = createRootRoute({
  component: () => (
    <EventActionsProvider principal={{ userId: "u" as never, kind: "self", displayName: "Alex Morgan" }} setId={null}
      userTimeZone={zone} calendars={shell.calendarsById}>
      <QuickAddInput shell={shell} variant="hud" />
    </EventActionsProvider>
  ),
});
const router = createRouter({ routeTree: rootRoute, history: createMemoryHistory({ initialEntries: ["/w/2026-03-04"] }) });

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={queryClient}>
    <TRPCProvider trpcClient={api} queryClient={queryClient}>
      <RouterProvider router={router} />
    </TRPCProvider>
  </QueryClientProvider>,
);

// The same parser configuration, reference and options as the quick-add parse.
const chrono = new Chrono(en.configuration.createCasualConfiguration(false));
const writable = writableCalendars(calendars);
const defaultCalendarId = pickDefaultCalendar(calendars)?.id ?? null;

/** Time of each round of typing every text once; the parsers take turns, in alternating order. */
function timeRounds(texts: string[], rounds: number, runs: ((text: string) => unknown)[]): number[][] {
  const times = runs.map(() => [] as number[]);
  for (let r = 0; r < rounds; r++) {
    const order = r % 2 === 0 ? runs.map((_run, i) => i) : runs.map((_run, i) => runs.length - 1 - i);
    order.forEach((i) => {
      const run = runs[i]!;
      // Each round types the lines once, as on a freshly loaded page.
      forgetQuickAddCaches();
      const t0 = performance.now();
      for (const text of texts) run(text);
      times[i]!.push(performance.now() - t0);
    });
  }
  return times;
}

declare global {
  interface Window {
    __parseBench: (texts: string[], rounds: number) => { quickAdd: number[]; chrono: number[] };
  }
}

window.__parseBench = (texts, rounds) => {
  const nowMs = Date.now();
  const options = { nowMs, timeZone: zone, calendars: writable, defaultCalendarId };
  const reference = quickAddReferenceDate(nowMs, zone);
  const runs = [(t: string) => parseQuickAdd(t, options), (t: string) => chrono.parse(t, reference, { forwardDate: true })];
  timeRounds(texts, 5, runs);
  const [quickAdd, alone] = timeRounds(texts, rounds, runs);
  return { quickAdd: quickAdd!, chrono: alone! };
};

// The app's palette in its providers beside a bare dialog of the palette library with the same
// items, each opened by its own Ctrl+K listener. Opening sends nothing to the service, so the
// API client points nowhere.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { Command } from "cmdk";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import type { CalendarSet, Me, Principal } from "@pellory/contract";
import "../../../design/styles";
import { createApiClient } from "../../../data/api/client";
import { TRPCProvider } from "../../../data/api/binding";
import { AppServicesProvider } from "../../../data/services/context";
import type { AppServices } from "../../../data/services/createServices";
import { modKey, useShortcuts, bindShortcut } from "../../../design/shortcuts";
import { ShellContext, ShellPlaceContext, type ShellContextValue } from "../../shell/context";
import { CommandPalette } from "../CommandPalette";

const which = new URLSearchParams(location.search).get("palette") === "bare" ? "bare" : "app";

const sets = [
  { id: "s-work", name: "Work", hotkey: 1 },
  { id: "s-home", name: "Home", hotkey: 2 },
] as unknown as CalendarSet[];

/** Every text the app's palette shows with nothing typed, group by group. */
const groups: [string, string[]][] = [
  ["Go to", ["Today", "Previous period", "Next period"]],
  ["View", ["Day view", "3 days view", "Week view", "Month view", "Agenda view"]],
  ["Calendar sets", ["All calendars", "Work", "Home"]],
  ["Create", ["New event", "Quick add"]],
  ["Settings", ["Account", "Connections", "People and access", "Calendars and colours", "Calendar sets", "Notifications", "Appearance", "Keyboard shortcuts", "About"]],
  ["Appearance", ["Light theme", "Dark theme", "Match system theme", "Compact density", "Comfortable density", "Touch density"]],
  ["Account", ["Sign out"]],
];

function AppPalette() {
  const [paletteOpen, setPaletteOpen] = useState(false);
  const shell = {
    me: { user: { id: "u", timeZone: "Europe/Berlin" } } as unknown as Me,
    principal: { userId: "u", displayName: "Alex Morgan", kind: "self" } as unknown as Principal,
    isSelf: true, timeZone: "Europe/Berlin", secondaryTimeZone: null, weekStartsOn: 1, locale: "en-US", today: "2026-03-04",
    calendars: [], calendarsById: new Map(), hues: new Map(), calendarsReady: true, sets, activeSet: null, connections: [],
    location: { view: "week", anchor: "2026-03-04" }, onCalendar: true, railOpen: false, setRailOpen: () => {},
    paletteOpen, setPaletteOpen,
  } satisfies ShellContextValue;
  useShortcuts([bindShortcut("palette", { match: modKey("k", false), inInputs: true, inDialogs: true, run: () => setPaletteOpen(!paletteOpen) })]);
  return (
    <ShellContext.Provider value={shell}>
      <ShellPlaceContext.Provider value={shell}>
        <CommandPalette />
      </ShellPlaceContext.Provider>
    </ShellContext.Provider>
  );
}

function BarePalette() {
  const [open, setOpen] = useState(false);
  useShortcuts([bindShortcut("palette", { match: modKey("k", false), inInputs: true, inDialogs: true, run: () => setOpen(!open) })]);
  return (
    <Command.Dialog open={open} onOpenChange={setOpen} label="Command palette" loop>
      <Command.Input autoFocus placeholder="Search events or type a command…" />
      <Command.List>
        <Command.Empty>No matching commands.</Command.Empty>
        {groups.map(([heading, items]) => (
          <Command.Group key={heading} heading={heading}>
            {items.map((item) => (
              <Command.Item key={item} value={`${heading} ${item}`}>{item}</Command.Item>
            ))}
          </Command.Group>
        ))}
      </Command.List>
    </Command.Dialog>
  );
}

const queryClient = new QueryClient();
const api = createApiClient({ baseUrl: "http://127.0.0.1:9/api" });
const services = { queryClient } as unknown as AppServices;
const rootRoute = createRootRoute({ component: () => (which === "bare" ? <BarePalette /> : <AppPalette />) });
const router = createRouter({ routeTree: rootRoute, history: createMemoryHistory({ initialEntries: ["/w/2026-03-04"] }) });

createRoot(document.getElementById("root")!).render(
  <AppServicesProvider services={services}>
    <QueryClientProvider client={queryClient}>
      <TRPCProvider trpcClient={api} queryClient={queryClient}>
        <RouterProvider router={router} />
      </TRPCProvider>
    </QueryClientProvider>
  </AppServicesProvider>,
);

import { useEffect, type ReactNode } from "react";
import { UtcPrompt } from "../../calendar/time";
import { RecurrenceScopeDialog } from "../../calendar/actions";
import { EventPanel } from "../../calendar/panel";
import { CommandPalette } from "../palette";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import { useShellSlots } from "../../data/services/context";
import { useShell } from "./context";
import { Header } from "./Header";
import { useOverlayClaimed } from "./overlayClaims";
import { RailContent } from "./Rail";
import { RailDrawer } from "./RailDrawer";
import { useAppShortcuts } from "./useAppShortcuts";
import { installWindowDrag } from "./windowDrag";

function SkipLink() {
  return (
    <a
      href="#main"
      onClick={(event) => {
        // The router would treat the fragment as a navigation; only focus moves.
        event.preventDefault();
        document.getElementById("main")?.focus();
      }}
      className="sr-only z-tooltip rounded-pill bg-accent px-3 py-2 text-on-accent focus:not-sr-only focus:fixed focus:left-2 focus:top-2"
    >
      Skip to calendar
    </a>
  );
}

function MainRegion({ children, banner }: { children: ReactNode; banner: boolean }) {
  const { me, locale } = useShell();
  return (
    <main id="main" tabIndex={-1} className="flex min-h-0 min-w-0 flex-1 flex-col outline-none">
      {banner ? <UtcPrompt user={me.user} locale={locale} /> : null}
      <div data-routed-page className="min-h-0 flex-1">{children}</div>
    </main>
  );
}

/** The event panel: over the body on narrow windows, a column from 768 px. */
function PanelColumn() {
  const { me, principal, calendars, hues, timeZone, locale } = useShell();
  const slots = useShellSlots();
  return (
    <EventPanel
      principalId={principal.userId}
      principalName={principal.displayName}
      userId={me.user.id}
      calendars={calendars}
      hues={hues}
      userTimeZone={timeZone}
      locale={locale}
      footer={slots.eventPanelFooter}
      className="absolute inset-0 z-panel md:static md:w-(--panel-width) md:shrink-0 md:border-l md:border-border"
    />
  );
}

/** A component of its own so key handling does not re-render the layout. */
function AppShortcuts() {
  useAppShortcuts();
  return null;
}

/** The signed-in page on desktop-sized windows: header, rail and the routed page. */
export function DesktopLayout({ children }: { children: ReactNode }) {
  const { railOpen, setRailOpen } = useShell();
  const slots = useShellSlots();
  const claimed = useOverlayClaimed();
  const large = useMediaQuery("(min-width: 1024px)");
  useEffect(() => installWindowDrag(), []);

  return (
    <>
      <AppShortcuts />
      {claimed ? (
        <div className="flex h-dvh flex-col">
          <MainRegion banner={false}>{children}</MainRegion>
        </div>
      ) : (
        <div data-testid="app-shell" className="grid h-dvh grid-rows-[var(--header-height)_minmax(0,1fr)] bg-surface-0 text-fg">
          <SkipLink />
          <Header />
          <div className="relative flex min-h-0 min-w-0">
            {large ? (
              <aside aria-label="Calendars and sets" className="w-[var(--rail-width)] shrink-0 border-r border-border bg-surface-1">
                <RailContent />
              </aside>
            ) : null}
            <MainRegion banner>{children}</MainRegion>
            <PanelColumn />
          </div>
        </div>
      )}
      {!large ? <RailDrawer open={railOpen && !claimed} onOpenChange={setRailOpen} /> : null}
      <RecurrenceScopeDialog />
      <CommandPalette />
      {slots.overlays ?? null}
    </>
  );
}

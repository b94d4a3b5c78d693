import { useCallback, useEffect } from "react";
import { ArrowLeft, ChevronLeft, ChevronRight, Monitor } from "lucide-react";
import { useNavigate } from "@tanstack/react-router";
import { Badge, Button, IconButton, Segment, SegmentedControl } from "../../design/ui";
import { normalizeSpaces, zonedFormat } from "../time/format";
import { todayIn } from "../time/instants";
import { useNavigateCalendar } from "../time/navigation";
import { CalendarSurface } from "../views/CalendarSurface";
import { householdTarget, householdTitle, type HouseholdBy, type HouseholdLayout, type HouseholdSearch } from "./model";
import { useHouseholdModel, type HouseholdScope } from "./useHouseholdModel";
import { useKioskClock } from "./useKioskClock";
import { addDays } from "@pellory/contract";

export interface HouseholdViewProps {
  scope: HouseholdScope;
  date: string;
  search: HouseholdSearch;
}

const kioskTooltip = "Kiosk mode: full screen, back to today at 3 AM, dims at night";

function Stripe() {
  return <div aria-hidden data-cal-hue="green" className="h-[3px] w-full shrink-0 bg-event-solid" />;
}

function clockText(now: number, zone: string, locale: string): string {
  return normalizeSpaces(zonedFormat(locale, zone, { hour: "numeric", minute: "2-digit" }).format(new Date(now)));
}

async function enterFullScreen(): Promise<void> {
  try {
    await document.documentElement.requestFullscreen?.();
  } catch {
    // A refusal leaves kiosk mode in the window.
  }
}

async function leaveFullScreen(): Promise<void> {
  if (!document.fullscreenElement) return;
  try {
    await document.exitFullscreen();
  } catch {
    // Nothing to do: the window stays as it is.
  }
}

/** Everybody's calendars side by side for a day or a week, also as a wall display. */
export function HouseholdView({ scope, date, search }: HouseholdViewProps) {
  const layout: HouseholdLayout = search.layout ?? "lanes";
  const kiosk = search.kiosk === "1";
  const { timeZone, locale, weekStartsOn } = scope;
  const navigate = useNavigate();
  const navigateCalendar = useNavigateCalendar();
  const { range, data, by, model, colorFor, openEvent, createEvent } = useHouseholdModel(scope, { date, layout, by: search.by, kiosk });

  const go = useCallback((patch: Partial<Record<keyof HouseholdSearch, string | undefined>>, toDate?: string) => {
    const target = householdTarget(date, search, patch, toDate);
    void navigate({ href: target.href, replace: target.replace });
  }, [date, search, navigate]);

  const rollover = useCallback(() => go({}, todayIn(timeZone)), [go, timeZone]);
  const { now, dimmed, wake } = useKioskClock(kiosk, date, timeZone, rollover);

  const kioskOn = () => {
    void enterFullScreen();
    go({ kiosk: "1" }, todayIn(timeZone));
  };
  const kioskOff = useCallback(() => {
    void leaveFullScreen();
    go({ kiosk: undefined });
  }, [go]);

  useEffect(() => {
    if (!kiosk) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) kioskOff();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [kiosk, kioskOff]);

  // A browser may take Escape itself to end the full screen; kiosk mode ends with it.
  useEffect(() => {
    if (!kiosk) return;
    const onChange = () => {
      if (!document.fullscreenElement) kioskOff();
    };
    document.addEventListener("fullscreenchange", onChange);
    return () => document.removeEventListener("fullscreenchange", onChange);
  }, [kiosk, kioskOff]);

  const step = layout === "week" ? 7 : 1;
  const title = householdTitle(layout, date, range, locale);
  const view = layout === "lanes" ? "lanes" : layout === "overlay" ? "day" : "week";
  const capabilities = useCallback(() => ({ move: false, resize: false, open: !kiosk }), [kiosk]);

  return (
    <div
      data-testid="household"
      data-kiosk={kiosk || undefined}
      data-kiosk-dimmed={dimmed || undefined}
      onPointerDownCapture={kiosk ? wake : undefined}
      className="relative flex h-full min-h-0 flex-col bg-surface-0 text-fg"
    >
      <Stripe />
      {kiosk ? (
        <header className="flex shrink-0 items-center gap-4 border-b border-border px-6 py-3">
          <h1 className="text-3xl font-semibold">{title}</h1>
          <time dateTime={new Date(now).toISOString()} className="ml-auto text-3xl font-semibold tabular" data-testid="kiosk-clock">
            {clockText(now, timeZone, locale)}
          </time>
          <Button variant="ghost" onPress={kioskOff}>Exit kiosk</Button>
        </header>
      ) : (
        <header className="flex shrink-0 flex-wrap items-center gap-3 border-b border-border px-4 py-2">
          <IconButton icon={ArrowLeft} aria-label="Back to the calendar" tooltip="Back to the calendar" shortcut="H"
            onPress={() => navigateCalendar({ view: "week", anchor: date }, { search: { p: undefined, e: undefined, set: undefined } })} />
          <div role="group" aria-label="Dates" className="flex items-center gap-1">
            <IconButton icon={ChevronLeft} aria-label={layout === "week" ? "Previous week" : "Previous day"} onPress={() => go({}, addDays(date, -step))} />
            <Button variant="secondary" size="sm" onPress={() => go({}, todayIn(timeZone))}>Today</Button>
            <IconButton icon={ChevronRight} aria-label={layout === "week" ? "Next week" : "Next day"} onPress={() => go({}, addDays(date, step))} />
          </div>
          <h1 className="text-lg font-semibold">{title}</h1>
          <Badge variant="accent">Household</Badge>
          <div className="ml-auto flex items-center gap-2">
            <SegmentedControl aria-label="Household layout" size="sm" selectedKeys={[layout]}
              onSelectionChange={(keys) => {
                const [key] = [...keys];
                if (key === "lanes" || key === "overlay" || key === "week") go({ layout: key === "lanes" ? undefined : key });
              }}>
              <Segment id="lanes">Lanes</Segment>
              <Segment id="overlay">Overlay</Segment>
              <Segment id="week">Week</Segment>
            </SegmentedControl>
            {layout === "lanes" ? (
              <SegmentedControl aria-label="One lane per" size="sm" selectedKeys={[by]}
                onSelectionChange={(keys) => {
                  const [key] = [...keys];
                  if (key === "person" || key === "calendar") go({ by: key as HouseholdBy });
                }}>
                <Segment id="person">People</Segment>
                <Segment id="calendar">Calendars</Segment>
              </SegmentedControl>
            ) : null}
            <IconButton icon={Monitor} aria-label="Kiosk mode" tooltip={kioskTooltip} onPress={kioskOn} />
          </div>
        </header>
      )}
      <div className="relative min-h-0 flex-1">
        {!data.calendarsReady ? (
          <p role="status" className="p-6 text-sm text-fg-muted">Loading everyone's calendars…</p>
        ) : (
          <CalendarSurface
            view={view}
            range={range}
            timeZone={timeZone}
            events={model.items}
            colorFor={colorFor}
            capabilities={capabilities}
            density="touch"
            slotMinutes={30}
            snapMinutes={15}
            onCreate={createEvent}
            onOpen={openEvent}
            onRangeChange={(r) => go({}, r.start)}
            readOnly={kiosk}
            weekStartsOn={weekStartsOn}
            locale={locale}
            {...(view === "lanes" ? { lanes: model.lanes } : {})}
          />
        )}
      </div>
      {/* The dark theme's scrim is black at 60 %, in either theme. */}
      {dimmed ? <div aria-hidden data-testid="kiosk-dim" data-theme="dark" className="pointer-events-none fixed inset-0 z-(--z-popover) bg-scrim" /> : null}
    </div>
  );
}

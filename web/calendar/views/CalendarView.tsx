import { useCallback, useEffect, useMemo, useRef } from "react";
import { Link } from "react-aria-components";
import { useRouterState } from "@tanstack/react-router";
import { findConferenceLink } from "@pellory/contract";
import type { CalendarItem, CalendarSet, EventView, Me, Principal } from "@pellory/contract";
import type { PaletteHue } from "../../design/tokens/palette";
import { usePreferences } from "../../design/preferences/preferences";
import { resolveDensity } from "../../design/tokens/density";
import { useCoarsePointer } from "../../design/ui/mediaQuery";
import { errorMessage } from "../../design/messages/messages";
import { buttonClassName } from "../../design/ui/classes";
import { isIsoDate } from "@pellory/contract";
import { addDays, daysBetween } from "../layout/dates";
import { isYearMonth } from "../time/instants";
import { useLastLocation } from "../time/lastLocation";
import { useNavigateCalendar, useSearchPatch } from "../time/navigation";
import type { DateRange } from "../time/range";
import { anchorMonth, isTimeGridView, periodRange, stepDays, type ViewId } from "../time/views";
import { CalendarSurface } from "./CalendarSurface";
import type { ItemColour, ItemPlacement } from "./context";
import { gridCapabilities, toGridItem, type GridEvent } from "./gridEvent";
import { JoinButton } from "./JoinButton";
import { useEventRange } from "../../data/events";
import { openMeetingLink } from "./openLink";
import type { CreateRange } from "./context";
import { useQueryClient } from "@tanstack/react-query";
import { cachedEventView, useEventActions } from "../actions";
import { useComposer } from "../composer";

/** Whose calendars the views show and how, handed down by the signed-in app. */
export interface CalendarScope {
  me: Me;
  principal: Principal;
  timeZone: string;
  secondaryTimeZone: string | null;
  weekStartsOn: 0 | 1;
  locale: string;
  today: string;
  calendars: readonly CalendarItem[];
  calendarsById: ReadonlyMap<string, CalendarItem>;
  hues: ReadonlyMap<string, PaletteHue>;
  calendarsReady: boolean;
  activeSet: CalendarSet | null;
}

export interface RouteView {
  view: ViewId;
  /** The route's date (a month route passes its first day); absent or not a real date redirects to today. */
  anchor: string | undefined;
}

export interface CalendarViewProps extends RouteView {
  scope: CalendarScope;
}

/** The route's view and raw date, read from the address. */
export function routeViewOf(pathname: string, searchStr: string): RouteView | null {
  const [, kind = "", value = ""] = pathname.split("/");
  switch (kind) {
    case "w":
      return { view: "week", anchor: value };
    case "d":
      return { view: "day", anchor: value };
    case "3d":
      return { view: "3day", anchor: value };
    case "m":
      return { view: "month", anchor: isYearMonth(value) ? `${value}-01` : undefined };
    case "a":
      return { view: "agenda", anchor: new URLSearchParams(searchStr).get("date") ?? undefined };
    default:
      return null;
  }
}

/** The calendar route's page: the view and date come from the address. */
export function CalendarRouteView({ scope }: { scope: CalendarScope }) {
  const pathname = useRouterState({ select: (s) => s.location.pathname });
  const searchStr = useRouterState({ select: (s) => s.location.searchStr });
  const props = routeViewOf(pathname, searchStr);
  if (!props) return null;
  return <CalendarView view={props.view} anchor={props.anchor} scope={scope} />;
}

function loadedRange(view: ViewId, range: DateRange): DateRange {
  if (!isTimeGridView(view)) return range;
  const step = stepDays(view, range);
  return { start: addDays(range.start, -step), days: range.days + 2 * step };
}

export function CalendarView({ view, anchor, scope }: CalendarViewProps) {
  const navigateCalendar = useNavigateCalendar();
  const patchSearch = useSearchPatch();
  const openedId = useRouterState({ select: (s) => new URLSearchParams(s.location.searchStr).get("e") });
  const drafting = useComposer((s) => s.draft !== null);
  const selectedId = drafting ? null : openedId;
  const valid = anchor !== undefined && isIsoDate(anchor);

  useEffect(() => {
    if (valid) return;
    const today = scope.today;
    navigateCalendar({ view, anchor: view === "month" ? `${today.slice(0, 7)}-01` : today }, { replace: true });
  }, [valid, view, scope.today, navigateCalendar]);

  const location = useMemo(() => ({ view, anchor: valid ? (anchor as string) : scope.today }), [view, anchor, valid, scope.today]);
  const remember = useLastLocation((s) => s.remember);
  useEffect(() => {
    if (valid) remember(location);
  }, [valid, location, remember]);

  const range = useMemo(() => periodRange(location, scope.weekStartsOn), [location, scope.weekStartsOn]);
  const loaded = useMemo(() => loadedRange(view, range), [view, range]);
  const slices = useEventRange({
    principalId: scope.principal.userId,
    setId: scope.activeSet?.id ?? null,
    timeZone: scope.timeZone,
    weekStartsOn: scope.weekStartsOn,
    range: loaded,
    enabled: valid,
  });

  const hidden = usePreferences((s) => s.hiddenCalendars);
  const overlap = usePreferences((s) => s.overlap);
  const densityPref = usePreferences((s) => s.density);
  const coarse = useCoarsePointer();
  const density = resolveDensity(densityPref, coarse);

  // One grid item per event view while its calendar name, the principal and the user stay the same: the
  // query cache hands back the same view objects for unchanged events, so the items (and the drawn blocks
  // that depend on them) stay the same too.
  // The meeting link is kept with the item: searching a long description for it is the costly part.
  const itemCache = useRef(new WeakMap<EventView, { key: string; item: GridEvent; joinUrl: string | null }>());
  const { items, views, joinLinks } = useMemo(() => {
    const byId = new Map<string, EventView>();
    const links = new Map<string, string>();
    const out: GridEvent[] = [];
    for (const v of slices.events) {
      if (hidden[v.calendarId]) continue;
      const calendar = scope.calendarsById.get(v.calendarId);
      const key = `${calendar?.name ?? ""}\u0001${scope.principal.displayName}\u0001${scope.me.user.id}`;
      let cached = itemCache.current.get(v);
      if (!cached || cached.key !== key) {
        const item = toGridItem(v, calendar, scope.principal.displayName, scope.me.user.id);
        const joinable = v.redaction === "full" && !v.allDay && item.status !== "cancelled" && item.status !== "declined";
        cached = { key, item, joinUrl: joinable ? (findConferenceLink(v)?.url ?? null) : null };
        itemCache.current.set(v, cached);
      }
      const { item, joinUrl } = cached;
      byId.set(item.id, v);
      if (joinUrl) links.set(item.id, joinUrl);
      out.push(item);
    }
    return { items: out, views: byId, joinLinks: links };
  }, [slices.events, hidden, scope.calendarsById, scope.principal.displayName, scope.me.user.id]);

  // Both answer from the item's event view, which changes with the item; reading the newest map keeps
  // them the same functions, so new data does not redraw items whose events did not change.
  const loadedRef = useRef({ views, joinLinks });
  loadedRef.current = { views, joinLinks };
  const capabilities = useCallback((item: GridEvent) => gridCapabilities(loadedRef.current.views.get(item.id)), []);
  const colorFor = useCallback((item: GridEvent): ItemColour => ({ kind: "calendar", hue: scope.hues.get(item.calendarId) ?? "blue" }), [scope.hues]);
  const renderEventAction = useCallback(
    (item: GridEvent, placement: ItemPlacement) => {
      const url = loadedRef.current.joinLinks.get(item.id);
      if (!url) return null;
      return (
        <JoinButton url={url} title={item.title} start={item.start} end={item.end} placement={placement}
          onJoin={(u) => void openMeetingLink(u)} />
      );
    },
    [],
  );

  const openComposer = useComposer((s) => s.open);
  const closeComposer = useComposer((s) => s.close);
  const onOpen = useCallback((id: string) => {
    closeComposer();
    patchSearch({ e: id });
  }, [patchSearch, closeComposer]);
  const onCreate = useCallback((next: CreateRange) => {
    patchSearch({ e: undefined });
    openComposer({ start: next.start, end: next.end, allDay: next.allDay, timeZone: scope.timeZone });
  }, [patchSearch, openComposer, scope.timeZone]);
  const { moveEvent } = useEventActions();
  const queryClient = useQueryClient();
  const principalId = scope.principal.userId;
  const change = useCallback(
    (id: string, next: CreateRange, kind: "move" | "resize") => {
      // An event that a refresh took away while it was dragged: the drop ends as a cancel.
      const view = loadedRef.current.views.get(id) ?? cachedEventView(queryClient, principalId, id);
      if (view) void moveEvent(view, next, kind);
    },
    [moveEvent, queryClient, principalId],
  );
  const onMove = useCallback((id: string, next: CreateRange) => change(id, next, "move"), [change]);
  const onResize = useCallback((id: string, next: CreateRange) => change(id, next, "resize"), [change]);
  const onRangeChange = useCallback(
    (next: DateRange) => {
      if (view === "month") {
        navigateCalendar({ view, anchor: `${anchorMonth(next)}-01` });
        return;
      }
      navigateCalendar({ view, anchor: addDays(location.anchor, daysBetween(range.start, next.start)) });
    },
    [view, navigateCalendar, location.anchor, range.start],
  );

  const showError = Boolean(slices.error) && items.length === 0;
  const noCalendars = scope.calendarsReady && scope.calendars.length === 0;

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="calendar-view" data-view={view} data-anchor={location.anchor}>
      <div aria-hidden className="relative h-0.5 shrink-0 overflow-hidden">
        {slices.isFetching ? <div className="absolute inset-0 animate-pulse bg-accent" data-testid="loading-bar" /> : null}
      </div>
      {showError ? (
        <div role="alert" className="mx-3 my-2 rounded-card border border-danger-border bg-danger-bg px-3 py-2 text-sm text-danger">
          {"Couldn't load events. "}
          {errorMessage(slices.error)}
        </div>
      ) : null}
      {noCalendars ? (
        <div className="mx-3 my-2 flex items-center justify-between gap-3 rounded-card border border-border bg-surface-1 px-3 py-2 text-sm">
          <span>Connect Google, Microsoft or Zoho to see your events here.</span>
          <Link href="/onboarding" className={buttonClassName("primary", "sm")}>
            Connect calendars
          </Link>
        </div>
      ) : null}
      <div className="min-h-0 flex-1">
        <CalendarSurface
          view={view}
          range={range}
          timeZone={scope.timeZone}
          secondaryTimeZone={scope.secondaryTimeZone}
          events={items}
          density={density}
          capabilities={capabilities}
          colorFor={colorFor}
          renderEventAction={renderEventAction}
          onOpen={onOpen}
          onCreate={onCreate}
          onMove={onMove}
          onResize={onResize}
          onRangeChange={onRangeChange}
          slotMinutes={30}
          snapMinutes={15}
          defaultEventMinutes={30}
          weekStartsOn={scope.weekStartsOn}
          locale={scope.locale}
          overlap={overlap}
          selectedId={selectedId}
        />
      </div>
    </div>
  );
}

import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { densityMetrics, type Density } from "../../design/tokens/density";
import type { OverlapMode } from "../layout/types";
import type { DateRange } from "../time/range";
import type { GridViewId } from "../time/views";
import { todayIn } from "../time/instants";
import { Agenda } from "./Agenda";
import { ClockContext, GridContext, type CreateRange, type GridContextValue, type ItemColour, type ItemPlacement, type SelectionStore } from "./context";
import { createdText, movedText, noDetailsText, resizedText, type Lane } from "./gridEdits";
import type { GridCapabilities, GridEvent } from "./gridEvent";
import { MonthGrid } from "./MonthGrid";
import { TimeGrid } from "./TimeGrid";
import { createInteractionState } from "../interaction/state";
import "./print.css";

export type { CreateRange } from "./context";

export interface CalendarSurfaceProps {
  view: GridViewId;
  range: DateRange;
  timeZone: string;
  secondaryTimeZone?: string | null;
  events: readonly GridEvent[];
  density: Density;
  capabilities: (item: GridEvent) => GridCapabilities;
  colorFor: (item: GridEvent) => ItemColour;
  renderEventAction?: (item: GridEvent, placement: ItemPlacement) => ReactNode;
  onOpen?: (id: string) => void;
  /** Creation, moving and resizing are driven by the grid's pointer and keyboard layer. */
  onCreate?: (range: CreateRange, laneId?: string) => void;
  onMove?: (id: string, range: CreateRange, lane?: { laneId: string }) => void;
  onResize?: (id: string, range: CreateRange) => void;
  onRangeChange?: (range: DateRange) => void;
  slotMinutes?: number;
  snapMinutes?: number;
  defaultEventMinutes?: number;
  createOnClick?: boolean;
  weekStartsOn?: 0 | 1;
  locale?: string;
  readOnly?: boolean;
  /** The lanes view's people; also names the lane in announcements. */
  lanes?: readonly Lane[];
  overlap?: OverlapMode;
  selectedId?: string | null;
  maxChipsPerDay?: number;
  "aria-label"?: string;
  /** The clock; tests and benchmarks pin it. */
  now?: number;
}

const CLOCK_MS = 30_000;
const noLanes: readonly Lane[] = [];

function useClock(pinned: number | undefined): number {
  const [now, setNow] = useState(() => pinned ?? Date.now());
  useEffect(() => {
    if (pinned !== undefined) {
      setNow(pinned);
      return;
    }
    const id = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(id);
  }, [pinned]);
  return now;
}

function useAnnouncer(): { text: string; announce: (text: string) => void } {
  const [text, setText] = useState("");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const announce = useCallback((next: string) => {
    setText("");
    if (timer.current) clearTimeout(timer.current);
    // Cleared first, so the same text is read again.
    timer.current = setTimeout(() => setText(next), 30);
  }, []);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);
  return { text, announce };
}

/** A selection store fed by the `selectedId` property. */
function useSelection(selectedId: string | null): SelectionStore {
  const current = useRef(selectedId);
  const told = useRef(selectedId);
  const listeners = useRef(new Set<() => void>());
  // Read during this render by items that draw anyway; the others are told after it.
  current.current = selectedId;
  const store = useMemo<SelectionStore>(
    () => ({
      get: () => current.current,
      subscribe: (listener) => {
        listeners.current.add(listener);
        return () => listeners.current.delete(listener);
      },
    }),
    [],
  );
  useLayoutEffect(() => {
    if (told.current === selectedId) return;
    told.current = selectedId;
    for (const listener of listeners.current) listener();
  }, [selectedId]);
  return store;
}


export const keyboardHint =
  "Arrow keys move between time slots and events. Enter opens an event, or creates one in an empty slot; N creates. Alt (Option) with the arrow keys moves an event; add Shift to change when it ends.";
export const readOnlyKeyboardHint = "Arrow keys move between time slots and events. Enter opens an event.";

// The items' resize handles are wider under a finger (the style sheet's default is 6px).
const touchHandles = { "--resize-handle": "12px" } as CSSProperties;

/** Every calendar view: picks the time grid, the month grid or the agenda, and provides the grid context. */
export function CalendarSurface(props: CalendarSurfaceProps) {
  const {
    view, range, timeZone, secondaryTimeZone = null, events, density, capabilities, colorFor, renderEventAction,
    onRangeChange, slotMinutes = 30, snapMinutes = 15, weekStartsOn = 1, locale = "en-US", readOnly = false, overlap = "columns",
    selectedId = null, maxChipsPerDay,
  } = props;
  const nowMs = useClock(props.now);
  const today = useMemo(() => todayIn(timeZone, nowMs), [timeZone, nowMs]);
  const { text, announce } = useAnnouncer();
  const hintId = useId();
  const rootRef = useRef<HTMLDivElement>(null);

  const effectiveCapabilities = useCallback(
    (item: GridEvent): GridCapabilities => {
      const c = capabilities(item);
      if (readOnly || item.readOnly) return { move: false, resize: false, open: c.open };
      return c;
    },
    [capabilities, readOnly],
  );

  // The owner's handlers and the items are read when a wrapper runs, so the context (and every
  // item under it) does not change when only a handler's identity does, as it does on each navigation.
  const latest = useRef({ props, effectiveCapabilities });
  latest.current = { props, effectiveCapabilities };
  const byId = useMemo(() => new Map(events.map((e) => [e.id, e])), [events]);
  const byIdRef = useRef(byId);
  byIdRef.current = byId;

  const open = useCallback(
    (id: string) => {
      const { props: p, effectiveCapabilities: caps } = latest.current;
      const item = byIdRef.current.get(id);
      if (item && caps(item).open) p.onOpen?.(id);
      else announce(noDetailsText(item));
    },
    [announce],
  );
  const settings = () => {
    const p = latest.current.props;
    return { timeZone: p.timeZone, locale: p.locale ?? "en-US", lanes: p.lanes ?? [] };
  };
  const create = useCallback(
    (next: CreateRange, laneId?: string) => {
      const p = latest.current.props;
      if (p.readOnly || !p.onCreate) return;
      p.onCreate(next, laneId);
      announce(createdText(next, settings(), laneId));
    },
    [announce],
  );
  const move = useCallback(
    (id: string, next: CreateRange, lane?: { laneId: string }) => {
      const { props: p, effectiveCapabilities: caps } = latest.current;
      const item = byIdRef.current.get(id);
      if (p.readOnly || !p.onMove || (item && !caps(item).move)) return;
      if (lane) p.onMove(id, next, lane);
      else p.onMove(id, next);
      announce(movedText(item, next, settings(), lane?.laneId));
    },
    [announce],
  );
  const resize = useCallback(
    (id: string, next: CreateRange) => {
      const { props: p, effectiveCapabilities: caps } = latest.current;
      const item = byIdRef.current.get(id);
      if (p.readOnly || !p.onResize || (item && !caps(item).resize)) return;
      p.onResize(id, next);
      announce(resizedText(item, next, settings()));
    },
    [announce],
  );

  const selection = useSelection(selectedId);
  const interaction = useMemo(() => createInteractionState(), []);
  const { defaultEventMinutes = 30, createOnClick = true } = props;
  const canCreate = !readOnly && Boolean(props.onCreate);

  const context = useMemo<GridContextValue>(
    () => ({
      timeZone, secondaryTimeZone, locale, density, hourHeight: densityMetrics[density].hourHeight, slotMinutes, snapMinutes,
      colorFor, capabilities: effectiveCapabilities, renderEventAction, open, create, move, resize, announce, hintId, selection,
      canCreate, createOnClick, defaultEventMinutes, weekStartsOn, interaction,
    }),
    [timeZone, secondaryTimeZone, locale, density, slotMinutes, snapMinutes, colorFor, effectiveCapabilities, renderEventAction, open, create, move, resize, announce, hintId, selection,
      canCreate, createOnClick, defaultEventMinutes, weekStartsOn, interaction],
  );
  const clock = useMemo(() => ({ nowMs, today }), [nowMs, today]);

  // Printed calendars are always light.
  useEffect(() => {
    const el = rootRef.current;
    if (!el) return;
    let previous: string | null = null;
    const before = () => {
      previous = el.getAttribute("data-theme");
      el.setAttribute("data-theme", "light");
    };
    const after = () => {
      if (previous === null) el.removeAttribute("data-theme");
      else el.setAttribute("data-theme", previous);
    };
    window.addEventListener("beforeprint", before);
    window.addEventListener("afterprint", after);
    return () => {
      window.removeEventListener("beforeprint", before);
      window.removeEventListener("afterprint", after);
    };
  }, []);

  const label = props["aria-label"];
  let body: ReactNode;
  if (view === "month")
    body = (
      <MonthGrid range={range} events={events} {...(maxChipsPerDay !== undefined ? { maxChipsPerDay } : {})} {...(label ? { label } : {})}
        {...(onRangeChange ? { onRangeChange } : {})} />
    );
  else if (view === "agenda") body = <Agenda range={range} events={events} {...(label ? { label } : {})} />;
  else
    body = (
      <TimeGrid
        view={view === "lanes" ? "day" : view}
        range={range}
        events={events}
        weekStartsOn={weekStartsOn}
        overlap={overlap}
        slotMinutes={slotMinutes}
        {...(view === "lanes" ? { lanes: props.lanes ?? noLanes } : {})}
        {...(label ? { label } : {})}
        {...(onRangeChange ? { onRangeChange } : {})}
      />
    );

  return (
    <GridContext.Provider value={context}>
      <ClockContext.Provider value={clock}>
        <div
          ref={rootRef}
          className="calendar-surface relative flex h-full min-h-0 w-full flex-col text-fg"
          data-view={view}
          style={density === "touch" ? touchHandles : undefined}
        >
          {body}
          <span id={hintId} hidden>
            {readOnly ? readOnlyKeyboardHint : keyboardHint}
          </span>
          <div className="sr-only" aria-live="polite" role="status">
            {text}
          </div>
        </div>
      </ClockContext.Provider>
    </GridContext.Provider>
  );
}

/** The grid context provider, for grid parts rendered outside a surface (tests, previews). */
export const CalendarGrid = GridContext.Provider;

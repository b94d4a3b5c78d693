import { memo, useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { AlertTriangle, ChevronsDownUp, ChevronsUpDown } from "lucide-react";
import { Button as AriaButton } from "react-aria-components";
import { classNames } from "../../design/ui/classes";
import { stepRange } from "../time/views";
import type { DateRange } from "../time/range";
import type { DayLayout, OverlapMode } from "../layout/types";
import { dayBounds } from "../layout/days";
import { rangeTitle } from "../time/views";
import { toAxisMinute, type TimeAxis } from "./axis";
import { useGrid, useGridClock } from "./context";
import { ScrollPager } from "./scrollPager";
import "./panes.css";
import { EventItem } from "./EventItem";
import { DragGhostElement, SlotCursor } from "../interaction/GridParts";
import { useTimeGridInteraction } from "../interaction/useTimeGridInteraction";
import type { GridEvent } from "./gridEvent";
import type { Lane } from "./gridEdits";
import { LaneHeader } from "./lanes/LaneHeader";
import { allDayRowHeight, allDayRowsShown, hiddenAllDayCounts, PaneCache, type AllDayChip, type PaneModel } from "./timeGridModel";
import {
  compactRange, dayNumber, hourLabel, longDay, nowTime, secondaryLabel, shortWeekday, zoneShortName, plural,
} from "./texts";

export interface TimeGridProps {
  view: "day" | "3day" | "week";
  range: DateRange;
  events: readonly GridEvent[];
  weekStartsOn: 0 | 1;
  overlap: OverlapMode;
  slotMinutes: number;
  label?: string;
  onRangeChange?: (range: DateRange) => void;
  /** The lanes view: a column per shown date and lane. */
  lanes?: readonly Lane[];
}

const HEADER_HEIGHT = 48;
/** Events a background step of a neighbour pane draws. */
const DRAW_STEP = 40;
const ROW = 26;

/** A column's accessible name: the long day, after the lane's label in the lanes view. */
function columnLabel(col: PaneModel["columns"][number], locale: string): string {
  return col.lane ? `${col.lane.label}, ${longDay(col.date, locale)}` : longDay(col.date, locale);
}

function isWeekend(date: string): boolean {
  const d = new Date(`${date}T12:00:00Z`).getUTCDay();
  return d === 0 || d === 6;
}

function axisPx(minutes: number, hourHeight: number): number {
  return (minutes * hourHeight) / 60;
}

/**
 * A length on the time axis in hours of `--hour-height` (the density's hour height on screen), so that
 * printing changes the hour height alone and every row, block and label follows.
 */
function axisLen(minutes: number, extraPx = 0): string {
  const hours = minutes / 60;
  return extraPx === 0 ? `calc(var(--hour-height) * ${hours})` : `calc(var(--hour-height) * ${hours} + ${extraPx}px)`;
}

function clocksBadge(lengthMinutes: number): string | null {
  if (lengthMinutes === 1440) return null;
  const hours = Math.abs(lengthMinutes - 1440) / 60;
  const text = Number.isInteger(hours) ? String(hours) : hours.toFixed(1);
  return lengthMinutes < 1440 ? `Clocks +${text}h` : `Clocks \u2212${text}h`;
}

export function TimeGrid({ view, range, events, weekStartsOn, overlap, slotMinutes, label, onRangeChange, lanes }: TimeGridProps) {
  const grid = useGrid();
  const clock = useGridClock();
  const cacheRef = useRef<PaneCache | null>(null);
  cacheRef.current ??= new PaneCache();
  const [expanded, setExpanded] = useState(false);
  const toggleExpanded = useCallback(() => setExpanded((v) => !v), []);
  const expand = useCallback(() => setExpanded(true), []);

  const options = useMemo(
    () => ({ timeZone: grid.timeZone, slotMinutes, overlap, density: grid.density, hourHeightPx: grid.hourHeight }),
    [grid.timeZone, slotMinutes, overlap, grid.density, grid.hourHeight],
  );
  const panes = useMemo(() => {
    const cache = cacheRef.current as PaneCache;
    const ranges = [stepRange(view, range, -1, weekStartsOn), range, stepRange(view, range, 1, weekStartsOn)];
    const built = ranges.map((r) => cache.pane(events, r, options, lanes));
    cache.sweep();
    return built;
  }, [events, range, view, weekStartsOn, options, lanes]);

  // The newest item of each id: cached pane layouts may hold an older object of an unchanged event.
  const items = useMemo(() => new Map(events.map((e) => [e.id, e])), [events]);
  const rowCount = Math.max(...panes.map((p) => p.allDay.rowCount));
  const allDayHeight = allDayRowHeight(rowCount, expanded);
  const headerHeight = lanes ? (grid.density === "touch" ? 64 : 56) : HEADER_HEIGHT;
  const stickyHeight = headerHeight + allDayHeight;

  const scroller = useRef<HTMLDivElement>(null);
  // Paging by horizontal scroll; the newest panes and handler are read when a gesture settles.
  const latest = useRef({ panes, onRangeChange });
  latest.current = { panes, onRangeChange };
  const pagerRef = useRef<ScrollPager | null>(null);
  pagerRef.current ??= new ScrollPager(
    (direction) => {
      const { panes: now, onRangeChange: change } = latest.current;
      const target = now[direction < 0 ? 0 : 2];
      if (change && target) change(target.range);
    },
    () => {
      const el = scroller.current;
      if (!el) return;
      el.scrollTo({ left: el.clientWidth, behavior: "smooth" });
    },
    { onActive: (active) => scroller.current?.setAttribute("data-gesture", active ? "active" : "idle") },
  );
  const pager = pagerRef.current;
  // Back to the middle pane after every range change, even when the scroller already seems there: the
  // panes shift under it, and snapping would otherwise follow the old middle pane to the side. The width
  // comes from the resize observer, so nothing here reads layout.
  const centre = useCallback(() => {
    const el = scroller.current;
    const w = pager.position.width;
    if (!el || w <= 0) return;
    el.scrollLeft = w;
    el.removeAttribute("data-off-centre");
    pager.centred(w);
  }, [pager]);
  useLayoutEffect(() => centre(), [centre, range.start, range.days]);
  // Initial vertical position, once per surface (retried until the container has a size).
  const scrolledOnce = useRef(false);
  const scrollTries = useRef(0);
  const current = panes[1] as PaneModel;
  const initialScroll = useRef<() => void>(() => {});
  initialScroll.current = () => {
    const el = scroller.current;
    if (!el || scrolledOnce.current || el.clientHeight === 0) return;
    if (el.scrollHeight <= el.clientHeight && scrollTries.current < 10) {
      // Content not laid out yet: try again on the next frame.
      scrollTries.current += 1;
      requestAnimationFrame(() => initialScroll.current());
      return;
    }
    scrolledOnce.current = true;
    const axis = current.axis;
    let targetAxis: number;
    if (current.columns.some((c) => c.date === clock.today)) {
      const bounds = dayBounds(clock.today, grid.timeZone);
      const elapsed = (clock.nowMs - bounds.startEpochMs) / 60_000;
      targetAxis = Math.max(axis.start, Math.floor((toAxisMinute(axis, clock.today, elapsed) - 180) / 60) * 60);
    } else {
      const first = current.columns[0]?.date ?? range.start;
      targetAxis = toAxisMinute(axis, first, 7 * 60);
    }
    el.scrollTop = Math.max(0, axisPx(targetAxis - axis.start, grid.hourHeight) - 8);
  };
  useLayoutEffect(() => initialScroll.current());
  useEffect(() => {
    const el = scroller.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() => {
      pager.measured(el.scrollLeft, el.clientWidth);
      centre();
      initialScroll.current();
    });
    ro.observe(el);
    return () => ro.disconnect();
  }, [centre, pager]);

  const onScroll = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    // A scroller left between panes (no paging, or a scroll that is still settling) shows a neighbour.
    const left = el.scrollLeft;
    const width = el.clientWidth;
    el.toggleAttribute("data-off-centre", Math.abs(left - width) >= 1);
    if (!latest.current.onRangeChange) return;
    pager.scrolled(left, width);
  }, [pager]);
  const onInput = useCallback(() => pager.input(), [pager]);
  useEffect(() => () => pager.cancel(), [pager]);

  useTimeGridInteraction({
    scroller, grid, today: clock.today, view, range, weekStartsOn, pane: current, items,
    shownRows: allDayRowsShown(rowCount, expanded).shown, slotMinutes, onRangeChange,
  });

  const title = (r: DateRange) => `${lanes ? "Household lanes, " : ""}${rangeTitle(r, grid.locale)}`;
  const gridLabel = label ?? title(range);
  const gutterWidth = grid.secondaryTimeZone ? "calc(var(--gutter-width) + 44px)" : "var(--gutter-width)";

  return (
    <div
      ref={scroller}
      onScroll={onScroll}
      onWheel={onInput}
      onTouchMove={onInput}
      data-testid="time-grid"
      data-cal-grid="time"
      className={classNames(
        "time-grid relative flex h-full min-h-0 w-full overflow-auto overscroll-contain bg-surface-0",
        onRangeChange && "snap-x snap-mandatory",
      )}
      style={{ scrollPaddingTop: stickyHeight, "--gutter": gutterWidth, "--hour-height": `${grid.hourHeight}px`, "--sticky-h": `${stickyHeight}px` } as CSSProperties}
    >
      {panes.map((pane, i) => (
        <Pane
          key={pane.range.start}
          pane={pane}
          items={items}
          position={i === 1 ? "current" : i === 0 ? "previous" : "next"}
          label={i === 1 ? gridLabel : title(pane.range)}
          headerHeight={headerHeight}
          allDayHeight={allDayHeight}
          rowCount={rowCount}
          expanded={expanded}
          onToggle={toggleExpanded}
          onExpand={expand}
          slotMinutes={slotMinutes}
        />
      ))}
    </div>
  );
}

interface PaneProps {
  pane: PaneModel;
  items: ReadonlyMap<string, GridEvent>;
  position: "previous" | "current" | "next";
  label: string;
  allDayHeight: number;
  rowCount: number;
  expanded: boolean;
  onToggle: () => void;
  onExpand: () => void;
  slotMinutes: number;
  headerHeight: number;
}

function Pane({ pane, items, position, label, allDayHeight, rowCount, expanded, onToggle, onExpand, slotMinutes, headerHeight }: PaneProps) {
  const grid = useGrid();
  const clock = useGridClock();
  const inactive = position !== "current";
  const n = pane.columns.length;
  // A pane that arrives off screen draws its events after the press has painted, a few dozen per
  // commit in column order (the all-day row first): a press that comes before they are all drawn
  // keeps what was drawn and draws only the rest, where one background render would be thrown away,
  // and no step is long enough to hold up a press.
  const settled = useDeferredValue(true, false);
  const total = pane.allDay.chips.length + pane.columnLayouts.reduce((a, l) => a + l.events.length, 0);
  const [drawn, setDrawn] = useState(inactive ? 0 : Infinity);
  // A pane that has been the current one keeps its events when it becomes a neighbour.
  if (!inactive && drawn !== Infinity) setDrawn(Infinity);
  const drawing = inactive && settled && drawn < total;
  useEffect(() => {
    if (drawing) setDrawn((c) => (c === 0 ? Math.max(DRAW_STEP, pane.allDay.chips.length) : c + DRAW_STEP));
  }, [drawing, drawn, pane]);
  const drawEvents = drawn > 0;
  let offset = drawEvents ? pane.allDay.chips.length : Infinity;
  const columnDrawn = pane.columnLayouts.map((l) => {
    const count = Math.max(0, Math.min(l.events.length, drawn - offset));
    offset += l.events.length;
    return count === l.events.length ? Infinity : count;
  });
  const colTemplate = `var(--gutter) repeat(${n}, minmax(0, 1fr))`;
  return (
    <section
      aria-label={label}
      aria-hidden={inactive || undefined}
      inert={inactive || undefined}
      data-pane={position}
      data-range-start={pane.range.start}
      className="pane relative flex w-full shrink-0 grow-0 basis-full self-start snap-start snap-always flex-col"
    >
      <div className="sticky top-0 z-(--z-sticky) shrink-0 bg-surface-0">
        <PaneHeader pane={pane} colTemplate={colTemplate} headerHeight={headerHeight} />
        <AllDayRow pane={pane} items={items} drawEvents={drawEvents} height={allDayHeight} rowCount={rowCount} expanded={expanded} onToggle={onToggle} onExpand={onExpand} colTemplate={colTemplate} interactive={!inactive} slotMinutes={slotMinutes} />
      </div>
      <div
        className="pane-body relative grid shrink-0"
        style={{ gridTemplateColumns: colTemplate, height: axisLen(pane.axis.length), "--axis-hours": pane.axis.length / 60 } as CSSProperties}
      >
        <Gutter axis={pane.axis} dates={pane.columns.map((c) => c.date)} />
        {pane.columns.map((col) => (
          <Column key={col.key} pane={pane} index={col.index} items={items} drawn={columnDrawn[col.index] ?? Infinity} interactive={!inactive} />
        ))}
        {!inactive ? <SlotCursor pane={pane} placement="body" slotMinutes={slotMinutes} /> : null}
      </div>
    </section>
  );
}

/** The day headers of a pane; the background steps that draw a neighbour's events leave them alone. */
const PaneHeader = memo(function PaneHeader({ pane, colTemplate, headerHeight }: { pane: PaneModel; colTemplate: string; headerHeight: number }) {
  const grid = useGrid();
  const clock = useGridClock();
  const zoneName = zoneShortName(grid.timeZone, clock.nowMs, grid.locale);
  const secondName = grid.secondaryTimeZone ? zoneShortName(grid.secondaryTimeZone, clock.nowMs, grid.locale) : null;
  return (
    <div className="grid border-b border-grid-line" style={{ gridTemplateColumns: colTemplate, height: headerHeight }}>
      <div className="flex flex-col items-end justify-end pr-2 pb-1 text-2xs text-fg-subtle">
        <span>{zoneName}</span>
        {secondName ? <span>{secondName}</span> : null}
      </div>
      {pane.columns.map((col) => {
        const isToday = col.date === clock.today;
        const length = pane.columnLayouts[col.index]?.dayLengthMinutes ?? 1440;
        const badge = clocksBadge(length);
        return (
          <div
            key={col.key}
            data-date={col.date}
            data-column-header
            className="flex flex-col items-center justify-center gap-0.5 border-l border-grid-line"
          >
            <span className="sr-only">{columnLabel(col, grid.locale)}</span>
            {col.lane ? (
              <LaneHeader lane={col.lane} date={col.date} newDay={pane.columns[col.index - 1]?.date !== col.date}
                manyDates={pane.range.days > 1} isToday={isToday} locale={grid.locale} />
            ) : null}
            <span hidden={col.lane !== undefined} aria-hidden className={classNames("text-2xs font-medium tracking-wide uppercase", isToday ? "text-accent" : "text-fg-muted")}>
              {shortWeekday(col.date, grid.locale).toUpperCase()}
            </span>
            <span hidden={col.lane !== undefined} className="flex items-center gap-1">
              <span
                aria-hidden
                className={classNames(
                  "grid h-6 min-w-6 place-items-center rounded-full px-1 text-sm font-semibold tabular",
                  isToday ? "bg-accent text-on-accent" : "text-fg",
                )}
              >
                {dayNumber(col.date)}
              </span>
              {badge ? (
                <span className="inline-flex items-center gap-0.5 rounded-pill-sm bg-warn-bg px-1 text-2xs font-medium text-warn" data-testid="clocks-badge">
                  <AlertTriangle size={10} aria-hidden />
                  {badge}
                </span>
              ) : null}
            </span>
          </div>
        );
      })}
    </div>
  );
});

/** One all-day chip; like the blocks, it draws again only when its placement or its item changed. */
const Chip = memo(function Chip({ chip, item, columns: n }: { chip: AllDayChip; item: GridEvent; columns: number }) {
  return (
    <EventItem
      item={item}
      placement="chip"
      eventKey={chip.key}
      column={chip.startColumn}
      wideChip={chip.spanColumns >= 2}
      resizeHandles
      continuesBefore={chip.continuesBefore}
      continuesAfter={chip.continuesAfter}
      style={{
        top: 3 + chip.row * ROW,
        left: `calc(${(chip.startColumn / n) * 100}% + 2px)`,
        width: `calc(${(chip.spanColumns / n) * 100}% - 4px)`,
        height: 24,
      }}
    />
  );
});

interface AllDayRowProps {
  pane: PaneModel; items: ReadonlyMap<string, GridEvent>; drawEvents: boolean; height: number; rowCount: number; expanded: boolean;
  onToggle: () => void; onExpand: () => void; colTemplate: string; interactive: boolean; slotMinutes: number;
}

const AllDayRow = memo(AllDayRowBody, (a: AllDayRowProps, b: AllDayRowProps) =>
  a.pane === b.pane && a.drawEvents === b.drawEvents && a.height === b.height && a.rowCount === b.rowCount && a.expanded === b.expanded &&
  a.onToggle === b.onToggle && a.onExpand === b.onExpand && a.colTemplate === b.colTemplate && a.interactive === b.interactive &&
  a.slotMinutes === b.slotMinutes && sameItems(a.pane.allDay.chips, a.items, b.items));

function AllDayRowBody({
  pane, items, drawEvents, height, rowCount, expanded, onToggle, onExpand, colTemplate, interactive, slotMinutes,
}: AllDayRowProps) {
  const grid = useGrid();
  const n = pane.columns.length;
  const { shown, collapsed } = allDayRowsShown(rowCount, expanded);
  const hidden = collapsed ? hiddenAllDayCounts(pane.allDay.chips, n, shown) : [];
  return (
    <div role="group" aria-label="All-day events" className="grid border-b border-grid-line-strong" style={{ gridTemplateColumns: colTemplate, height }} data-testid="all-day-row">
      <div className="flex flex-col items-end gap-1 pt-1 pr-2 text-2xs text-fg-subtle">
        <span>all-day</span>
        {rowCount > 4 ? (
          <AriaButton
            aria-label={expanded ? "Collapse all-day events" : "Show all all-day events"}
            onPress={onToggle}
            excludeFromTabOrder={!interactive}
            className="grid h-5 w-5 place-items-center rounded-pill-sm text-fg-muted outline-none data-focus-visible:outline-2 data-focus-visible:outline-ring data-hovered:bg-surface-hover"
          >
            {expanded ? <ChevronsDownUp size={12} aria-hidden /> : <ChevronsUpDown size={12} aria-hidden />}
          </AriaButton>
        ) : null}
      </div>
      <div className="relative border-l border-grid-line" style={{ gridColumn: `2 / span ${n}` }}>
        {pane.columns.map((c) => (
          <div
            key={c.key}
            aria-hidden
            className={classNames("absolute inset-y-0 border-l border-grid-line first:border-l-0", isWeekend(c.date) && "bg-surface-sunken/40")}
            style={{ left: `${(c.index / n) * 100}%`, width: `${100 / n}%` }}
          />
        ))}
        {drawEvents
          ? pane.allDay.chips
              .filter((chip) => chip.row < shown)
              .map((chip) => <Chip key={chip.key} chip={chip} item={items.get(chip.event.id) ?? chip.event} columns={n} />)
          : null}
        {collapsed
          ? hidden.map((count, c) =>
              count > 0 ? (
                <AriaButton
                  key={`more-${c}`}
                  onPress={onExpand}
                  excludeFromTabOrder={!interactive}
                  aria-label={`${count} more all-day ${plural(count, "event", "events")}, ${longDay(pane.columns[c]?.date ?? "", grid.locale)}`}
                  className="absolute h-[22px] truncate rounded-pill-sm px-1.5 text-left text-xs font-medium text-fg-muted outline-none data-focus-visible:outline-2 data-focus-visible:outline-ring data-hovered:bg-surface-hover"
                  style={{ top: 3 + shown * ROW + 4, left: `calc(${(c / n) * 100}% + 2px)`, width: `calc(${100 / n}% - 4px)` }}
                  data-testid="all-day-more"
                >
                  +{count} more
                </AriaButton>
              ) : null,
            )
          : null}
        {interactive ? <DragGhostElement zone="chip" /> : null}
        {interactive ? <SlotCursor pane={pane} placement="allday" slotMinutes={slotMinutes} /> : null}
      </div>
    </div>
  );
}

/** The hour labels stay as they are while the pane's axis and dates do (the two panes that stay on a press). */
const Gutter = memo(GutterBody, (a: { axis: TimeAxis; dates: string[] }, b: { axis: TimeAxis; dates: string[] }) =>
  a.axis === b.axis && a.dates.length === b.dates.length && a.dates.every((d, i) => d === b.dates[i]));

function GutterBody({ axis, dates }: { axis: TimeAxis; dates: string[] }) {
  const grid = useGrid();
  const clock = useGridClock();
  const refDate = dates.includes(clock.today) ? clock.today : (dates[0] as string);
  const zoneName = zoneShortName(grid.timeZone, clock.nowMs, grid.locale);
  const nowAxis = nowAxisMinute(axis, clock, grid.timeZone, dates);
  let previousOffset: string | null = null;
  const labels = axis.slots.map((slot, i) => {
    const date = pickDateFor(axis, dates, refDate, slot.start);
    const instant = slotInstant(axis, date, slot.start, grid.timeZone);
    const offsetName = zoneShortName(grid.timeZone, instant, grid.locale);
    const changed = previousOffset !== null && previousOffset !== offsetName;
    previousOffset = offsetName;
    if (!(slot.start > axis.start && slot.start < axis.end)) return null;
    // Beside the now line's own label the hour label would collide; on paper the now line is gone.
    const nearNow = nowAxis !== null && Math.abs(nowAxis - slot.start) <= 14;
    const next = axis.slots[i + 1];
    const showZone = slot.repeated || Boolean(next?.repeated) || changed;
    return (
      <div
        key={`${slot.hour}${slot.repeated ? "r" : ""}`}
        className={classNames(
          "absolute right-2 -translate-y-1/2 text-right text-2xs leading-none tabular",
          slot.repeated ? "text-warn" : "text-fg-subtle",
          nearNow && "hidden print:block",
        )}
        style={{ top: axisLen(slot.start - axis.start) }}
        data-hour={slot.hour}
        data-repeated={slot.repeated || undefined}
      >
        {hourLabel(slot.hour, grid.locale)}
        {showZone ? <span className="ml-1">{offsetName}</span> : null}
        {grid.secondaryTimeZone ? <span className="block text-fg-subtle">{secondaryLabel(instant, grid.secondaryTimeZone, grid.locale)}</span> : null}
      </div>
    );
  });
  return (
    <div className="relative select-none" data-testid="gutter">
      <span className="sr-only">Time, {zoneName}</span>
      {labels}
      {nowAxis !== null ? (
        <div
          className="absolute right-1 z-(--z-now-line) -translate-y-1/2 rounded-pill-sm bg-danger-solid px-1 text-2xs font-semibold text-on-danger-solid tabular"
          style={{ top: axisLen(nowAxis - axis.start) }}
          data-testid="now-label"
        >
          {nowTime(clock.nowMs, grid.timeZone, grid.locale)}
        </div>
      ) : null}
    </div>
  );
}

function pickDateFor(axis: TimeAxis, dates: string[], preferred: string, axisMinute: number): string {
  const inGap = (date: string) => (axis.days.get(date)?.gaps ?? []).some((g) => axisMinute >= g.start && axisMinute < g.end);
  if (!inGap(preferred)) return preferred;
  return dates.find((d) => !inGap(d)) ?? preferred;
}

function slotInstant(axis: TimeAxis, date: string, axisMinute: number, zone: string): number {
  const mapping = axis.days.get(date);
  const bounds = dayBounds(date, zone);
  let elapsed = axisMinute;
  if (mapping) {
    for (const s of mapping.segments) {
      if (axisMinute >= s.axisStart && axisMinute < s.axisStart + (s.elapsedEnd - s.elapsedStart)) {
        elapsed = s.elapsedStart + (axisMinute - s.axisStart);
        break;
      }
    }
  }
  return bounds.startEpochMs + elapsed * 60_000;
}

function nowAxisMinute(axis: TimeAxis, clock: { nowMs: number; today: string }, zone: string, dates: string[]): number | null {
  if (!dates.includes(clock.today)) return null;
  const bounds = dayBounds(clock.today, zone);
  return toAxisMinute(axis, clock.today, (clock.nowMs - bounds.startEpochMs) / 60_000);
}

/** Whether two maps of items hold the same item for each of these placed events. */
function sameItems(placed: readonly { event: GridEvent }[], a: ReadonlyMap<string, GridEvent>, b: ReadonlyMap<string, GridEvent>): boolean {
  if (a === b) return true;
  for (const p of placed) if (a.get(p.event.id) !== b.get(p.event.id)) return false;
  return true;
}

const gapTitles = {
  skipped: "This hour does not exist today (daylight saving time starts)",
  absent: "Repeated hour on another day (daylight saving time ends)",
} as const;

/**
 * One timed event of a column. Its inputs are the cached layout's objects, so a pane whose events
 * did not change renders none of its blocks again (paging, refetches with the same data).
 */
const Block = memo(function Block({ placement: p, item, axis, date, windowStart, column }: {
  placement: DayLayout<GridEvent>["events"][number]; item: GridEvent; axis: TimeAxis; date: string; windowStart: number; column: number;
}) {
  const grid = useGrid();
  const startAxis = toAxisMinute(axis, date, windowStart + p.topMinutes);
  const endAxis = toAxisMinute(axis, date, windowStart + p.topMinutes + p.heightMinutes);
  const minutes = p.endMinute - p.startMinute;
  const layer = 1 + Math.round(p.cascadeOffset * 20);
  return (
    <EventItem
      item={item}
      placement="block"
      eventKey={p.key}
      column={column}
      timeLabel={compactRange(Date.parse(p.event.start), Date.parse(p.event.end), grid.timeZone, grid.locale)}
      durationMinutes={minutes < 45 ? Math.min(44, minutes) : Math.max(45, minutes)}
      resizeHandles
      continuesBefore={p.continuesBefore || p.clippedTop}
      continuesAfter={p.continuesAfter || p.clippedBottom}
      // The common stacking level as a class: one inline property fewer for most blocks.
      className={layer === 1 ? "z-[1]" : undefined}
      style={{
        top: axisLen(startAxis - axis.start, 1),
        height: axisLen(Math.max(0, endAxis - startAxis), -2),
        left: `calc(${p.leftFraction * 100}% + 2px)`,
        width: `calc(${p.widthFraction * 100}% - 5px)`,
        ...(layer === 1 ? {} : { zIndex: layer }),
      }}
    />
  );
});

interface ColumnProps {
  pane: PaneModel; index: number; items: ReadonlyMap<string, GridEvent>;
  /** How many of the column's events are drawn (Infinity: all). */
  drawn: number;
  interactive: boolean;
}

/**
 * A column draws again when its pane, its state or one of its own events' items changed: the map of
 * items is new on every press, and the two panes that stay would otherwise walk all their blocks.
 */
const Column = memo(ColumnBody, (a: ColumnProps, b: ColumnProps) =>
  a.pane === b.pane && a.index === b.index && a.drawn === b.drawn && a.interactive === b.interactive &&
  sameItems(a.pane.columnLayouts[a.index]?.events ?? [], a.items, b.items));

function ColumnBody({ pane, index, items, drawn, interactive }: ColumnProps) {
  const grid = useGrid();
  const clock = useGridClock();
  const col = pane.columns[index];
  const layout = pane.columnLayouts[index];
  if (!col || !layout) throw new Error(`no layout for ${pane.columns[index]?.date ?? index}`);
  const axis = pane.axis;
  const isToday = col.date === clock.today;
  const mapping = axis.days.get(col.date);
  const before = layout.hiddenBeforeWindow;
  const after = layout.hiddenAfterWindow;
  const outside =
    before && after
      ? `, ${before} earlier and ${after} later outside the visible hours`
      : before
        ? `, ${before} earlier outside the visible hours`
        : after
          ? `, ${after} later outside the visible hours`
          : "";
  const nowAxis = isToday ? nowAxisMinute(axis, clock, grid.timeZone, [col.date]) : null;
  const prevDate = pane.columns[index - 1]?.date;
  return (
    <div
      role="group"
      aria-label={`${columnLabel(col, grid.locale)}${outside}`}
      data-date={col.date}
      data-column={index}
      className={classNames(
        "relative border-l",
        prevDate !== undefined && prevDate === col.date ? "border-grid-line" : "border-grid-line-strong/60",
        isToday ? "bg-accent-subtle/25" : isWeekend(col.date) ? "bg-surface-sunken/40" : "",
      )}
      style={
        axis.identity
          ? {
              backgroundImage: "repeating-linear-gradient(to bottom, var(--color-grid-line) 0 1px, transparent 1px var(--hour-height))",
              backgroundPositionY: axisLen(-(axis.start % 60)),
            }
          : undefined
      }
    >
      {!axis.identity
        ? axis.slots
            .filter((s) => s.start >= axis.start && s.start < axis.end)
            .map((s) => (
              <div key={`l${s.hour}${s.repeated ? "r" : ""}`} aria-hidden className="absolute inset-x-0 h-px bg-grid-line" style={{ top: axisLen(s.start - axis.start) }} />
            ))
        : null}
      {(mapping?.gaps ?? []).map((gap) => {
        const top = Math.max(gap.start, axis.start);
        const bottom = Math.min(gap.end, axis.end);
        if (bottom <= top) return null;
        const title = gap.kind === "skipped" && gap.end - gap.start >= 30 ? "Clocks go forward" : gapTitles[gap.kind];
        return (
          <div
            key={`gap${gap.start}`}
            title={gapTitles[gap.kind]}
            data-gap={gap.kind}
            className="hatch absolute inset-x-0 flex items-center justify-center overflow-hidden bg-surface-sunken text-2xs text-fg-muted"
            style={{ top: axisLen(top - axis.start), height: axisLen(bottom - top) }}
          >
            {gap.kind === "skipped" && gap.end - gap.start >= 30 ? <span>{title}</span> : null}
          </div>
        );
      })}
      {before > 0 ? <span className="absolute top-0.5 right-1 z-(--z-sticky) rounded-pill-sm bg-surface-2 px-1 text-2xs text-fg-muted">↑ {before}</span> : null}
      {after > 0 ? <span className="absolute right-1 bottom-0.5 z-(--z-sticky) rounded-pill-sm bg-surface-2 px-1 text-2xs text-fg-muted">↓ {after}</span> : null}
      {drawn > 0
        ? (drawn < layout.events.length ? layout.events.slice(0, drawn) : layout.events).map((p) => (
            <Block key={p.key} placement={p} item={items.get(p.event.id) ?? p.event} axis={axis} date={col.date} windowStart={layout.window.startMinute} column={index} />
          ))
        : null}
      {nowAxis !== null ? (
        <div
          aria-hidden
          data-testid="now-line"
          className="pointer-events-none absolute inset-x-0 z-(--z-now-line) h-0.5 bg-now-line"
          style={{ top: axisLen(nowAxis - axis.start) }}
        />
      ) : null}
      {interactive && index === 0 ? <DragGhostElement zone="block" /> : null}
    </div>
  );
}


import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Button as AriaButton, Dialog, DialogTrigger, Heading } from "react-aria-components";
import { Popover } from "../../design/ui/Popover";
import { classNames } from "../../design/ui/classes";
import { layoutMonth } from "../layout/month";
import { datesOf } from "../layout/ranges";
import type { DateRange } from "../time/range";
import { anchorMonth } from "../time/views";
import { useStoreValue } from "../interaction/store";
import "../interaction/interaction.css";
import { useMonthGridInteraction } from "../interaction/useMonthGridInteraction";
import { useGrid, useGridClock } from "./context";
import { eventsByDay } from "./dayEvents";
import { EventItem } from "./EventItem";
import type { GridEvent } from "./gridEvent";
import { compactTime, dayNumber, longDay, monthTitle, plural, shortWeekday } from "./texts";

export interface MonthGridProps {
  range: DateRange;
  events: readonly GridEvent[];
  maxChipsPerDay?: number;
  label?: string;
  onRangeChange?: (range: DateRange) => void;
}

const STRIP = 26;
const ROW = 26;
const noEvents: readonly GridEvent[] = [];

/** Chip rows that fit a week of height h: at least 2 (one chip and the "+{count} more" line). */
export function monthRowsFor(weekHeight: number): number {
  return Math.max(2, Math.floor((weekHeight - STRIP - 2) / ROW));
}

export function MonthGrid({ range, events, maxChipsPerDay, label, onRangeChange }: MonthGridProps) {
  const grid = useGrid();
  const clock = useGridClock();
  const body = useRef<HTMLDivElement>(null);
  const root = useRef<HTMLDivElement>(null);
  const [measuredRows, setMeasuredRows] = useState<number | null>(null);
  const [measured, setMeasured] = useState(false);
  const weeks = range.days / 7;
  // Measured before the first paint, so the first layout already has the right row count.
  // Until then the cells are drawn without chips: laying out and drawing thousands of chips
  // for a row count that is about to change would double the first render.
  useLayoutEffect(() => {
    const el = body.current;
    if (el && el.clientHeight > 0) setMeasuredRows(monthRowsFor(el.clientHeight / weeks));
    setMeasured(true);
  }, [weeks]);
  useEffect(() => {
    const el = body.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver((entries) => {
      const h = entries[0]?.contentRect.height ?? el.clientHeight;
      if (h > 0) setMeasuredRows(monthRowsFor(h / weeks));
    });
    ro.observe(el);
    return () => ro.disconnect();
  }, [weeks]);
  const limit = maxChipsPerDay ?? measuredRows ?? 4;
  const ready = maxChipsPerDay !== undefined || measured;
  const shown = ready ? events : noEvents;
  const layout = useMemo(() => layoutMonth(shown, range, { timeZone: grid.timeZone, maxChipsPerDay: limit }), [shown, range, grid.timeZone, limit]);
  const dates = useMemo(() => datesOf(range), [range]);
  const byDay = useMemo(() => eventsByDay(shown, dates, grid.timeZone), [shown, dates, grid.timeZone]);
  const month = anchorMonth(range);
  const title = label ?? monthTitle(`${month}-01`, grid.locale);
  const items = useMemo(() => new Map(events.map((e) => [e.id, e])), [events]);
  useMonthGridInteraction({ root, grid, today: clock.today, range, items, onRangeChange });

  return (
    <div ref={root} role="group" aria-label={title} data-testid="month-grid" data-cal-grid="month" className="month-grid flex h-full min-h-0 w-full flex-col bg-surface-0">
      <div aria-hidden className="grid shrink-0 grid-cols-7 border-b border-grid-line">
        {dates.slice(0, 7).map((d) => (
          <div key={d} className="py-1.5 text-center text-2xs font-medium tracking-wide text-fg-muted">
            {shortWeekday(d, grid.locale).toUpperCase()}
          </div>
        ))}
      </div>
      <div ref={body} className="grid min-h-0 flex-1" style={{ gridTemplateRows: `repeat(${weeks}, minmax(0, 1fr))` }}>
        {layout.weeks.map((week) => (
          <div key={week.weekIndex} className="month-week relative grid grid-cols-7 border-b border-grid-line last:border-b-0 [break-inside:avoid]">
            {week.days.map((day) => {
              const inMonth = day.date.slice(0, 7) === month;
              const isToday = day.date === clock.today;
              const count = byDay.get(day.date)?.length ?? 0;
              const weekend = isWeekendDate(day.date);
              return (
                <DayCell
                  key={day.date}
                  date={day.date}
                  label={`${longDay(day.date, grid.locale)}, ${count === 0 ? "no events" : `${count} ${plural(count, "event", "events")}`}`}
                  className={classNames(
                    "relative min-w-0 overflow-hidden border-l border-grid-line outline-none first:border-l-0 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring",
                    !inMonth ? "bg-surface-sunken" : weekend ? "bg-surface-sunken/40" : "",
                  )}
                >
                  <div className="flex h-[26px] items-center px-1.5">
                    <span
                      aria-hidden
                      className={classNames(
                        "grid h-5 min-w-5 place-items-center rounded-full px-1 text-xs font-medium tabular",
                        isToday ? "bg-accent text-on-accent" : inMonth ? "text-fg" : "text-fg-subtle",
                      )}
                    >
                      {dayNumber(day.date)}
                    </span>
                  </div>
                  {day.moreCount > 0 ? (
                    <MoreButton date={day.date} count={day.moreCount} events={byDay.get(day.date) ?? []} top={STRIP + (limit - 1) * ROW} />
                  ) : null}
                </DayCell>
              );
            })}
            {week.chips.map((chip) => {
              const col = chip.startDayIndex - week.startDayIndex;
              return (
                <EventItem
                  key={chip.key}
                  item={chip.event}
                  placement="chip"
                  eventKey={chip.key}
                  column={col}
                  wideChip={chip.spanDays >= 2}
                  {...(chip.timed ? { timeLabel: compactTime(Date.parse(chip.event.start), grid.timeZone, grid.locale) } : {})}
                  style={{
                    top: STRIP + chip.row * ROW,
                    left: `calc(${(col / 7) * 100}% + 2px)`,
                    width: `calc(${(chip.spanDays / 7) * 100}% - 4px)`,
                    height: 24,
                  }}
                />
              );
            })}
          </div>
        ))}
      </div>
    </div>
  );
}

/** A day of the month; the focused one is the grid's tab stop unless a chip is. */
function DayCell({ date, label, className, children }: { date: string; label: string; className: string; children: ReactNode }) {
  const { interaction, hintId } = useGrid();
  const focused = useStoreValue(interaction.monthFocus, (f) => f === date);
  const chipHasTab = useStoreValue(interaction.tabStop, (t) => t !== null);
  return (
    <div role="group" data-date={date} data-month-cell tabIndex={focused && !chipHasTab ? 0 : -1} aria-label={label} aria-describedby={hintId} className={className}>
      {children}
    </div>
  );
}

function isWeekendDate(date: string): boolean {
  const d = new Date(`${date}T12:00:00Z`).getUTCDay();
  return d === 0 || d === 6;
}

function MoreButton({ date, count, events, top }: { date: string; count: number; events: GridEvent[]; top: number }) {
  const grid = useGrid();
  return (
    <DialogTrigger>
      <AriaButton
        excludeFromTabOrder
        aria-label={`${count} more ${plural(count, "event", "events")}, ${longDay(date, grid.locale)}`}
        className="absolute inset-x-0.5 z-[2] h-[22px] truncate rounded-pill-sm px-1.5 text-left text-xs font-medium text-fg-muted outline-none data-focus-visible:outline-2 data-focus-visible:outline-ring data-hovered:bg-surface-hover"
        style={{ top }}
        data-testid="month-more"
      >
        +{count} more
      </AriaButton>
      <Popover placement="bottom start" className="w-[18rem]">
        <Dialog aria-label={longDay(date, grid.locale)} className="max-h-[inherit] overflow-auto p-2 outline-none">
          <Heading slot="title" className="mb-1.5 px-1 text-sm font-semibold">
            {longDay(date, grid.locale)}
          </Heading>
          <ul className="flex flex-col gap-0.5">
            {events.map((e) => (
              <li key={e.id} className="relative h-6">
                <EventItem
                  item={e}
                  placement="chip"
                  eventKey={`${e.id}@${date}-more`}
                  wideChip
                  tabbable
                  className="inset-0"
                  {...(!e.allDay ? { timeLabel: compactTime(Date.parse(e.start), grid.timeZone, grid.locale) } : {})}
                />
              </li>
            ))}
          </ul>
        </Dialog>
      </Popover>
    </DialogTrigger>
  );
}


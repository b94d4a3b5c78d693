import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { IconButton } from "../../design/ui/Button";
import { classNames, plainFocusRing } from "../../design/ui/classes";
import type { DateRange } from "../time/range";
import { datesOfRange, focusAfterKey, initialFocusDate, miniMonthDates, shiftYearMonth } from "./miniMonthModel";
import { dayNumber, longDayWithYear, longWeekday, monthTitle, narrowWeekday } from "./texts";

export interface MiniMonthProps {
  /** The shown month, "YYYY-MM". */
  month: string;
  /** The dates whose rows are highlighted; nothing highlighted when absent. */
  selected?: DateRange | null;
  today: string;
  weekStartsOn?: 0 | 1;
  locale?: string;
  /** Dates that get a dot (today never does: its circle already stands out). */
  markedDates?: ReadonlySet<string>;
  onSelectDate?: (date: string) => void;
  onMonthChange?: (month: string) => void;
}

const noMarks: ReadonlySet<string> = new Set();

/** A small month of six weeks with one tab stop, for choosing a date. */
export function MiniMonth({
  month, selected = null, today, weekStartsOn = 1, locale = "en-US", markedDates = noMarks, onSelectDate, onMonthChange,
}: MiniMonthProps) {
  const titleId = useId();
  const root = useRef<HTMLDivElement>(null);
  const dates = useMemo(() => miniMonthDates(month, weekStartsOn), [month, weekStartsOn]);
  const rows = useMemo(() => Array.from({ length: 6 }, (_, r) => dates.slice(r * 7, r * 7 + 7)), [dates]);
  const selectedDates = useMemo(() => datesOfRange(selected), [selected]);
  const [focusedRaw, setFocused] = useState<string | null>(null);
  // A focus left in another month (the month was paged by its buttons or by the owner) starts afresh.
  const focused = focusedRaw !== null && focusedRaw.slice(0, 7) === month ? focusedRaw : initialFocusDate(month, today);
  const moveFocus = useRef(false);

  useEffect(() => {
    if (!moveFocus.current) return;
    moveFocus.current = false;
    root.current?.querySelector<HTMLButtonElement>(`button[data-date="${focused}"]`)?.focus();
  }, [focused]);

  const onKeyDown = (e: KeyboardEvent<HTMLTableElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const next = focusAfterKey(focused, e.key, weekStartsOn);
    if (next === null) return;
    e.preventDefault();
    moveFocus.current = true;
    setFocused(next);
    if (next.slice(0, 7) !== month) onMonthChange?.(next.slice(0, 7));
  };

  const select = (date: string) => {
    setFocused(date);
    onSelectDate?.(date);
  };

  return (
    <div ref={root} className="mini-month select-none" data-testid="mini-month" data-month={month}>
      <div className="flex items-center justify-between pb-1 pl-2">
        <h2 id={titleId} aria-live="polite" className="text-sm font-semibold text-fg">
          {monthTitle(`${month}-01`, locale)}
        </h2>
        <div className="flex items-center">
          <IconButton size="sm" icon={ChevronLeft} aria-label="Previous month" onPress={() => onMonthChange?.(shiftYearMonth(month, -1))} />
          <IconButton size="sm" icon={ChevronRight} aria-label="Next month" onPress={() => onMonthChange?.(shiftYearMonth(month, 1))} />
        </div>
      </div>
      <table role="grid" aria-labelledby={titleId} className="w-full table-fixed border-separate border-spacing-y-0.5" onKeyDown={onKeyDown}>
        <thead>
          <tr>
            {rows[0]?.map((date) => (
              <th key={date} scope="col" aria-label={longWeekday(date, locale)} className="h-6 text-2xs font-medium text-fg-subtle">
                <span aria-hidden>{narrowWeekday(date, locale)}</span>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => {
            const highlighted = row.some((d) => selectedDates.has(d));
            return (
              <tr key={row[0]} data-highlighted={highlighted || undefined}>
                {row.map((date) => {
                  const inMonth = date.slice(0, 7) === month;
                  const isToday = date === today;
                  const marked = !isToday && markedDates.has(date);
                  const label = `${longDayWithYear(date, locale)}${isToday ? ", today" : ""}${markedDates.has(date) ? ", has events" : ""}`;
                  return (
                    <td
                      key={date}
                      aria-selected={selectedDates.has(date)}
                      className={classNames("p-0 text-center", highlighted && "bg-accent-subtle first:rounded-l-pill last:rounded-r-pill")}
                    >
                      <button
                        type="button"
                        data-date={date}
                        data-today={isToday || undefined}
                        data-outside={inMonth ? undefined : true}
                        data-marked={marked || undefined}
                        tabIndex={date === focused ? 0 : -1}
                        aria-label={label}
                        onClick={() => select(date)}
                        onFocus={() => setFocused(date)}
                        className={classNames(
                          "relative mx-auto grid h-7 w-7 place-items-center rounded-full text-xs tabular cursor-default",
                          plainFocusRing,
                          isToday
                            ? "bg-accent font-semibold text-on-accent"
                            : classNames(
                                "hover:bg-surface-hover",
                                inMonth ? (highlighted ? "text-accent-subtle-fg" : "text-fg") : highlighted ? "text-fg-muted" : "text-fg-subtle",
                              ),
                        )}
                      >
                        {dayNumber(date)}
                        {marked ? (
                          <span aria-hidden className={classNames("absolute bottom-0.5 left-1/2 h-1 w-1 -translate-x-1/2 rounded-full", inMonth ? "bg-accent" : "bg-fg-subtle")} />
                        ) : null}
                      </button>
                    </td>
                  );
                })}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

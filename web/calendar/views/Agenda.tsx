import { useCallback, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { classNames } from "../../design/ui/classes";
import { Badge } from "../../design/ui/Badge";
import { densityMetrics } from "../../design/tokens/density";
import { useMediaQuery } from "../../design/ui/mediaQuery";
import type { DateRange } from "../time/range";
import { rangeTitle } from "../time/views";
import { agendaEventRowHeight, agendaHeaderHeight, agendaRows, type AgendaRow } from "./agendaModel";
import { useGrid, useIsSelected, useGridClock } from "./context";
import type { GridEvent } from "./gridEvent";
import { longDayWithYear, itemDescription } from "./texts";

export interface AgendaProps {
  range: DateRange;
  events: readonly GridEvent[];
  label?: string;
}

export function Agenda({ range, events, label }: AgendaProps) {
  const grid = useGrid();
  const clock = useGridClock();
  const rows = useMemo(() => agendaRows(events, range, grid.timeZone, grid.locale, clock.today), [events, range, grid.timeZone, grid.locale, clock.today]);
  const eventRows = useMemo(() => rows.flatMap((r, i) => (r.kind === "event" ? [i] : [])), [rows]);
  const rowHeight = agendaEventRowHeight(densityMetrics[grid.density].rowHeight);
  const scroller = useRef<HTMLDivElement>(null);
  const [active, setActive] = useState<number>(0);
  const activeRow = eventRows.includes(active) ? active : (eventRows[0] ?? -1);
  // The row holding the focus stays rendered when it scrolls out of view; otherwise the browser
  // would drop the focus with the removed element.
  const keepActive = useRef(activeRow);
  keepActive.current = activeRow;
  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const kept = keepActive.current;
    if (kept < 0 || kept >= range.count || indexes.includes(kept)) return indexes;
    return [...indexes, kept].sort((a, b) => a - b);
  }, []);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (i) => (rows[i]?.kind === "date" ? agendaHeaderHeight : rowHeight),
    overscan: 12,
    getItemKey: (i) => rows[i]?.key ?? i,
    rangeExtractor,
  });

  // A row far away is rendered only once the scroll reaches it, so its focus waits for that.
  const pendingFocus = useRef<number | null>(null);
  useLayoutEffect(() => {
    const index = pendingFocus.current;
    if (index === null) return;
    const row = scroller.current?.querySelector<HTMLElement>(`[data-index="${index}"] [data-agenda-row]`);
    if (!row) return;
    pendingFocus.current = null;
    row.focus();
  });

  const focusRow = useCallback(
    (index: number) => {
      pendingFocus.current = index;
      setActive(index);
      virtualizer.scrollToIndex(index, { align: "auto" });
    },
    [virtualizer],
  );

  const onKeyDown = (e: KeyboardEvent) => {
    if (eventRows.length === 0) return;
    const pos = Math.max(0, eventRows.indexOf(activeRow));
    const to = (p: number) => eventRows[Math.min(eventRows.length - 1, Math.max(0, p))] as number;
    let next: number | null = null;
    if (e.key === "ArrowDown") next = to(pos + 1);
    else if (e.key === "ArrowUp") next = to(pos - 1);
    else if (e.key === "PageDown") next = to(pos + 10);
    else if (e.key === "PageUp") next = to(pos - 10);
    else if (e.key === "Home") next = to(0);
    else if (e.key === "End") next = to(eventRows.length - 1);
    if (next === null) return;
    e.preventDefault();
    focusRow(next);
  };

  const title = label ?? `Agenda, ${rangeTitle(range, grid.locale)}, ${eventRows.length} events`;
  return (
    <div ref={scroller} data-testid="agenda" className="h-full min-h-0 w-full overflow-auto bg-surface-0" onKeyDown={onKeyDown}>
      {rows.length === 0 ? (
        <p className="p-8 text-center text-sm text-fg-muted">No events in this period.</p>
      ) : (
        <div role="list" aria-label={title} className="relative mx-auto w-full max-w-3xl" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((v) => {
            const row = rows[v.index] as AgendaRow;
            return (
              <div
                key={v.key}
                role="listitem"
                data-index={v.index}
                className="absolute inset-x-0"
                style={{ top: v.start, height: v.size }}
              >
                {row.kind === "date" ? (
                  <DateHeader row={row} />
                ) : (
                  <EventRow row={row} tabbable={v.index === activeRow} onFocus={() => setActive(v.index)} />
                )}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

function DateHeader({ row }: { row: Extract<AgendaRow, { kind: "date" }> }) {
  const grid = useGrid();
  return (
    <h3
      className={classNames(
        "flex h-full items-end border-b border-grid-line px-3 pb-1 text-xs font-semibold",
        row.isToday ? "text-accent" : "text-fg-muted",
      )}
      data-date={row.date}
    >
      {longDayWithYear(row.date, grid.locale)}
      {row.isToday ? <span className="ml-1">· Today</span> : null}
      {row.isToday && row.empty ? <span className="ml-1 font-normal text-fg-subtle">· No events</span> : null}
    </h3>
  );
}

function EventRow({ row, tabbable, onFocus }: { row: Extract<AgendaRow, { kind: "event" }>; tabbable: boolean; onFocus: () => void }) {
  const grid = useGrid();
  const wide = useMediaQuery("(min-width: 768px)");
  const item = row.event;
  const caps = grid.capabilities(item);
  const colour = grid.colorFor(item);
  const ring = item.status === "proposed" || item.status === "tentative";
  const struck = item.status === "declined" || item.status === "cancelled";
  const selected = useIsSelected(item.id);
  const descriptionId = `desc-agenda-${row.key}`;
  const action = grid.renderEventAction?.(item, "agenda");
  const open = () => grid.open(item.id);
  return (
    <div className="relative flex h-full items-center">
      <div
        role="button"
        tabIndex={tabbable ? 0 : -1}
        data-agenda-row
        data-event-id={item.id}
        aria-describedby={descriptionId}
        aria-current={selected || undefined}
        onFocus={onFocus}
        onClick={open}
        onKeyDown={(e) => {
          if (e.key === "Enter" || e.key === " ") {
            e.preventDefault();
            open();
          }
        }}
        className={classNames(
          "flex h-full min-w-0 flex-1 cursor-default items-center gap-3 px-3 text-sm outline-none hover:bg-surface-hover",
          "focus-visible:outline-2 focus-visible:outline-offset-[-2px] focus-visible:outline-ring",
          selected && "bg-accent-subtle/40 shadow-[inset_3px_0_0_var(--color-accent)]",
        )}
      >
        <span className="w-28 shrink-0 text-xs text-fg-muted tabular">{row.timeText}</span>
        <span
          aria-hidden
          {...(colour.kind === "person" ? { "data-person-hue": colour.hue } : { "data-cal-hue": colour.hue })}
          className={classNames(
            "h-2.5 w-2.5 shrink-0 rounded-full",
            colour.kind === "person"
              ? ring ? "border-2 border-person-stripe" : "bg-person-stripe"
              : ring ? "border-2 border-event-stripe" : "bg-event-stripe",
          )}
        />
        <span className="min-w-0 flex-1 truncate">
          <span className={classNames("font-medium text-fg", struck && "line-through text-fg-muted")}>{item.visibility === "busy" ? "Busy" : item.title}</span>
          {item.visibility === "full" && item.location ? <span className="text-fg-muted"> · {item.location}</span> : null}
        </span>
        {wide && (item.principalName || item.calendarName) ? (
          <span className="hidden shrink-0 truncate text-xs text-fg-subtle md:inline">
            {[item.principalName, item.calendarName].filter(Boolean).join(" › ")}
          </span>
        ) : null}
        {item.status === "proposed" ? <Badge size="sm" variant="accent">{item.proposedBy ? `Proposed by ${item.proposedBy}` : "Proposed"}</Badge> : null}
        {item.status === "tentative" ? <Badge size="sm" variant="outline">Tentative</Badge> : null}
        {item.readOnly ? <Badge size="sm">Read-only</Badge> : null}
        <span id={descriptionId} hidden>
          {itemDescription(item, caps, grid.timeZone, grid.locale)}
        </span>
      </div>
      {action ? <span className="shrink-0 pr-3">{action}</span> : null}
    </div>
  );
}

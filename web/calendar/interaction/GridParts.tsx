// The slot cursor and the drag ghosts, drawn inside the current pane of the time grid.
import { useLayoutEffect, useRef, type CSSProperties } from "react";
import { classNames } from "../../design/ui/classes";
import { useGrid, useGridClock } from "../views/context";
import type { PaneModel } from "../views/timeGridModel";
import { mayMoveFocus } from "./focus";
import { useStoreValue } from "./store";
import { cursorIn, cursorLabel } from "./useTimeGridInteraction";
import "./interaction.css";

/**
 * An invisible button over one slot (or the all-day cell) of the current pane that shows when focused;
 * it is the pane's tab stop unless an event is.
 */
export function SlotCursor({ pane, placement, slotMinutes }: { pane: PaneModel; placement: "body" | "allday"; slotMinutes: number }) {
  const grid = useGrid();
  const clock = useGridClock();
  const state = grid.interaction;
  const stored = useStoreValue(state.cursor, (c) => c);
  const tabbable = useStoreValue(state.tabStop, (t) => t === null);
  const focusTick = useStoreValue(state.focusCursor, (n) => n);
  const handled = useRef(focusTick);
  const ref = useRef<HTMLButtonElement>(null);
  const cursor = cursorIn(stored, pane, clock.today, slotMinutes);
  const mine = placement === "allday" ? cursor.kind === "allday-slot" : cursor.kind === "slot";
  useLayoutEffect(() => {
    if (handled.current === focusTick) return;
    handled.current = focusTick;
    const el = ref.current;
    if (el && mayMoveFocus(el.closest("[data-cal-grid]"))) el.focus();
  }, [focusTick, mine, cursor]);
  if (!mine) return null;
  const n = pane.columns.length;
  const label = cursorLabel(cursor, pane, slotMinutes, grid.timeZone, grid.locale);
  const style: CSSProperties =
    placement === "allday"
      ? { top: 3, height: 22, left: `calc(${(cursor.column / n) * 100}% + 2px)`, width: `calc(${100 / n}% - 4px)` }
      : {
          top: `calc(var(--hour-height) * ${((cursor.kind === "slot" ? cursor.minute : 0) - pane.axis.start) / 60})`,
          height: `calc(var(--hour-height) * ${slotMinutes / 60})`,
          left: `calc(var(--gutter) + (100% - var(--gutter)) * ${cursor.column / n} + 2px)`,
          width: `calc((100% - var(--gutter)) / ${n} - 5px)`,
        };
  return (
    <button
      ref={ref}
      type="button"
      data-slot-cursor={placement}
      tabIndex={tabbable ? 0 : -1}
      aria-label={label}
      aria-describedby={grid.hintId}
      className="pointer-events-none absolute z-[3] rounded-pill-sm opacity-0 outline-none focus-visible:opacity-100 focus:opacity-100 focus:outline-2 focus:outline-ring focus:bg-accent-subtle/40"
      style={style}
    />
  );
}

/** Where a dragged event would land: one element per zone, hidden until a drag places it. */
export function DragGhostElement({ zone }: { zone: "block" | "chip" }) {
  return (
    <div
      aria-hidden
      hidden
      data-drag-ghost={zone}
      className={classNames(
        "drag-ghost pointer-events-none absolute top-0 left-0 z-[40] flex min-w-0 flex-col overflow-hidden rounded-pill-sm border-l-[3px] px-1.5 text-xs shadow-md will-change-transform",
        "border-(--event-stripe) bg-(--event-fill) text-(--event-text) data-[variant=create]:border-accent data-[variant=create]:bg-accent-subtle data-[variant=create]:text-accent",
        zone === "chip" ? "top-[3px] h-6 flex-row items-center gap-1.5" : "py-0.5",
      )}
    >
      <span data-ghost-title className="truncate font-semibold" />
      <span data-ghost-time className="truncate tabular opacity-80" />
    </div>
  );
}

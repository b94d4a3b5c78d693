// Pointer and keyboard editing of the time grid: one pointer-down handler on the current pane, one
// key-down and focus handler on the grid. Handlers read the newest model through a ref, so a redraw
// during a drag (polling, a refetch) does not disturb it, and a drag itself never redraws the grid.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { addDays, daysBetween } from "../layout/dates";
import { dayBounds } from "../layout/days";
import { moveBy, resizeBy } from "../layout/edit";
import type { DateRange } from "../time/range";
import { stepRange } from "../time/views";
import { fromAxisMinute, toAxisMinute } from "../views/axis";
import type { GridContextValue } from "../views/context";
import { announcedTitle } from "../views/gridEdits";
import type { GridEvent } from "../views/gridEvent";
import type { PaneModel } from "../views/timeGridModel";
import { clockTime, compactRange, localDate, longDay, shortDay } from "../views/texts";
import { elapsedMinuteAt, handleAt, measureTimeGrid, positivePx, readPointer, type TimeGridGeometry } from "./geometry";
import { startPointerGesture, startsGesture, type Point } from "./gesture";
import { DragGhost } from "./ghost";
import {
  ClickSuppressor, hasLanded, installGridHandlers, mayMoveFocus, PENDING_FOCUS_MS, pillOf, quoted, segmentKeys, segmentsOf, type MovingFocus,
} from "./focus";
import { initialCursor, inAllDay, nextStop, paneStops, resolveColumn, type NavKey, type Stop } from "./keyboard";
import {
  allDaySpan, clickCreateTarget, createDragTarget, localDays, moveStart, moveTarget, oneDay, resizeAllDayTarget, resizeTimedTarget,
  sameTimes, timedFrom, type Edge, type Times,
} from "./targets";

const MINUTE_MS = 60_000;

function pressedHandle(itemEl: HTMLElement, p: Point): Edge | undefined {
  const placement = itemEl.getAttribute("data-placement") === "chip" ? "chip" : "block";
  const size = positivePx(getComputedStyle(itemEl).getPropertyValue("--resize-handle")) ?? 6;
  return handleAt(itemEl.getAttribute("data-resize"), itemEl.getBoundingClientRect(), p, placement, size);
}
const navKeys = new Set<string>(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"]);
const arrows = new Set<string>(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"]);

export const allDayHintText = "All-day events move by whole days: use Alt with Left or Right";

export interface TimeGridInteraction {
  scroller: RefObject<HTMLDivElement | null>;
  grid: GridContextValue;
  today: string;
  view: "day" | "3day" | "week";
  range: DateRange;
  weekStartsOn: 0 | 1;
  pane: PaneModel;
  items: ReadonlyMap<string, GridEvent>;
  shownRows: number;
  slotMinutes: number;
  onRangeChange: ((range: DateRange) => void) | undefined;
}

/** The slot cursor of a pane: where the keyboard left it, else 09:00 of today. */
export function cursorIn(stored: Stop | null, pane: PaneModel, today: string, slotMinutes: number): Stop {
  const n = pane.columns.length;
  if (!stored || stored.kind === "event") return initialCursor(pane.columns.map((c) => c.date), today, pane.axis, slotMinutes);
  return resolveColumn(stored, n);
}

/** "Wednesday, March 4, 9:00 AM to 9:30 AM", or the day and ", all day". */
export function cursorLabel(stop: Stop, pane: PaneModel, slotMinutes: number, zone: string, locale: string): string {
  const date = pane.columns[stop.column]?.date ?? pane.range.start;
  if (stop.kind !== "slot") return `${longDay(date, locale)}, all day`;
  const start = dayBounds(date, zone).startEpochMs;
  const from = start + fromAxisMinute(pane.axis, date, stop.minute) * MINUTE_MS;
  const to = start + fromAxisMinute(pane.axis, date, stop.minute + slotMinutes) * MINUTE_MS;
  return `${longDay(date, locale)}, ${clockTime(from, zone, locale)} to ${clockTime(to, zone, locale)}`;
}

type Session =
  | { kind: "move"; id: string; item: GridEvent; start: ReturnType<typeof moveStart> }
  | { kind: "resize"; id: string; item: GridEvent; edge: Edge; chip: boolean; pressedDate: string; pressedColumn: number }
  | { kind: "create"; zone: "allday" | "body"; column: number; date: string; anchor: number };

interface Target {
  times: Times;
  column: number;
  zone: "allday" | "body";
}

function timesOf(item: GridEvent): Times {
  return { start: item.start, end: item.end, allDay: item.allDay };
}

export function useTimeGridInteraction(args: TimeGridInteraction): void {
  const latest = useRef(args);
  latest.current = args;
  const pending = useRef<{ kind: "moving"; focus: MovingFocus; fallback: Stop } | { kind: "cursor"; stop: Stop; rangeStart: string } | null>(null);
  const pendingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const resolveRef = useRef<() => void>(() => {});

  const currentPane = (): HTMLElement | null => latest.current.scroller.current?.querySelector<HTMLElement>('[data-pane="current"]') ?? null;

  resolveRef.current = () => {
    const p = pending.current;
    const a = latest.current;
    const pane = currentPane();
    if (!p || !pane) return;
    const state = a.grid.interaction;
    if (p.kind === "cursor") {
      if (a.range.start !== p.rangeStart) return;
      pending.current = null;
      if (!mayMoveFocus(a.scroller.current)) return;
      state.tabStop.set(null);
      state.cursor.set(resolveColumn(p.stop, a.pane.columns.length));
      state.focusCursor.set(state.focusCursor.get() + 1);
      return;
    }
    const item = a.items.get(p.focus.id);
    const times = item ? `${item.start}|${item.end}|${item.allDay}` : "";
    if (!hasLanded(p.focus, segmentKeys(pane, p.focus.id), times) && Date.now() < p.focus.deadline) return;
    pending.current = null;
    if (pendingTimer.current) clearTimeout(pendingTimer.current);
    if (!mayMoveFocus(a.scroller.current)) return;
    const segments = segmentsOf(pane, p.focus.id);
    const dateOf = (el: HTMLElement) => a.pane.columns[Number(el.getAttribute("data-column"))]?.date;
    const target = segments.find((el) => dateOf(el) === p.focus.targetDate) ?? segments[0];
    const key = target?.getAttribute("data-event-key");
    const pill = key ? pillOf(pane, key) : null;
    if (pill && key) {
      state.tabStop.set({ id: p.focus.id, key });
      pill.focus();
      return;
    }
    state.tabStop.set(null);
    state.cursor.set(p.fallback);
    state.focusCursor.set(state.focusCursor.get() + 1);
  };

  // After every render: a pending focus may have landed, and the tab stop must still exist.
  useLayoutEffect(() => {
    resolveRef.current();
    const pane = currentPane();
    const tab = latest.current.grid.interaction.tabStop;
    const t = tab.get();
    if (!pane || !t) return;
    if (pane.querySelector(`[data-event-key=${quoted(t.key)}]`)) return;
    const other = segmentsOf(pane, t.id)[0]?.getAttribute("data-event-key");
    tab.set(other ? { id: t.id, key: other } : null);
  });

  useEffect(() => {
    const scroller = args.scroller.current;
    if (!scroller) return;
    const suppressor = new ClickSuppressor();
    let cancelGesture: (() => void) | null = null;

    const stopsNow = () => {
      const a = latest.current;
      return paneStops(a.pane, a.shownRows, a.slotMinutes);
    };

    const focusStop = (stop: Stop) => {
      const pane = currentPane();
      const state = latest.current.grid.interaction;
      if (!pane) return;
      if (stop.kind === "event") {
        const pill = pillOf(pane, stop.key);
        if (!pill) return;
        state.tabStop.set({ id: stop.id, key: stop.key });
        pill.focus();
        return;
      }
      state.tabStop.set(null);
      state.cursor.set(stop);
      state.focusCursor.set(state.focusCursor.get() + 1);
    };

    const stopOf = (target: Element): Stop | null => {
      const a = latest.current;
      if (target.closest("[data-slot-cursor]")) return cursorIn(a.grid.interaction.cursor.get(), a.pane, a.today, a.slotMinutes);
      const el = target.closest<HTMLElement>("[data-event-key]");
      if (!el || target.closest("[data-grid-ignore]")) return null;
      const key = el.getAttribute("data-event-key") ?? "";
      for (const column of stopsNow()) {
        const found = column.find((s) => s.kind === "event" && s.key === key);
        if (found) return found;
      }
      const id = el.getAttribute("data-event-id") ?? "";
      const column = Number(el.getAttribute("data-column") ?? 0);
      const zone = el.closest('[data-testid="all-day-row"]') ? "allday" : "body";
      return { kind: "event", column, id, key, zone, minute: a.pane.axis.start };
    };

    /** Where a keyboard create puts its event: a day at an all-day stop, else the default length from the stop's minute. */
    const createAt = (stop: Stop) => {
      const a = latest.current;
      const col = a.pane.columns[stop.column];
      if (!col || !a.grid.canCreate) return;
      if (inAllDay(stop)) {
        a.grid.create(oneDay(col.date), col.lane?.id);
        return;
      }
      const minute = stop.kind === "allday-slot" ? 0 : fromAxisMinute(a.pane.axis, col.date, stop.minute);
      const window = a.pane.columnLayouts[stop.column]?.window ?? { startMinute: 0, endMinute: 1440 };
      const times = timedFrom(col.date, minute, a.grid.defaultEventMinutes, window, a.grid.timeZone);
      if (times) a.grid.create(times, col.lane?.id);
    };

    const keyboardEdit = (stop: Extract<Stop, { kind: "event" }>, key: string, shift: boolean) => {
      const a = latest.current;
      const item = a.items.get(stop.id);
      if (!item) return;
      const caps = a.grid.capabilities(item);
      const title = announcedTitle(item);
      if (shift ? !caps.resize : !caps.move) {
        a.grid.announce(`${title} can't be ${shift ? "resized" : "moved"}`);
        return;
      }
      const zone = a.grid.timeZone;
      const snap = a.grid.snapMinutes;
      const ev = timesOf(item);
      const vertical = key === "ArrowUp" || key === "ArrowDown";
      const dir = key === "ArrowDown" || key === "ArrowRight" ? 1 : -1;
      let next: Times;
      let targetColumn = stop.column;
      if (item.allDay) {
        if (vertical) {
          a.grid.announce(allDayHintText);
          return;
        }
        next = shift ? resizeBy(ev, "end", { days: dir, minutes: 0 }, zone) : moveBy(ev, { days: dir, minutes: 0 }, zone);
        if (!shift) targetColumn += dir;
      } else if (vertical) {
        next = shift ? resizeBy(ev, "end", { days: 0, minutes: dir * snap }, zone, snap) : moveBy(ev, { days: 0, minutes: dir * snap }, zone);
      } else {
        if (shift) return;
        const here = a.pane.columns[stop.column];
        const neighbour = a.pane.columns[stop.column + dir];
        const days = here && neighbour ? daysBetween(here.date, neighbour.date) : dir;
        next = moveBy(ev, { days, minutes: 0 }, zone);
        targetColumn += dir;
      }
      if (sameTimes(next, ev)) return;
      const pane = currentPane();
      const fallback: Stop = stop.zone === "allday" ? { kind: "allday-slot", column: stop.column } : { kind: "slot", column: stop.column, minute: stop.minute };
      pending.current = {
        kind: "moving",
        fallback,
        focus: {
          id: item.id,
          keysBefore: pane ? segmentKeys(pane, item.id) : "",
          timesBefore: `${item.start}|${item.end}|${item.allDay}`,
          targetDate: a.pane.columns[targetColumn]?.date ?? null,
          deadline: Date.now() + PENDING_FOCUS_MS,
        },
      };
      if (pendingTimer.current) clearTimeout(pendingTimer.current);
      pendingTimer.current = setTimeout(() => resolveRef.current(), PENDING_FOCUS_MS + 10);
      if (shift) a.grid.resize(item.id, next);
      else a.grid.move(item.id, next);
    };

    const onKeyDown = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.metaKey) return;
      const pane = currentPane();
      const target = e.target as Element | null;
      if (!pane || !target || !pane.contains(target)) return;
      const stop = stopOf(target);
      if (!stop) return;
      const a = latest.current;
      if (e.altKey && arrows.has(e.key)) {
        e.preventDefault();
        if (stop.kind === "event") keyboardEdit(stop, e.key, e.shiftKey);
        return;
      }
      if (navKeys.has(e.key) && !e.altKey) {
        e.preventDefault();
        const result = nextStop(stopsNow(), stop, e.key as NavKey, e.ctrlKey, a.pane.axis, a.slotMinutes);
        if (!result) return;
        if ("page" in result) {
          if (!a.onRangeChange) return;
          const next = stepRange(a.view, a.range, result.page, a.weekStartsOn);
          pending.current = { kind: "cursor", stop: result.cursor, rangeStart: next.start };
          a.onRangeChange(next);
          return;
        }
        focusStop(result.stop);
        return;
      }
      if (e.ctrlKey || e.altKey) return;
      if (e.key === "n" || e.key === "N") {
        if (!a.grid.canCreate) return;
        e.preventDefault();
        createAt(stop);
        return;
      }
      if ((e.key === "Enter" || e.key === " ") && stop.kind !== "event") {
        e.preventDefault();
        createAt(stop);
      }
    };

    const onFocusIn = (e: FocusEvent) => {
      const pane = currentPane();
      const target = e.target as Element | null;
      if (!pane || !target || !pane.contains(target)) return;
      const state = latest.current.grid.interaction;
      if (target.closest("[data-slot-cursor]")) {
        state.tabStop.set(null);
        return;
      }
      const el = target.closest<HTMLElement>("[data-event-key]");
      if (el && !target.closest("[data-grid-ignore]")) {
        state.tabStop.set({ id: el.getAttribute("data-event-id") ?? "", key: el.getAttribute("data-event-key") ?? "" });
      }
    };

    const onPointerDown = (e: PointerEvent) => {
      if (cancelGesture || !startsGesture(e)) return;
      const target = e.target as Element | null;
      const pane = currentPane();
      if (!target || !pane || !pane.contains(target)) return;
      if (target.closest("[data-grid-ignore], [data-testid='all-day-more'], [data-slot-cursor-ignore], [data-testid='gutter']")) return;
      const a = latest.current;
      const itemEl = target.closest<HTMLElement>("[data-event-key]");
      const button = target.closest("button");
      if (button && !(itemEl && button.parentElement === itemEl)) return; // toggles and other buttons
      const inAllDayRow = Boolean(target.closest('[data-testid="all-day-row"]'));
      const inBody = Boolean(target.closest(".pane-body > [data-column]"));
      const geometry = measureTimeGrid(pane, scroller, a.grid.hourHeight);
      const press = readPointer(geometry, a.pane.axis.start, { x: e.clientX, y: e.clientY }, scroller.scrollTop);
      const pressedDate = a.pane.columns[press.column]?.date;
      if (!pressedDate) return;
      let session: Session;
      if (itemEl) {
        const id = itemEl.getAttribute("data-event-id") ?? "";
        const item = a.items.get(id);
        if (!item) return;
        const caps = a.grid.capabilities(item);
        // The handles are the wrapper's pseudo-elements: only a press on one has the wrapper as its target.
        const edge = target === itemEl ? pressedHandle(itemEl, { x: e.clientX, y: e.clientY }) : undefined;
        if (edge) {
          if (!caps.resize) return;
          const chip = inAllDayRow;
          session = { kind: "resize", id, item, edge, chip, pressedDate, pressedColumn: press.column };
        } else {
          if (!caps.move) return;
          const column = inAllDayRow ? press.column : Number(itemEl.getAttribute("data-column") ?? press.column);
          const date = a.pane.columns[column]?.date ?? pressedDate;
          const minute = elapsedMinuteAt(a.pane.axis, date, press.axisMinute);
          const instant = inAllDayRow ? null : dayBounds(date, a.grid.timeZone).startEpochMs + minute * MINUTE_MS;
          session = { kind: "move", id, item, start: moveStart(timesOf(item), date, instant) };
        }
      } else {
        if (!a.grid.canCreate || (!inAllDayRow && !inBody)) return;
        const zone = inAllDayRow ? "allday" : "body";
        session = { kind: "create", zone, column: press.column, date: pressedDate, anchor: elapsedMinuteAt(a.pane.axis, pressedDate, press.axisMinute) };
      }
      cancelGesture = runSession(session, e, pane, geometry);
    };

    const runSession = (session: Session, down: PointerEvent, pane: HTMLElement, geometry: TimeGridGeometry) => {
      const blockEl = pane.querySelector<HTMLElement>('[data-drag-ghost="block"]');
      const chipEl = pane.querySelector<HTMLElement>('[data-drag-ghost="chip"]');
      const block = blockEl ? new DragGhost(blockEl) : null;
      const chip = chipEl ? new DragGhost(chipEl) : null;
      let last: Target | null = null;
      let lastKey = "";
      const dimmed: HTMLElement[] = [];

      const targetAt = (point: Point, scrollTop: number): Target | null => {
        const a = latest.current;
        const zone = a.grid.timeZone;
        const snap = a.grid.snapMinutes;
        const p = readPointer(geometry, a.pane.axis.start, point, scrollTop);
        const date = a.pane.columns[p.column]?.date;
        if (!date) return null;
        const minute = elapsedMinuteAt(a.pane.axis, date, p.axisMinute);
        switch (session.kind) {
          case "move":
            return { times: moveTarget(session.start, { date, zone: p.zone, minute }, snap, zone), column: p.column, zone: p.zone };
          case "resize":
            if (session.chip) return { times: resizeAllDayTarget(timesOf(session.item), session.edge, session.pressedDate, date, zone), column: p.column, zone: "allday" };
            return { times: resizeTimedTarget(timesOf(session.item), session.edge, { date, minute }, snap, zone), column: p.column, zone: "body" };
          case "create": {
            if (session.zone === "allday") return { times: allDaySpan(session.date, date), column: p.column, zone: "allday" };
            const own = elapsedMinuteAt(a.pane.axis, session.date, p.axisMinute);
            const window = a.pane.columnLayouts[session.column]?.window ?? { startMinute: 0, endMinute: 1440 };
            return { times: createDragTarget(session.date, session.anchor, own, snap, window, zone), column: session.column, zone: "body" };
          }
        }
      };

      const place = (t: Target) => {
        const a = latest.current;
        const zone = a.grid.timeZone;
        const cols = geometry.columns;
        const first = cols[0];
        if (!first) return;
        const isCreate = session.kind === "create";
        const item = session.kind === "create" ? null : session.item;
        const title = isCreate ? "New event" : announcedTitle(item ?? undefined);
        const hue = item ? a.grid.colorFor(item).hue : null;
        const variant = isCreate ? "create" : "event";
        const dates = a.pane.columns.map((c) => c.date);
        if (t.times.allDay) {
          block?.hide();
          const startDate = t.times.start.slice(0, 10);
          const { days } = localDays(t.times, zone);
          const from = Math.max(0, Math.min(dates.length - 1, daysBetween(dates[0] as string, startDate)));
          const to = Math.max(from, Math.min(dates.length - 1, daysBetween(dates[0] as string, startDate) + days - 1));
          const left = cols[from] ?? first;
          const right = cols[to] ?? left;
          const lastDate = t.times.end.slice(0, 10);
          const text = days <= 1 ? "All day" : `${shortDay(startDate, a.grid.locale)} \u2013 ${shortDay(addDays(lastDate, -1), a.grid.locale)}`;
          chip?.place({ x: left.left - first.left + 2, y: 0, width: right.right - left.left - 4, height: null, title, time: text, variant, hue });
          return;
        }
        chip?.hide();
        const startMs = Date.parse(t.times.start);
        const endMs = Date.parse(t.times.end);
        const startDate = localDate(startMs, zone);
        let c = dates.indexOf(startDate);
        if (c < 0) c = t.column;
        const date = dates[c] as string;
        const bounds = dayBounds(date, zone);
        const clampMin = (ms: number) => Math.min(bounds.lengthMinutes, Math.max(0, (ms - bounds.startEpochMs) / MINUTE_MS));
        const top = toAxisMinute(a.pane.axis, date, clampMin(startMs)) - a.pane.axis.start;
        const bottom = toAxisMinute(a.pane.axis, date, clampMin(endMs)) - a.pane.axis.start;
        const px = geometry.hourHeight / 60;
        const col = cols[c] ?? first;
        block?.place({
          x: col.left - first.left + 2, y: top * px + 1, width: col.right - col.left - 5, height: Math.max(0, (bottom - top) * px - 2),
          title, time: compactRange(startMs, endMs, zone, a.grid.locale), variant, hue,
        });
      };

      const cleanUp = () => {
        block?.hide();
        chip?.hide();
        scroller.removeAttribute("data-dragging");
        for (const el of dimmed) el.removeAttribute("data-drag-source");
        cancelGesture = null;
      };

      return startPointerGesture({
        down,
        capture: scroller,
        scroll: scroller,
        band: geometry.band,
        canAutoScroll: () => !(session.kind === "resize" && session.chip) && !(session.kind === "create" && session.zone === "allday"),
        onActivate: () => {
          scroller.setAttribute("data-dragging", "true");
          if (session.kind !== "create") {
            for (const el of segmentsOf(pane, session.id)) {
              el.setAttribute("data-drag-source", "true");
              dimmed.push(el);
            }
          }
        },
        onFrame: (point, scrollTop) => {
          const t = targetAt(point, scrollTop);
          if (!t) return;
          const key = `${t.times.start}|${t.times.end}|${t.times.allDay}|${t.column}|${t.zone}`;
          last = t;
          if (key === lastKey) return;
          lastKey = key;
          place(t);
        },
        onEnd: (point, activated, scrollTop) => {
          const final = last ?? targetAt(point, scrollTop);
          cleanUp();
          const a = latest.current;
          if (!activated) {
            if (session.kind !== "create" || !a.grid.createOnClick) return;
            const laneId = a.pane.columns[session.column]?.lane?.id;
            if (session.zone === "allday") {
              a.grid.create(oneDay(session.date), laneId);
              return;
            }
            const window = a.pane.columnLayouts[session.column]?.window ?? { startMinute: 0, endMinute: 1440 };
            const times = clickCreateTarget(session.date, session.anchor, a.slotMinutes, a.grid.defaultEventMinutes, window, a.grid.timeZone);
            if (times) a.grid.create(times, laneId);
            return;
          }
          suppressor.arm(performance.now());
          if (!final) return;
          if (session.kind === "create") {
            a.grid.create(final.times, a.pane.columns[session.column]?.lane?.id);
            return;
          }
          // The event may have gone with a refresh during the drag: then the drop is a cancel.
          const now = a.items.get(session.id);
          if (!now) return;
          if (sameTimes(final.times, timesOf(session.item))) return;
          if (session.kind === "move") a.grid.move(session.id, final.times);
          else a.grid.resize(session.id, final.times);
        },
        onCancel: cleanUp,
      });
    };

    const remove = installGridHandlers(scroller, { onPointerDown, onKeyDown, onFocusIn }, suppressor);
    return () => {
      cancelGesture?.();
      remove();
      if (pendingTimer.current) clearTimeout(pendingTimer.current);
    };
    // The handlers read everything through `latest`; they are installed once per scroller.
  }, [args.scroller]);
}

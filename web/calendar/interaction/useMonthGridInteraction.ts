// Pointer and keyboard editing of the month grid: chips move by whole days, a drag over days (or a
// click on one) creates an all-day event, and one day cell or chip is in the tab order.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { addDays, daysBetween } from "../layout/dates";
import { moveBy } from "../layout/edit";
import type { DateRange } from "../time/range";
import { stepRange } from "../time/views";
import type { GridContextValue } from "../views/context";
import { announcedTitle } from "../views/gridEdits";
import type { GridEvent } from "../views/gridEvent";
import { ClickSuppressor, installGridHandlers, hasLanded, mayMoveFocus, PENDING_FOCUS_MS, pillOf, quoted, segmentKeys, type MovingFocus } from "./focus";
import { nearestCell } from "./geometry";
import { startPointerGesture, startsGesture } from "./gesture";
import { monthFocusMove, type MonthNavKey } from "./keyboard";
import { allDaySpan, datesBetween, monthDropDates, monthMoveStart, monthMoveTarget, oneDay, sameTimes, type MonthMove } from "./targets";

const navKeys = new Set<string>(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"]);
const altDays: Record<string, number> = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

export interface MonthGridInteraction {
  root: RefObject<HTMLDivElement | null>;
  grid: GridContextValue;
  today: string;
  range: DateRange;
  items: ReadonlyMap<string, GridEvent>;
  onRangeChange: ((range: DateRange) => void) | undefined;
}

/** The day focus starts on: today when shown, else the 1st of the month. */
export function defaultMonthFocus(range: DateRange, month: string, today: string): string {
  const offset = daysBetween(range.start, today);
  return offset >= 0 && offset < range.days ? today : `${month}-01`;
}

/** The day a month chip was drawn from: its key ends with "@" and the date. */
export function chipDate(key: string): string {
  return key.slice(key.lastIndexOf("@") + 1, key.lastIndexOf("@") + 11);
}

export function useMonthGridInteraction(args: MonthGridInteraction): void {
  const latest = useRef(args);
  latest.current = args;
  const pending = useRef<{ kind: "date"; date: string; rangeStart: string } | { kind: "moving"; focus: MovingFocus; fallback: string } | null>(null);
  const pendingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const resolveRef = useRef<() => void>(() => {});

  const cellOf = (date: string) => latest.current.root.current?.querySelector<HTMLElement>(`[data-month-cell][data-date=${quoted(date)}]`) ?? null;
  const focusDate = (date: string) => {
    const state = latest.current.grid.interaction;
    state.tabStop.set(null);
    state.monthFocus.set(date);
    cellOf(date)?.focus();
  };
  const chipsOf = (date: string): HTMLElement[] => {
    const root = latest.current.root.current;
    if (!root) return [];
    return [...root.querySelectorAll<HTMLElement>("[data-event-key]")]
      .filter((el) => chipDate(el.getAttribute("data-event-key") ?? "") === date)
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top));
  };

  resolveRef.current = () => {
    const p = pending.current;
    const a = latest.current;
    const root = a.root.current;
    if (!p || !root) return;
    if (p.kind === "date") {
      if (a.range.start !== p.rangeStart) return;
      pending.current = null;
      if (mayMoveFocus(root)) focusDate(p.date);
      return;
    }
    const item = a.items.get(p.focus.id);
    const times = item ? `${item.start}|${item.end}|${item.allDay}` : "";
    if (!hasLanded(p.focus, segmentKeys(root, p.focus.id), times) && Date.now() < p.focus.deadline) return;
    pending.current = null;
    if (pendingTimer.current) clearTimeout(pendingTimer.current);
    if (!mayMoveFocus(root)) return;
    const chips = [...root.querySelectorAll<HTMLElement>(`[data-event-id=${quoted(p.focus.id)}]`)];
    const target = chips.find((el) => chipDate(el.getAttribute("data-event-key") ?? "") === p.focus.targetDate) ?? chips[0];
    const key = target?.getAttribute("data-event-key");
    const pill = key ? pillOf(root, key) : null;
    if (pill && key) {
      a.grid.interaction.tabStop.set({ id: p.focus.id, key });
      pill.focus();
      return;
    }
    focusDate(p.fallback);
  };

  useLayoutEffect(() => {
    const a = latest.current;
    const state = a.grid.interaction;
    const focused = state.monthFocus.get();
    const offset = focused ? daysBetween(a.range.start, focused) : -1;
    if (offset < 0 || offset >= a.range.days) {
      const middle = addDays(a.range.start, Math.floor((a.range.days - 1) / 2)).slice(0, 7);
      state.monthFocus.set(defaultMonthFocus(a.range, middle, a.today));
    }
    resolveRef.current();
    const t = state.tabStop.get();
    const root = a.root.current;
    if (t && root && !root.querySelector(`[data-event-key=${quoted(t.key)}]`)) state.tabStop.set(null);
  });

  useEffect(() => {
    const root = args.root.current;
    if (!root) return;
    const suppressor = new ClickSuppressor();
    let cancelGesture: (() => void) | null = null;

    const page = (dir: -1 | 1, date: string) => {
      const a = latest.current;
      if (!a.onRangeChange) return;
      const next = stepRange("month", a.range, dir, a.grid.weekStartsOn);
      pending.current = { kind: "date", date, rangeStart: next.start };
      a.onRangeChange(next);
    };
    const moveFocus = (from: string, key: MonthNavKey) => {
      const a = latest.current;
      const to = monthFocusMove(from, key, a.grid.weekStartsOn, a.range);
      if (to.page !== 0) page(to.page, to.date);
      else focusDate(to.date);
    };
    const create = (date: string) => {
      const a = latest.current;
      if (a.grid.canCreate) a.grid.create(oneDay(date));
    };

    const altMove = (id: string, days: number, cellDate: string) => {
      const a = latest.current;
      const item = a.items.get(id);
      if (!item) return;
      if (!a.grid.capabilities(item).move) {
        a.grid.announce(`${announcedTitle(item)} can't be moved`);
        return;
      }
      const before = { start: item.start, end: item.end, allDay: item.allDay };
      const next = moveBy(before, { days, minutes: 0 }, a.grid.timeZone);
      if (sameTimes(next, before)) return;
      pending.current = {
        kind: "moving",
        fallback: cellDate,
        focus: {
          id, keysBefore: segmentKeys(root, id), timesBefore: `${item.start}|${item.end}|${item.allDay}`,
          targetDate: addDays(cellDate, days), deadline: Date.now() + PENDING_FOCUS_MS,
        },
      };
      if (pendingTimer.current) clearTimeout(pendingTimer.current);
      pendingTimer.current = setTimeout(() => resolveRef.current(), PENDING_FOCUS_MS + 10);
      a.grid.move(id, next);
    };

    const onKeyDown = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.metaKey || e.ctrlKey) return;
      const target = e.target as HTMLElement | null;
      if (!target || !root.contains(target)) return;
      const cell = target.closest<HTMLElement>("[data-month-cell]");
      const chip = target.closest<HTMLElement>("[data-event-key]");
      if (chip && target.closest("[data-grid-ignore]")) return;
      if (chip) {
        const key = chip.getAttribute("data-event-key") ?? "";
        const id = chip.getAttribute("data-event-id") ?? "";
        const date = chipDate(key);
        if (e.altKey && e.key in altDays) {
          e.preventDefault();
          altMove(id, altDays[e.key] as number, date);
          return;
        }
        if (e.altKey) return;
        if (e.key === "ArrowUp" || e.key === "ArrowDown") {
          e.preventDefault();
          const list: HTMLElement[] = chipsOf(date).map((el) => el.querySelector<HTMLElement>(":scope > button")).filter((b): b is HTMLElement => b !== null);
          const more = cellOf(date)?.querySelector<HTMLElement>('[data-testid="month-more"]');
          if (more) list.push(more);
          const i = list.findIndex((el) => el === target || el.contains(target));
          const next = list[i + (e.key === "ArrowDown" ? 1 : -1)];
          if (i >= 0 && next) {
            const nextChip = next.closest<HTMLElement>("[data-event-key]");
            if (nextChip) latest.current.grid.interaction.tabStop.set({ id: nextChip.getAttribute("data-event-id") ?? "", key: nextChip.getAttribute("data-event-key") ?? "" });
            next.focus();
          } else focusDate(date);
          return;
        }
        if (e.key === "Escape") {
          e.preventDefault();
          focusDate(date);
          return;
        }
        if (e.key === "ArrowLeft" || e.key === "ArrowRight") {
          e.preventDefault();
          moveFocus(date, e.key);
          return;
        }
        if (e.key === "n" || e.key === "N") {
          e.preventDefault();
          create(date);
        }
        return;
      }
      if (!cell || e.altKey) return;
      const date = cell.getAttribute("data-date") ?? "";
      if (navKeys.has(e.key)) {
        e.preventDefault();
        moveFocus(date, e.key as MonthNavKey);
        return;
      }
      if (e.key === "Enter") {
        e.preventDefault();
        const first = chipsOf(date)[0];
        const pill = first?.querySelector<HTMLElement>(":scope > button");
        if (first && pill) {
          latest.current.grid.interaction.tabStop.set({ id: first.getAttribute("data-event-id") ?? "", key: first.getAttribute("data-event-key") ?? "" });
          pill.focus();
        } else create(date);
        return;
      }
      if (e.key === "n" || e.key === "N" || e.key === " ") {
        e.preventDefault();
        create(date);
      }
    };

    const onFocusIn = (e: FocusEvent) => {
      const target = e.target as HTMLElement | null;
      if (!target || !root.contains(target)) return;
      const state = latest.current.grid.interaction;
      const cell = target.closest<HTMLElement>("[data-month-cell]");
      const chip = target.closest<HTMLElement>("[data-event-key]");
      if (chip && !target.closest("[data-grid-ignore]")) {
        state.tabStop.set({ id: chip.getAttribute("data-event-id") ?? "", key: chip.getAttribute("data-event-key") ?? "" });
        state.monthFocus.set(chipDate(chip.getAttribute("data-event-key") ?? ""));
      } else if (cell && target === cell) {
        state.tabStop.set(null);
        state.monthFocus.set(cell.getAttribute("data-date"));
      }
    };

    const onPointerDown = (e: PointerEvent) => {
      if (cancelGesture || !startsGesture(e)) return;
      const target = e.target as Element | null;
      if (!target || !root.contains(target) || target.closest("[data-grid-ignore], [data-testid='month-more']")) return;
      const chip = target.closest<HTMLElement>("[data-event-key]");
      const button = target.closest("button");
      if (button && !(chip && button.parentElement === chip)) return;
      const cells = [...root.querySelectorAll<HTMLElement>("[data-month-cell]")];
      const rects = cells.map((c) => c.getBoundingClientRect());
      const dates = cells.map((c) => c.getAttribute("data-date") ?? "");
      const dateAt = (x: number, y: number) => dates[nearestCell(rects, { x, y })] ?? null;
      const pressed = dateAt(e.clientX, e.clientY);
      if (!pressed) return;
      const a = latest.current;
      let move: { id: string; m: MonthMove } | null = null;
      if (chip) {
        const id = chip.getAttribute("data-event-id") ?? "";
        const item = a.items.get(id);
        if (!item || !a.grid.capabilities(item).move) return;
        move = { id, m: monthMoveStart({ start: item.start, end: item.end, allDay: item.allDay }, pressed, a.grid.timeZone) };
      } else if (!a.grid.canCreate) return;

      const lit = new Set<string>();
      const highlight = (shown: readonly string[]) => {
        const next = new Set(shown);
        for (const d of lit) if (!next.has(d)) cellOf(d)?.removeAttribute("data-month-drop");
        for (const d of next) if (!lit.has(d)) cellOf(d)?.setAttribute("data-month-drop", "true");
        lit.clear();
        for (const d of next) lit.add(d);
      };
      let over = pressed;
      const cleanUp = () => {
        highlight([]);
        root.removeAttribute("data-dragging");
        if (move) for (const el of root.querySelectorAll(`[data-event-id=${quoted(move.id)}]`)) el.removeAttribute("data-drag-source");
        cancelGesture = null;
      };
      cancelGesture = startPointerGesture({
        down: e,
        capture: root,
        scroll: null,
        band: null,
        onActivate: () => {
          root.setAttribute("data-dragging", "true");
          if (move) for (const el of root.querySelectorAll(`[data-event-id=${quoted(move.id)}]`)) el.setAttribute("data-drag-source", "true");
        },
        onFrame: (point) => {
          const d = dateAt(point.x, point.y);
          if (!d || (d === over && lit.size > 0)) return;
          over = d;
          highlight(move ? monthDropDates(move.m, d) : datesBetween(pressed, d));
        },
        onEnd: (point, activated) => {
          const d = dateAt(point.x, point.y) ?? over;
          cleanUp();
          const now = latest.current;
          if (!activated) {
            if (!move && now.grid.createOnClick) create(pressed);
            return;
          }
          suppressor.arm(performance.now());
          if (!move) {
            if (now.grid.canCreate) now.grid.create(allDaySpan(pressed, d));
            return;
          }
          if (!now.items.has(move.id)) return;
          const next = monthMoveTarget(move.m, d, now.grid.timeZone);
          if (next) now.grid.move(move.id, next);
        },
        onCancel: cleanUp,
      });
    };

    const remove = installGridHandlers(root, { onPointerDown, onKeyDown, onFocusIn }, suppressor);
    return () => {
      cancelGesture?.();
      remove();
      if (pendingTimer.current) clearTimeout(pendingTimer.current);
    };
  }, [args.root]);
}

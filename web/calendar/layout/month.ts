import { compareIds, CONTINUES_AFTER, CONTINUES_BEFORE, SpanList, TIMED } from "./allDay";
import { TimesReader } from "./eventTimes";
import { FirstFit } from "./firstFit";
import { assertRange, DaySpan, dayGrid } from "./grid";
import type { DateRange, LayoutEvent, MonthChip, MonthDay, MonthLayout, MonthLayoutOptions, MonthWeek } from "./types";

/** The row limit of a month cell: the floor of the asked number, at least 1, 4 when not given. */
export function monthRowLimit(maxChipsPerDay: number | undefined): number {
  if (maxChipsPerDay === undefined || !Number.isFinite(maxChipsPerDay)) return 4;
  return Math.max(1, Math.floor(maxChipsPerDay));
}

/** Events of a whole-week range as chips per week, with "+N more" counts where a cell overflows. */
export function layoutMonth<E extends LayoutEvent>(
  events: readonly E[],
  range: DateRange,
  options: MonthLayoutOptions,
): MonthLayout<E> {
  assertRange(range);
  if (range.days % 7 !== 0) throw new RangeError(`month range must be whole weeks, got ${range.days} days`);
  const limit = monthRowLimit(options.maxChipsPerDay);
  const grid = dayGrid(range, options.timeZone);
  const list = new SpanList(events, events.length);
  const times = new TimesReader();
  const span = new DaySpan();
  for (let i = 0; i < events.length; i++) {
    if (times.read(events[i] as E)) list.add(i, times.allDay, times.from, times.to, grid, span);
  }

  // Per-week pieces of the placements, grouped by week in one table:
  // week w holds pieces weekStart[w] … weekStart[w + 1] − 1.
  const weekCount = range.days / 7;
  const weekStart = new Int32Array(weekCount + 1);
  for (let p = 0; p < list.length; p++) {
    const last = Math.floor(((list.ends[p] as number) - 1) / 7);
    for (let w = Math.floor((list.firsts[p] as number) / 7); w <= last; w++) weekStart[w + 1] = (weekStart[w + 1] as number) + 1;
  }
  for (let w = 0; w < weekCount; w++) weekStart[w + 1] = (weekStart[w + 1] as number) + (weekStart[w] as number);
  const pieceCount = weekStart[weekCount] as number;
  const pieceSpan = new Int32Array(pieceCount);
  const pieceFirst = new Int32Array(pieceCount);
  const pieceEnd = new Int32Array(pieceCount);
  /** CONTINUES_BEFORE | CONTINUES_AFTER | TIMED of the piece. */
  const pieceFlags = new Uint8Array(pieceCount);
  // The sort keys of each piece sit beside it, so sorting a week touches only
  // that week's stretch of these arrays, not the whole month's events.
  const pieceOrder = new Float64Array(pieceCount);
  const pieceId: string[] = new Array<string>(pieceCount);
  const fill = weekStart.slice(0, weekCount);
  for (let p = 0; p < list.length; p++) {
    const pf = list.firsts[p] as number;
    const pe = list.ends[p] as number;
    const pflags = list.flags[p] as number;
    const order = list.orders[p] as number;
    const id = list.event(p).id;
    for (let w = Math.floor(pf / 7); w * 7 < pe; w++) {
      const first = Math.max(pf, w * 7);
      const end = Math.min(pe, w * 7 + 7);
      const at = fill[w] as number;
      fill[w] = at + 1;
      pieceSpan[at] = p;
      pieceFirst[at] = first;
      pieceEnd[at] = end;
      pieceFlags[at] = pflags | (first > pf ? CONTINUES_BEFORE : 0) | (end < pe ? CONTINUES_AFTER : 0);
      pieceOrder[at] = order;
      pieceId[at] = id;
    }
  }

  const weeks: MonthWeek<E>[] = [];
  const fit = new FirstFit();
  const rows = new Int32Array(pieceCount);
  for (let w = 0; w < weekCount; w++) {
    const base = w * 7;
    const order: number[] = [];
    for (let p = weekStart[w] as number; p < (weekStart[w + 1] as number); p++) order.push(p);
    order.sort(
      (a, b) =>
        (pieceFirst[a] as number) - (pieceFirst[b] as number) ||
        (pieceEnd[b] as number) - (pieceFirst[b] as number) - ((pieceEnd[a] as number) - (pieceFirst[a] as number)) ||
        ((pieceFlags[a] as number) & TIMED) - ((pieceFlags[b] as number) & TIMED) ||
        (pieceOrder[a] as number) - (pieceOrder[b] as number) ||
        compareIds(pieceId[a] as string, pieceId[b] as string),
    );
    fit.reset();
    for (const piece of order) rows[piece] = fit.place(pieceFirst[piece] as number, pieceEnd[piece] as number);

    const used = new Array<number>(7).fill(0);
    const count = new Array<number>(7).fill(0);
    for (const piece of order) {
      const row = rows[piece] as number;
      for (let d = pieceFirst[piece] as number; d < (pieceEnd[piece] as number); d++) {
        const k = d - base;
        used[k] = Math.max(used[k] as number, row + 1);
        count[k] = (count[k] as number) + 1;
      }
    }
    // A cell that cannot show everything gives its last row to the "+N more" line.
    const rowLimit = used.map((u) => (u <= limit ? limit : limit - 1));
    const more = new Array<number>(7).fill(0);
    const chips: MonthChip<E>[] = [];
    for (const piece of order) {
      const row = rows[piece] as number;
      const first = pieceFirst[piece] as number;
      const end = pieceEnd[piece] as number;
      const f = pieceFlags[piece] as number;
      const event = list.event(pieceSpan[piece] as number);
      // Each unbroken run of days where the piece is shown becomes one chip.
      let runStart = -1;
      for (let d = first; d <= end; d++) {
        const visible = d < end && row < (rowLimit[d - base] as number);
        if (visible) {
          if (runStart < 0) runStart = d;
          continue;
        }
        if (d < end) more[d - base] = (more[d - base] as number) + 1;
        if (runStart >= 0) {
          chips.push({
            key: `${event.id}@${grid.dates[runStart] as string}`,
            event,
            weekIndex: w,
            row,
            startDayIndex: runStart,
            spanDays: d - runStart,
            timed: (f & TIMED) !== 0,
            continuesBefore: (f & CONTINUES_BEFORE) !== 0 || runStart > first,
            continuesAfter: (f & CONTINUES_AFTER) !== 0 || d < end,
          });
          runStart = -1;
        }
      }
    }
    chips.sort((a, b) => a.startDayIndex - b.startDayIndex || a.row - b.row || compareIds(a.key, b.key));

    const days: MonthDay[] = [];
    let rowCount = 0;
    for (let k = 0; k < 7; k++) {
      const hidden = (more[k] as number) > 0;
      rowCount = Math.max(rowCount, hidden ? limit : Math.min(limit, used[k] as number));
      days.push({ date: grid.dates[base + k] as string, dayIndex: base + k, chipCount: count[k] as number, moreCount: more[k] as number });
    }
    weeks.push({ weekIndex: w, startDayIndex: base, days, chips, rowCount });
  }
  return { range, weeks };
}

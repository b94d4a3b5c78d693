import { compareIds, CONTINUES_AFTER, CONTINUES_BEFORE, indexOrder, SpanList, TIMED } from "./allDay";
import { TimesReader } from "./eventTimes";
import { FirstFit } from "./firstFit";
import { assertRange, DaySpan, dayGrid } from "./grid";
import type { DateRange, LayoutEvent, MonthChip, MonthDay, MonthLayout, MonthLayoutOptions, MonthWeek } from "./types";

/** One week's pieces of the placed events, in parallel arrays (see SpanList). */
class WeekPieces {
  /** Index into the month's SpanList. */
  readonly spans: number[] = [];
  readonly firsts: number[] = [];
  readonly ends: number[] = [];
  /** CONTINUES_BEFORE | CONTINUES_AFTER | TIMED of the piece. */
  readonly flags: number[] = [];
}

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
  const list = new SpanList<E>();
  const times = new TimesReader();
  const span = new DaySpan();
  for (const event of events) if (times.read(event)) list.add(event, times, grid, span);

  const weekCount = range.days / 7;
  const piecesByWeek: WeekPieces[] = [];
  for (let w = 0; w < weekCount; w++) piecesByWeek.push(new WeekPieces());
  for (let p = 0; p < list.length; p++) {
    const pf = list.firsts[p] as number;
    const pe = list.ends[p] as number;
    const pflags = list.flags[p] as number;
    for (let w = Math.floor(pf / 7); w * 7 < pe; w++) {
      const first = Math.max(pf, w * 7);
      const end = Math.min(pe, w * 7 + 7);
      const week = piecesByWeek[w] as WeekPieces;
      week.spans.push(p);
      week.firsts.push(first);
      week.ends.push(end);
      week.flags.push(pflags | (first > pf ? CONTINUES_BEFORE : 0) | (end < pe ? CONTINUES_AFTER : 0));
    }
  }

  const weeks: MonthWeek<E>[] = [];
  const fit = new FirstFit();
  for (let w = 0; w < weekCount; w++) {
    const base = w * 7;
    const { spans, firsts, ends, flags } = piecesByWeek[w] as WeekPieces;
    const order = indexOrder(spans.length);
    order.sort(
      (a, b) =>
        (firsts[a] as number) - (firsts[b] as number) ||
        (ends[b] as number) - (firsts[b] as number) - ((ends[a] as number) - (firsts[a] as number)) ||
        ((flags[a] as number) & TIMED) - ((flags[b] as number) & TIMED) ||
        (list.orders[spans[a] as number] as number) - (list.orders[spans[b] as number] as number) ||
        compareIds((list.events[spans[a] as number] as E).id, (list.events[spans[b] as number] as E).id),
    );
    fit.reset();
    // Row of each piece, by position in the sorted order.
    const rows: number[] = [];
    for (const piece of order) rows.push(fit.place(firsts[piece] as number, ends[piece] as number));

    const used = new Array<number>(7).fill(0);
    const count = new Array<number>(7).fill(0);
    for (let q = 0; q < order.length; q++) {
      const piece = order[q] as number;
      const row = rows[q] as number;
      for (let d = firsts[piece] as number; d < (ends[piece] as number); d++) {
        const k = d - base;
        used[k] = Math.max(used[k] as number, row + 1);
        count[k] = (count[k] as number) + 1;
      }
    }
    // A cell that cannot show everything gives its last row to the "+N more" line.
    const rowLimit = used.map((u) => (u <= limit ? limit : limit - 1));
    const more = new Array<number>(7).fill(0);
    const chips: MonthChip<E>[] = [];
    for (let q = 0; q < order.length; q++) {
      const piece = order[q] as number;
      const row = rows[q] as number;
      const first = firsts[piece] as number;
      const end = ends[piece] as number;
      const f = flags[piece] as number;
      const event = list.events[spans[piece] as number] as E;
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

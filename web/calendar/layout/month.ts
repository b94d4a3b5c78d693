import { placeAll, type Placed } from "./allDay";
import { readTimesOrSkip, type ReadTimes } from "./eventTimes";
import { FirstFit } from "./firstFit";
import { assertRange, dayGrid } from "./grid";
import type { DateRange, LayoutEvent, MonthChip, MonthDay, MonthLayout, MonthLayoutOptions, MonthWeek } from "./types";

interface Piece<E extends LayoutEvent> {
  event: E;
  first: number;
  end: number;
  timed: boolean;
  continuesBefore: boolean;
  continuesAfter: boolean;
  startOrder: number;
  row: number;
}

function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function comparePieces<E extends LayoutEvent>(a: Piece<E>, b: Piece<E>): number {
  return (
    a.first - b.first ||
    b.end - b.first - (a.end - a.first) ||
    Number(a.timed) - Number(b.timed) ||
    a.startOrder - b.startOrder ||
    compareIds(a.event.id, b.event.id)
  );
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
  const entries: { event: E; times: ReadTimes }[] = [];
  for (const event of events) {
    const times = readTimesOrSkip(event);
    if (times) entries.push({ event, times });
  }
  const placed = placeAll(entries, grid);

  const weekCount = range.days / 7;
  const piecesByWeek: Piece<E>[][] = Array.from({ length: weekCount }, () => []);
  for (const p of placed as Placed<E>[]) {
    const pf = p.placement.startDayIndex;
    const pe = pf + p.placement.spanDays;
    for (let w = Math.floor(pf / 7); w * 7 < pe; w++) {
      const first = Math.max(pf, w * 7);
      const end = Math.min(pe, w * 7 + 7);
      (piecesByWeek[w] as Piece<E>[]).push({
        event: p.event,
        first,
        end,
        timed: p.placement.timed,
        continuesBefore: p.placement.continuesBefore || first > pf,
        continuesAfter: p.placement.continuesAfter || end < pe,
        startOrder: p.startOrder,
        row: 0,
      });
    }
  }

  const weeks: MonthWeek<E>[] = [];
  for (let w = 0; w < weekCount; w++) {
    const base = w * 7;
    const pieces = piecesByWeek[w] as Piece<E>[];
    pieces.sort(comparePieces);
    const fit = new FirstFit();
    for (const piece of pieces) piece.row = fit.place(piece.first, piece.end);

    const used = new Array<number>(7).fill(0);
    const count = new Array<number>(7).fill(0);
    for (const piece of pieces) {
      for (let d = piece.first; d < piece.end; d++) {
        const k = d - base;
        used[k] = Math.max(used[k] as number, piece.row + 1);
        count[k] = (count[k] as number) + 1;
      }
    }
    // A cell that cannot show everything gives its last row to the "+N more" line.
    const rowLimit = used.map((u) => (u <= limit ? limit : limit - 1));
    const more = new Array<number>(7).fill(0);
    const chips: MonthChip<E>[] = [];
    for (const piece of pieces) {
      let runStart = -1;
      const closeRun = (runEnd: number) => {
        chips.push({
          key: `${piece.event.id}@${grid.dates[runStart] as string}`,
          event: piece.event,
          weekIndex: w,
          row: piece.row,
          startDayIndex: runStart,
          spanDays: runEnd - runStart,
          timed: piece.timed,
          continuesBefore: piece.continuesBefore || runStart > piece.first,
          continuesAfter: piece.continuesAfter || runEnd < piece.end,
        });
        runStart = -1;
      };
      for (let d = piece.first; d < piece.end; d++) {
        const k = d - base;
        if (piece.row < (rowLimit[k] as number)) {
          if (runStart < 0) runStart = d;
        } else {
          more[k] = (more[k] as number) + 1;
          if (runStart >= 0) closeRun(d);
        }
      }
      if (runStart >= 0) closeRun(piece.end);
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

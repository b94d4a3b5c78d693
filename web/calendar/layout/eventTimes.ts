import { BoundedCache } from "./cache";
import { epochDayOfDateText } from "./dates";
import { parseInstantMs } from "./instants";
import type { LayoutEvent } from "./types";

export type ReadTimes =
  | { allDay: false; startMs: number; endMs: number }
  | { allDay: true; startDay: number; endDay: number };

/** Epoch day of an all-day bound: a calendar date, or the date part of a date-time text. */
export function readDateBound(text: string): number {
  const mark = text.charCodeAt(10);
  const day = epochDayOfDateText(text, text.length > 10 && (mark === 84 || mark === 116) ? 10 : text.length);
  if (Number.isNaN(day)) throw new RangeError(`not a calendar date: ${text}`);
  return day;
}

/** The event's times as numbers: epoch milliseconds when timed, epoch days when all-day. */
export function readTimes(event: LayoutEvent): ReadTimes {
  if (event.allDay) return { allDay: true, startDay: readDateBound(event.start), endDay: readDateBound(event.end) };
  const startMs = parseInstantMs(event.start);
  const endMs = parseInstantMs(event.end);
  if (!Number.isFinite(startMs) || !Number.isFinite(endMs)) throw new RangeError(`not an instant: ${event.start}`);
  return { allDay: false, startMs, endMs };
}

// One line per broken event, however often the views lay it out again.
const reported = new BoundedCache<true>(512);

function reportUnreadable(event: LayoutEvent, error: unknown): void {
  const key = `${event.id}\u0000${event.start}\u0000${event.end}`;
  if (reported.has(key)) return;
  reported.set(key, true);
  const reason = error instanceof Error ? error.message : String(error);
  console.warn(`Pellory: event ${event.id} left out of the calendar grid, its times cannot be read (${reason})`);
}

/**
 * Reads events one after another into its own fields, so laying out a large
 * set allocates nothing per event for its times. An event whose times cannot
 * be read gives false: one bad record from the service drops out of the grid
 * instead of breaking the whole view. `from` and `to` are epoch
 * milliseconds for timed events and epoch days for all-day ones.
 */
export class TimesReader {
  allDay = false;
  from = 0;
  to = 0;

  /** False (and logged once) when the event's times cannot be read. */
  read(event: LayoutEvent): boolean {
    try {
      if (event.allDay) {
        this.from = readDateBound(event.start);
        this.to = readDateBound(event.end);
        this.allDay = true;
        return true;
      }
      const startMs = parseInstantMs(event.start);
      const endMs = parseInstantMs(event.end);
      if (!Number.isFinite(startMs) || !Number.isFinite(endMs)) throw new RangeError(`not an instant: ${event.start}`);
      this.from = startMs;
      this.to = endMs;
      this.allDay = false;
      return true;
    } catch (error) {
      reportUnreadable(event, error);
      return false;
    }
  }
}

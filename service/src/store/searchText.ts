import type { MapChanges, TrackedMap } from "./tracked";
import type { StoredEvent } from "./types";
import { overlaps, timeMs } from "./views";

// Fields and records are joined with a character a field may hold but a match of a text
// without it cannot span, so one search of the joined text finds every record that holds it.
const SEP = "\u0000";

/** An event's searched texts in lower case, with the texts they were made from. */
interface Words {
  title: string;
  description: string | null;
  location: string | null;
  lower: string[];
}

// Kept by the record itself and checked against its texts, so an index rebuilt after a write
// lower-cases only the records whose texts changed.
const words = new WeakMap<StoredEvent, Words>();

/** The event's title, notes and location in lower case (those it has). */
export function searchWords(e: StoredEvent): readonly string[] {
  const known = words.get(e);
  if (known && known.title === e.title && known.description === e.description && known.location === e.location) return known.lower;
  const lower: string[] = [];
  for (const text of [e.title, e.description, e.location]) if (typeof text === "string") lower.push(text.toLocaleLowerCase());
  words.set(e, { title: e.title, description: e.description, location: e.location, lower });
  return lower;
}

/** Whether the event's title, notes or location holds `needle`, which is already in lower case. */
export function holdsText(e: StoredEvent, needle: string): boolean {
  for (const text of searchWords(e)) if (text.includes(needle)) return true;
  return false;
}

const SINGLE = 0;
const SERIES = 1;
const EXCEPTION = 2;
const KINDS: Record<StoredEvent["kind"], number> = { single: SINGLE, master: SERIES, exception: EXCEPTION };

/** A series or single event whose records hold a text: its own record's place, and the earliest start of its records. */
export interface SeriesHit {
  place: number;
  earliestMs: number;
}

/**
 * The stored events in the map's order, with what a search reads of each kept in flat columns
 * (most of a search with many hits was spent reaching into the records), kept current from the
 * changes the map reports, the same ones its saves rely on: a record changed in place is read
 * again, a record added or removed, or moved to another series, rebuilds the index.
 */
export class EventSearchIndex {
  private records: StoredEvent[] = [];
  private placeOf = new Map<string, number>();
  private masterIds: (string | null)[] = [];
  private kinds = new Uint8Array(0);
  /** The place of the record whose occurrences a record's belong to (its own, or its series'); -1 when not stored. */
  private owners = new Int32Array(0);
  private removed = new Uint8Array(0);
  private calendars = new Int32Array(0);
  private readonly calendarNumbers = new Map<string, number>();
  private startMs = new Float64Array(0);
  private endMs = new Float64Array(0);
  private exceptionsAt = new Map<number, number[]>();
  private text = "";
  /** Where each record's texts start in `text`. */
  private starts = new Int32Array(0);
  private textStale = true;
  private readonly changes: MapChanges<string>;

  constructor(private readonly events: TrackedMap<string, StoredEvent>) {
    this.changes = events.watch();
    this.rebuild();
  }

  private calendarNumber(id: string): number {
    let n = this.calendarNumbers.get(id);
    if (n === undefined) {
      n = this.calendarNumbers.size;
      this.calendarNumbers.set(id, n);
    }
    return n;
  }

  private rebuild(): void {
    this.records = [...this.events.values()];
    const count = this.records.length;
    this.placeOf = new Map();
    this.records.forEach((e, n) => this.placeOf.set(e.id, n));
    this.masterIds = this.records.map((e) => e.masterId);
    this.kinds = new Uint8Array(count);
    this.owners = new Int32Array(count);
    this.removed = new Uint8Array(count);
    this.calendars = new Int32Array(count);
    this.startMs = new Float64Array(count);
    this.endMs = new Float64Array(count);
    this.exceptionsAt = new Map();
    for (let n = 0; n < count; n++) {
      const e = this.records[n]!;
      this.kinds[n] = KINDS[e.kind];
      const owner = e.kind === "exception" && e.masterId ? this.placeOf.get(e.masterId) ?? -1 : n;
      this.owners[n] = owner;
      if (owner >= 0 && owner !== n) {
        const list = this.exceptionsAt.get(owner);
        if (list) list.push(n); else this.exceptionsAt.set(owner, [n]);
      }
      this.read(n);
    }
    this.textStale = true;
  }

  /** Takes in what may have changed in the record at `n`, but not its series. */
  private read(n: number): void {
    const e = this.records[n]!;
    this.removed[n] = e.deletedAt === null ? 0 : 1;
    this.calendars[n] = this.calendarNumber(e.calendarId);
    this.startMs[n] = timeMs(e.start);
    this.endMs[n] = timeMs(e.end);
  }

  /** Takes in what changed since the last look. */
  private refresh(): void {
    const { keys } = this.changes;
    if (keys.size === 0 && !this.changes.reordered) return;
    let rebuild = this.changes.reordered;
    for (const id of keys) {
      if (rebuild) break;
      const n = this.placeOf.get(id);
      // Read without `get`, which would report the key again.
      const record = Map.prototype.get.call(this.events, id) as StoredEvent | undefined;
      if (n === undefined || !record || record.id !== id || KINDS[record.kind] !== this.kinds[n] || record.masterId !== this.masterIds[n]) {
        rebuild = true;
        break;
      }
      this.records[n] = record;
      this.read(n);
    }
    keys.clear();
    this.changes.reordered = false;
    if (rebuild) this.rebuild();
    else this.textStale = true;
  }

  private joined(): string {
    if (this.textStale) {
      const parts: string[] = [];
      let at = 0;
      this.starts = new Int32Array(this.records.length);
      this.records.forEach((e, n) => {
        const part = searchWords(e).join(SEP) + SEP;
        this.starts[n] = at;
        parts.push(part);
        at += part.length;
      });
      this.text = parts.join("");
      this.textStale = false;
    }
    return this.text;
  }

  /** The places (in the map's order) of the records whose title, notes or location holds `needle`, which is in lower case. */
  private holding(needle: string): number[] {
    const out: number[] = [];
    if (needle.includes(SEP)) {
      this.records.forEach((e, n) => { if (holdsText(e, needle)) out.push(n); });
      return out;
    }
    const text = this.joined();
    const starts = this.starts;
    let from = 0;
    for (;;) {
      const at = text.indexOf(needle, from);
      if (at < 0) break;
      // The record whose texts hold `at`: the last one starting at or before it.
      let lo = 0;
      let hi = starts.length - 1;
      while (lo < hi) {
        const mid = (lo + hi + 1) >> 1;
        if (starts[mid]! <= at) lo = mid; else hi = mid - 1;
      }
      out.push(lo);
      from = lo + 1 < starts.length ? starts[lo + 1]! : text.length;
    }
    return out;
  }

  /**
   * The series and single events on the given calendars (not deleted) any of whose records holds
   * `needle` (in lower case), in the map's order of their first such record; single events only
   * when they overlap [fromMs, toMs).
   */
  seriesHolding(needle: string, calendarIds: ReadonlySet<string>, fromMs: number, toMs: number): SeriesHit[] {
    this.refresh();
    const shown = new Uint8Array(this.calendarNumbers.size);
    for (const id of calendarIds) {
      const n = this.calendarNumbers.get(id);
      if (n !== undefined) shown[n] = 1;
    }
    const live = (n: number) => this.removed[n] === 0 && shown[this.calendars[n]!] === 1;
    const seen = new Uint8Array(this.records.length);
    const out: SeriesHit[] = [];
    for (const n of this.holding(needle)) {
      if (!live(n)) continue;
      const own = this.owners[n]!;
      if (own < 0 || seen[own] === 1) continue;
      // A series whose own record is an exception of another is not shown at all.
      if (this.owners[own] !== own || !live(own)) continue;
      if (this.kinds[own] === SINGLE) {
        if (this.kinds[n] === SINGLE && !overlaps(this.startMs[n]!, this.endMs[n]!, fromMs, toMs)) continue;
      }
      seen[own] = 1;
      let earliestMs = this.startMs[own]!;
      for (const x of this.exceptionsAt.get(own) ?? []) if (live(x)) earliestMs = Math.min(earliestMs, this.startMs[x]!);
      out.push({ place: own, earliestMs });
    }
    return out;
  }

  record(place: number): StoredEvent {
    return this.records[place]!;
  }

  /** The series' exceptions on the given calendars (not deleted). */
  exceptions(place: number, calendarIds: ReadonlySet<string>): StoredEvent[] {
    const out: StoredEvent[] = [];
    for (const x of this.exceptionsAt.get(place) ?? []) {
      const e = this.records[x]!;
      if (e.deletedAt === null && calendarIds.has(e.calendarId)) out.push(e);
    }
    return out;
  }
}

const indexes = new WeakMap<TrackedMap<string, StoredEvent>, EventSearchIndex>();

/** The search index of a store's events, made on first use. */
export function searchIndexOf(events: TrackedMap<string, StoredEvent>): EventSearchIndex {
  let index = indexes.get(events);
  if (!index) {
    index = new EventSearchIndex(events);
    indexes.set(events, index);
  }
  return index;
}

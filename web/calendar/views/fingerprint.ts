// Order-independent fingerprints of event lists, so cached layouts are reused when the
// events of a pane are unchanged (paging, refetches with the same data).
import type { GridEvent } from "./gridEvent";

/** The cyrb53 53-bit string hash, as its high 21 bits and low 32 bits. */
export function cyrb53Parts(text: string, seed = 0): { high: number; low: number } {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ ch, 2654435761);
    h2 = Math.imul(h2 ^ ch, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return { high: (h2 & 0x1fffff) >>> 0, low: h1 >>> 0 };
}

export function cyrb53(text: string, seed = 0): number {
  const { high, low } = cyrb53Parts(text, seed);
  return high * 4294967296 + low;
}

const SEP = "\u0001";

function hex8(n: number): string {
  return (n >>> 0).toString(16).padStart(8, "0");
}

// Items are not changed once built, so each one's hashes are computed once (three panes
// fingerprint the same items on every render).
const eventHashes = new WeakMap<GridEvent, { high: number; low: number }>();
const detailHashes = new WeakMap<GridEvent, number>();

function eventHash(e: GridEvent): { high: number; low: number } {
  let h = eventHashes.get(e);
  if (!h) {
    h = cyrb53Parts(
      [e.id, e.calendarId, e.principalId, e.start, e.end, e.allDay ? "1" : "0", e.title, e.status, e.visibility,
        e.readOnly ? "1" : "0", e.recurrenceMasterId ?? ""].join(SEP),
    );
    eventHashes.set(e, h);
  }
  return h;
}

export function eventsFingerprint(events: readonly GridEvent[]): string {
  let low = 0;
  let high = 0;
  for (const e of events) {
    const h = eventHash(e);
    low = (low + h.low) >>> 0;
    high = (high + h.high + 0x9e3779b9) >>> 0;
  }
  return `${events.length}:${hex8(low)}${hex8(high)}`;
}

const MAX_SAFE = 2 ** 53 - 1;

export function detailFingerprint(events: readonly GridEvent[]): string {
  let sum = 0;
  for (const e of events) {
    if (!e.location && !e.proposedBy && !e.calendarName && !e.principalName) continue;
    let h = detailHashes.get(e);
    if (h === undefined) {
      h = cyrb53([e.id, e.location ?? "", e.proposedBy ?? "", e.calendarName ?? "", e.principalName ?? ""].join(SEP));
      detailHashes.set(e, h);
    }
    sum = (sum + h) % MAX_SAFE;
  }
  return sum.toString(36);
}

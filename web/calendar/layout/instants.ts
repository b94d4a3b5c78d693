import { Temporal } from "temporal-polyfill";
import { civilToEpochDay, daysInMonth } from "./dates";

// Instants in the shapes the service writes are read with plain arithmetic;
// anything unusual is left to Temporal's parser, which also raises the error.
const INSTANT_RE =
  /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?(?:([Zz])|([+-])(\d{2}):?(\d{2}))$/;

const MINUTE_MS = 60_000;
const DAY_MS = 86_400_000;

function fastParse(text: string): number | null {
  const m = INSTANT_RE.exec(text);
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  const hour = Number(m[4]);
  const minute = Number(m[5]);
  const second = m[6] === undefined ? 0 : Number(m[6]);
  if (year < 1000 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour >= 24 || minute >= 60 || second >= 60) return null;
  const fraction = m[7] === undefined ? 0 : Number(m[7].padEnd(3, "0").slice(0, 3));
  let offsetMinutes = 0;
  if (m[8] === undefined) {
    const oh = Number(m[10]);
    const om = Number(m[11]);
    offsetMinutes = (m[9] === "-" ? -1 : 1) * (oh * 60 + om);
  }
  return (
    civilToEpochDay(year, month, day) * DAY_MS +
    hour * 3_600_000 +
    minute * MINUTE_MS +
    second * 1000 +
    fraction -
    offsetMinutes * MINUTE_MS
  );
}

/** Epoch milliseconds of an instant; text neither path accepts raises Temporal's error. */
export function parseInstantMs(instant: string): number {
  const fast = fastParse(instant);
  if (fast !== null) return fast;
  return Temporal.Instant.from(instant).epochMilliseconds;
}

/** Shortest ISO form with seconds: 2026-03-17T13:00:00Z, fraction only when not zero. */
export function formatInstantMs(ms: number): string {
  const iso = new Date(ms).toISOString();
  return iso.endsWith(".000Z") ? `${iso.slice(0, -5)}Z` : iso;
}

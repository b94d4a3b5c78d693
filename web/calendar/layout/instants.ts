import { Temporal } from "temporal-polyfill";
import { civilToEpochDay, daysInMonth, readDigits } from "./dates";

// Instants in the shapes the service writes are read with plain arithmetic;
// anything unusual is left to Temporal's parser, which also raises the error.
// The reader walks character codes instead of matching a pattern: a layout
// reads two instants per event, and match arrays were most of its garbage.
// Accepted: YYYY-MM-DD, T/t/space, hh:mm, optional :ss with an optional
// fraction of 1-9 digits after . or , and then Z/z or ±hh[:]mm.

const MINUTE_MS = 60_000;
const DAY_MS = 86_400_000;

function fastParse(text: string): number | null {
  const length = text.length;
  if (length < 17) return null;
  const year = readDigits(text, 0, 4);
  const month = readDigits(text, 5, 2);
  const day = readDigits(text, 8, 2);
  const hour = readDigits(text, 11, 2);
  const minute = readDigits(text, 14, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0) return null;
  const sep = text.charCodeAt(10);
  if (text.charCodeAt(4) !== 45 || text.charCodeAt(7) !== 45 || text.charCodeAt(13) !== 58) return null;
  if (sep !== 84 && sep !== 116 && sep !== 32) return null; // T, t, space
  let at = 16;
  let second = 0;
  let fraction = 0;
  if (text.charCodeAt(at) === 58) {
    second = readDigits(text, at + 1, 2);
    if (second < 0) return null;
    at += 3;
    const mark = text.charCodeAt(at);
    if (mark === 46 || mark === 44) {
      // Up to nine digits; the first three give the milliseconds.
      let count = 0;
      at++;
      while (count < 10) {
        const d = text.charCodeAt(at) - 48;
        if (!(d >= 0 && d <= 9)) break;
        if (count < 3) fraction = fraction * 10 + d;
        count++;
        at++;
      }
      if (count === 0 || count > 9) return null;
      for (let c = count; c < 3; c++) fraction *= 10;
    }
  }
  let offsetMinutes = 0;
  const zone = text.charCodeAt(at);
  if (zone === 90 || zone === 122) {
    // Z, z
    if (at + 1 !== length) return null;
  } else if (zone === 43 || zone === 45) {
    const oh = readDigits(text, at + 1, 2);
    const colon = text.charCodeAt(at + 3) === 58 ? 1 : 0;
    const om = readDigits(text, at + 3 + colon, 2);
    if (oh < 0 || om < 0 || at + 5 + colon !== length) return null;
    offsetMinutes = (zone === 45 ? -1 : 1) * (oh * 60 + om);
  } else return null;
  if (year < 1000 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour >= 24 || minute >= 60 || second >= 60) return null;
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

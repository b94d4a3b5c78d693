import { describe, expect, it } from "vitest";
import { formattedWallClock, wallClock, type WallClock } from "../src/lib/time";

// The wall clock read through kept zone offsets must read what the formatter reads, on either
// side of every change of offset: daylight saving, half-hour and quarter-hour zones, a skipped
// day, a change of standard offset, and local mean time with its odd seconds.

const wallMs = (w: WallClock) => Date.parse(`${w.date}T00:00:00.000Z`) + w.minutesOfDay * 60_000 + w.second * 1000;
const offsetAt = (ms: number, zone: string) => wallMs(formattedWallClock(ms, zone)) - Math.floor(ms / 1000) * 1000;

describe("wallClock", () => {
  it.each([
    ["America/Chicago", 2026, 2],
    ["America/Chicago", 1883, 1],
    ["Europe/London", 2026, 2],
    ["Australia/Lord_Howe", 2026, 2],
    ["Asia/Kathmandu", 1985, 1],
    ["Pacific/Apia", 2011, 3],
    ["Pacific/Chatham", 2026, 2],
    ["UTC", 2026, 0],
  ] as const)("reads %s in %i as the formatter does (%i changes)", (zone, year, changes) => {
    const from = Date.UTC(year, 0, 1);
    const to = Date.UTC(year + 1, 0, 1);
    const wrong: string[] = [];
    const check = (ms: number) => {
      const got = wallClock(ms, zone);
      const want = formattedWallClock(ms, zone);
      if (got.date !== want.date || got.minutesOfDay !== want.minutesOfDay || got.second !== want.second) wrong.push(new Date(ms).toISOString());
    };
    let seen = 0;
    let offset = offsetAt(from, zone);
    // Every 97 minutes 11.789 seconds through the year, and second by second up to each change.
    for (let ms = from + 789; ms < to; ms += 5_831_789) {
      check(ms);
      const now = offsetAt(ms, zone);
      if (now === offset) continue;
      seen += 1;
      offset = now;
      for (let s = ms - 5_831_789; s <= ms; s += 1000) check(s);
    }
    expect(wrong).toEqual([]);
    expect(seen).toBe(changes);
  });
});

import { describe, expect, test } from "vitest";
import { formatCompactRange, formatEventRange, formatRelativeTime, isSameLocalDate } from "./relative";
import { formatDay, normalizeSpaces } from "./dates";

const zone = "America/New_York";
const locale = "en-US";
// Monday 28 September 2026, 15:00 in New York (EDT, UTC−4).
const now = Date.parse("2026-09-28T19:00:00.000Z");
const ago = (ms: number) => new Date(now - ms).toISOString();
const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe("formatRelativeTime", () => {
  test.each([
    ["30 seconds ago", ago(30_000), "just now"],
    ["29 seconds ahead", ago(-29_000), "just now"],
    ["5 minutes ago", ago(5 * MIN), "5m ago"],
    ["59 minutes ago", ago(59 * MIN), "59m ago"],
    ["10 minutes ahead", ago(-10 * MIN), "in 10m"],
    ["3 hours ago, same day", ago(3 * HOUR), "3h ago"],
    ["2 hours ahead, same day", ago(-2 * HOUR), "in 2h"],
    ["yesterday afternoon", "2026-09-27T20:30:00.000Z", "Yesterday, 4:30 PM"],
    ["yesterday late evening in the zone (next day in UTC)", "2026-09-28T03:15:00.000Z", "Yesterday, 11:15 PM"],
    ["three days ago", "2026-09-25T13:05:00.000Z", "Fri, 9:05 AM"],
    ["six days ago", "2026-09-22T13:05:00.000Z", "Tue, 9:05 AM"],
    ["eight days ago", ago(8 * DAY), "Sun, Sep 20"],
    ["last year", "2025-12-31T15:00:00.000Z", "Wed, Dec 31, 2025"],
    ["tomorrow", "2026-09-29T14:00:00.000Z", "Tue, Sep 29"],
    ["an offset instant", "2026-09-28T14:00:00-04:00", "1h ago"],
  ])("%s", (_name, iso, expected) => {
    expect(formatRelativeTime(iso, now, locale, zone)).toBe(expected);
  });

  test.each(["", "yesterday", "2026-13-40T99:00:00Z"])("an unparsable instant %j gives an empty text", (iso) => {
    expect(formatRelativeTime(iso, now, locale, zone)).toBe("");
  });

  test("times carry plain spaces only", () => {
    const text = formatRelativeTime("2026-09-27T20:30:00.000Z", now, locale, zone);
    expect(text).not.toMatch(/[\u00a0\u2009\u202f]/);
  });

  test("follows the locale", () => {
    expect(formatRelativeTime(ago(5 * MIN), now, "de-DE", zone)).toBe(
      new Intl.RelativeTimeFormat("de-DE", { numeric: "auto", style: "narrow" }).format(-5, "minute"),
    );
  });
});

describe("formatEventRange and formatCompactRange", () => {
  test.each([
    ["one all-day date", "2026-09-28", "2026-09-29", "Mon, Sep 28 · All day", "Mon, Sep 28 · All day"],
    ["a three-day all-day span", "2026-09-28", "2026-10-01", "Mon, Sep 28 – Wed, Sep 30 · All day", "Mon, Sep 28 – Wed, Sep 30 · All day"],
    ["an empty all-day span", "2026-09-28", "2026-09-28", "Mon, Sep 28 · All day", "Mon, Sep 28 · All day"],
    ["a timed hour", "2026-09-28T17:00:00.000Z", "2026-09-28T18:00:00.000Z", "Mon, Sep 28 · 1:00 – 2:00 PM", "1:00 – 2:00 PM"],
    ["ending at local midnight", "2026-09-28T22:00:00.000Z", "2026-09-29T04:00:00.000Z", "Mon, Sep 28 · 6:00 PM – 12:00 AM", "6:00 PM – 12:00 AM"],
    [
      "across two local days",
      "2026-09-28T17:00:00.000Z",
      "2026-09-29T18:00:00.000Z",
      "Mon, Sep 28, 1:00 PM – Tue, Sep 29, 2:00 PM",
      "Mon, Sep 28, 1:00 PM – Tue, Sep 29, 2:00 PM",
    ],
  ])("%s", (_name, start, end, full, compact) => {
    expect(formatEventRange(start, end, locale, zone)).toBe(full);
    expect(formatCompactRange(start, end, locale, zone)).toBe(compact);
  });
});

describe("isSameLocalDate", () => {
  test.each([
    ["2026-09-28", "2026-09-28", true],
    ["2026-09-28", "2026-09-28T03:00:00.000Z", false], // 23:00 on the 27th in New York
    ["2026-09-27", "2026-09-28T03:00:00.000Z", true],
    ["2026-09-28T04:00:00.000Z", "2026-09-29T03:59:59.999Z", true],
    ["2026-09-28T04:00:00.000Z", "2026-09-29T04:00:00.000Z", false],
  ])("%j and %j → %s", (a, b, expected) => {
    expect(isSameLocalDate(a, b, zone)).toBe(expected);
  });
});

describe("normalised day labels", () => {
  test("formatDay reads the date at noon UTC, with the year on request", () => {
    expect(formatDay("2026-09-28", locale)).toBe("Mon, Sep 28");
    expect(formatDay("2026-09-28", locale, true)).toBe("Mon, Sep 28, 2026");
    expect(formatDay("2026-09-28", "en-GB")).toBe(normalizeSpaces(new Intl.DateTimeFormat("en-GB", { weekday: "short", month: "short", day: "numeric", timeZone: "UTC" }).format(Date.parse("2026-09-28T12:00:00Z"))));
  });

  test("normalizeSpaces collapses odd and repeated spaces", () => {
    expect(normalizeSpaces("1:00\u2009–\u202f2:00\u00a0 PM")).toBe("1:00 – 2:00 PM");
  });
});

import { describe, expect, it } from "vitest";
import { calendarHref, calendarTarget, parseCalendarLocation } from "./location";

const TODAY = "2026-05-20";

describe("parseCalendarLocation", () => {
  it.each([
    ["/w/2026-03-18", {}, { view: "week", anchor: "2026-03-18" }],
    ["/d/2026-03-18", {}, { view: "day", anchor: "2026-03-18" }],
    ["/3d/2026-03-18", {}, { view: "3day", anchor: "2026-03-18" }],
    ["/w/2026-02-30", {}, { view: "week", anchor: TODAY }],
    ["/d/yesterday", {}, { view: "day", anchor: TODAY }],
    ["/w/2026-03-18/extra", {}, { view: "week", anchor: "2026-03-18" }],
    ["/m/2026-03", {}, { view: "month", anchor: "2026-03-01" }],
    ["/m/2026-13", {}, { view: "month", anchor: "2026-05-01" }],
    ["/m/2026-03-18", {}, { view: "month", anchor: "2026-05-01" }],
    ["/a", { date: "2026-04-01" }, { view: "agenda", anchor: "2026-04-01" }],
    ["/a", "?date=2026-04-01&set=s1", { view: "agenda", anchor: "2026-04-01" }],
    ["/a", new URLSearchParams("date=2026-04-31"), { view: "agenda", anchor: TODAY }],
    ["/a", { date: 20260401 }, { view: "agenda", anchor: TODAY }],
    ["/a", {}, { view: "agenda", anchor: TODAY }],
    ["/a/", {}, { view: "agenda", anchor: TODAY }],
  ] as const)("%s %o is %o", (path, search, location) => {
    expect(parseCalendarLocation(path, search, TODAY)).toEqual(location);
  });

  it.each(["/a/x", "/", "/w", "/w/", "/m", "/household/2026-03-18", "/search", "/inbox", "/settings/account", "/signin", "//w/2026-03-18", "/W/2026-03-18"])(
    "%s is no calendar location",
    (path) => {
      expect(parseCalendarLocation(path, {}, TODAY)).toBeNull();
    },
  );
});

describe("calendarTarget", () => {
  it.each([
    [{ view: "week", anchor: "2026-03-18" }, "/w/2026-03-18"],
    [{ view: "day", anchor: "2026-03-18" }, "/d/2026-03-18"],
    [{ view: "3day", anchor: "2026-03-18" }, "/3d/2026-03-18"],
    [{ view: "month", anchor: "2026-03-18" }, "/m/2026-03"],
    [{ view: "agenda", anchor: "2026-03-18" }, "/a?date=2026-03-18"],
  ] as const)("writes %o as %s", (location, href) => {
    expect(calendarHref(calendarTarget(location, {}))).toBe(href);
  });

  it("carries set, p and e over and drops everything else", () => {
    const target = calendarTarget({ view: "week", anchor: "2026-03-18" }, "?set=family&p=u1&e=ev9&q=dentist&date=2026-01-01");
    expect(target).toEqual({ pathname: "/w/2026-03-18", search: { set: "family", p: "u1", e: "ev9" } });
  });

  it("lets the caller's search win, also to remove a value", () => {
    const current = { set: "family", p: "u1", e: "ev9" };
    expect(calendarTarget({ view: "month", anchor: "2026-03-01" }, current, { e: undefined, p: "u2", q: "x" }).search).toEqual({
      set: "family",
      p: "u2",
      q: "x",
    });
    expect(calendarTarget({ view: "agenda", anchor: "2026-03-18" }, current, { set: "", e: 5 }).search).toEqual({ p: "u1", date: "2026-03-18" });
  });

  it("round-trips through the parser", () => {
    for (const location of [
      { view: "week", anchor: "2026-03-18" },
      { view: "day", anchor: "2024-02-29" },
      { view: "3day", anchor: "2026-12-31" },
      { view: "month", anchor: "2026-03-01" },
      { view: "agenda", anchor: "2026-04-01" },
    ] as const) {
      const href = calendarHref(calendarTarget(location, { set: "a b&c" }));
      const url = new URL(href, "app://localhost");
      expect(parseCalendarLocation(url.pathname, url.search, TODAY)).toEqual(location);
      expect(url.searchParams.get("set")).toBe("a b&c");
    }
  });
});

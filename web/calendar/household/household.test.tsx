// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CalendarItem, Principal, type Me } from "@pellory/contract";
import { eventView } from "../views/testViews";
import { crossedWallHour, inDimWindow } from "./kiosk";
import { buildHouseholdModel, colourOf, defaultBy, householdPrincipals, householdTarget, householdTitle } from "./model";
import { useKioskClock, type KioskClock } from "./useKioskClock";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ms = (iso: string) => Date.parse(iso);

describe("crossedWallHour", () => {
  it.each([
    ["03:00 passed on an ordinary night", "2026-03-04T08:59:50Z", "2026-03-04T09:00:20Z", "America/Chicago", true],
    ["the tick ending exactly at 03:00", "2026-03-04T08:59:30Z", "2026-03-04T09:00:00Z", "America/Chicago", true],
    ["the tick starting exactly at 03:00", "2026-03-04T09:00:00Z", "2026-03-04T09:00:30Z", "America/Chicago", false],
    ["an afternoon tick", "2026-03-04T20:00:00Z", "2026-03-04T20:00:30Z", "America/Chicago", false],
    // Spring forward: 02:00 to 03:00 skipped, so 03:00 CDT is 08:00 UTC.
    ["the spring-forward night", "2026-03-08T07:59:50Z", "2026-03-08T08:00:10Z", "America/Chicago", true],
    // Fall back: 01:00 repeats; 03:00 CST is 09:00 UTC.
    ["the fall-back night", "2026-11-01T08:59:50Z", "2026-11-01T09:00:10Z", "America/Chicago", true],
    ["the fall-back night's repeated hour, before 03:00", "2026-11-01T06:59:50Z", "2026-11-01T07:00:10Z", "America/Chicago", false],
    ["a gap of two days between ticks", "2026-03-04T12:00:00Z", "2026-03-06T12:00:00Z", "America/Chicago", true],
    ["a clock that went back", "2026-03-04T09:00:20Z", "2026-03-04T08:59:50Z", "America/Chicago", false],
    ["another zone's night", "2026-03-04T01:59:50Z", "2026-03-04T02:00:10Z", "Europe/Berlin", true],
  ])("%s", (_name, before, now, zone, crossed) => {
    expect(crossedWallHour(ms(before), ms(now), zone)).toBe(crossed);
  });
});

describe("inDimWindow", () => {
  it.each([
    ["21:59", "2026-03-05T03:59:00Z", false],
    ["22:00", "2026-03-05T04:00:00Z", true],
    ["midnight", "2026-03-05T06:00:00Z", true],
    ["05:59", "2026-03-05T11:59:00Z", true],
    ["06:00", "2026-03-05T12:00:00Z", false],
    // On the spring-forward day the offset changes at 02:00: 06:00 CDT is 11:00 UTC.
    ["06:00 after the spring change", "2026-03-08T11:00:00Z", false],
    ["05:59 after the spring change", "2026-03-08T10:59:00Z", true],
  ])("%s in Chicago", (_name, at, dim) => {
    expect(inDimWindow(ms(at), "America/Chicago")).toBe(dim);
  });
});

const userId = "0190a1b2-0000-7000-8000-000000000001";
const samId = "0190a1b2-0000-7000-8000-000000000002";
const zoeId = "0190a1b2-0000-7000-8000-000000000003";
const principal = (id: string, kind: "self" | "delegate", name: string, hue: number) =>
  Principal.parse({ userId: id, kind, displayName: name, email: `p${hue}@pellory.test`, hue, delegationId: null });
const me: Me = {
  user: { id: userId } as Me["user"],
  principals: [principal(zoeId, "delegate", "Zoë Ng", 120), principal(userId, "self", "Alex Morgan", 215), principal(samId, "delegate", "Sam Rivera", 5)],
};
const calendar = (id: string, tenantId: string, name: string, color: string | null) => CalendarItem.parse({
  id, tenantId, connectionId: "0190a1b2-0000-7000-8000-0000000000d1", providerCalendarId: id, name, color, timeZone: null,
  isPrimary: false, isDefault: false, syncEnabled: true, capabilities: { canInvite: true, recurrenceScopes: ["series"], writable: true },
  lastSyncAt: null, createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z", provider: "google",
  connectionStatus: "active",
  access: { role: "owner", visibility: "full", canCreate: true, edit: "all", delete: "all", canInvite: true, mode: null, grantId: null, preset: null },
});
const cal = (n: number) => `0190a1b2-0000-7000-8000-0000000000c${n}`;

describe("the household model", () => {
  const principals = householdPrincipals(me, "en-US");
  const calendars = new Map([
    [userId, [calendar(cal(1), userId, "Personal", "#1A73E8"), calendar(cal(2), userId, "Work", "#7B3FE4"), calendar(cal(3), userId, "Side", null), calendar(cal(4), userId, "Club", "#F4511E")]],
    [samId, [calendar(cal(5), samId, "Sam – Work", "#039BE5")]],
  ]);
  const events = [
    eventView({ calendarId: cal(2), principalId: userId }),
    eventView({ calendarId: cal(5), principalId: samId }),
    eventView({ calendarId: cal(9), principalId: samId }),
    eventView({ calendarId: cal(1), principalId: "0190a1b2-0000-7000-8000-0000000000ff" }),
  ];

  it("puts the user first and the others by name", () => {
    expect(principals.map((p) => p.displayName)).toEqual(["Alex Morgan", "Sam Rivera", "Zoë Ng"]);
  });

  it.each([
    ["nobody else has calendars", new Map([[userId, calendars.get(userId)!]]), "calendar"],
    ["one other person has calendars", calendars, "person"],
    ["no calendars at all", new Map(), "calendar"],
  ])("the default lanes when %s", (_name, byUser, by) => {
    expect(defaultBy(principals, byUser as never)).toBe(by);
  });

  it("makes a lane per person, with the calendars' names or none, and fills by calendar order", () => {
    const model = buildHouseholdModel({ principals, calendarsByUser: calendars, events, by: "person", hiddenCalendars: { [cal(3)]: true }, userId });
    expect(model.lanes.map((l) => [l.id, l.label, l.hue, l.description])).toEqual([
      [userId, "Alex Morgan (you)", "cyan", "Personal · Work · Club"],
      [samId, "Sam Rivera", "rose", "Sam – Work"],
      [zoeId, "Zoë Ng", "lime", "No calendars"],
    ]);
    expect([cal(1), cal(2), cal(4), cal(5)].map((id) => model.colours.get(id)?.colour)).toEqual([
      { kind: "person", hue: "cyan", fill: 1 }, { kind: "person", hue: "cyan", fill: 2 }, { kind: "person", hue: "cyan", fill: 3 },
      { kind: "person", hue: "rose", fill: 1 },
    ]);
    // The principal no one shows is left out; the unknown calendar's event stays, in the household hue.
    expect(model.items.map((i) => i.calendarId)).toEqual([cal(2), cal(5), cal(9)]);
    expect(model.items.every((i) => !i.readOnly)).toBe(true);
    expect(colourOf(model, model.items[2]!)).toEqual({ kind: "person", hue: "green" });
  });

  it("makes a lane per calendar, its events gathered under the calendar's id", () => {
    const model = buildHouseholdModel({ principals, calendarsByUser: calendars, events, by: "calendar", hiddenCalendars: { [cal(2)]: true }, userId });
    expect(model.lanes.map((l) => [l.label, l.description, l.principalIds])).toEqual([
      ["Personal", "You", [cal(1)]], ["Side", "You", [cal(3)]], ["Club", "You", [cal(4)]], ["Sam – Work", "Sam Rivera", [cal(5)]],
    ]);
    expect(model.items.map((i) => i.principalId)).toEqual([cal(5), cal(9)]);
    // By calendar each lane takes its calendar's own hue, not its owner's.
    expect(model.colours.get(cal(5))?.colour).toEqual({ kind: "person", hue: "blue", fill: 1 });
  });
});

describe("titles", () => {
  it.each([
    ["lanes", "2026-03-04", { start: "2026-03-04", days: 1 }, "Wednesday, March 4"],
    ["overlay", "2026-12-31", { start: "2026-12-31", days: 1 }, "Thursday, December 31"],
    ["week", "2026-03-04", { start: "2026-03-02", days: 7 }, "Week of Mon, Mar 2, 2026"],
  ] as const)("the %s layout", (layout, date, range, title) => {
    expect(householdTitle(layout, date, range, "en-US")).toBe(title);
  });
});

describe("navigation within the page", () => {
  it.each([
    ["a layout choice replaces", {}, { layout: "week" }, undefined, "/household/2026-03-04?layout=week", true],
    ["choosing lanes removes the layout", { layout: "overlay" as const, by: "person" as const }, { layout: undefined }, undefined, "/household/2026-03-04?by=person", true],
    ["a new date pushes", { layout: "week" as const }, {}, "2026-03-11", "/household/2026-03-11?layout=week", false],
    ["kiosk on pushes", {}, { kiosk: "1" }, undefined, "/household/2026-03-04?kiosk=1", false],
    ["kiosk off replaces", { kiosk: "1" as const }, { kiosk: undefined }, undefined, "/household/2026-03-04", true],
  ])("%s", (_name, search, patch, date, href, replace) => {
    expect(householdTarget("2026-03-04", search, patch, date)).toEqual({ href, replace });
  });
});

describe("useKioskClock", () => {
  let root: Root | null = null;
  let clock: KioskClock;
  const rollovers: number[] = [];
  function Probe({ kiosk, date }: { kiosk: boolean; date: string }) {
    clock = useKioskClock(kiosk, date, "America/Chicago", () => rollovers.push(Date.now()));
    return null;
  }
  const mount = (kiosk: boolean, date: string) => {
    root ??= createRoot(document.createElement("div"));
    act(() => root!.render(<Probe kiosk={kiosk} date={date} />));
  };
  afterEach(() => {
    act(() => root?.unmount());
    root = null;
    rollovers.length = 0;
    vi.useRealTimers();
  });

  it("moves a past date to today at the first tick after 03:00, and leaves today alone", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-05T08:59:45Z")); // 02:59:45 in Chicago
    mount(true, "2026-03-04");
    expect(rollovers).toEqual([]);
    act(() => vi.advanceTimersByTime(30_000));
    expect(rollovers).toHaveLength(1);
    // Today shown: the day goes by without a move, until the next 03:00 makes it yesterday.
    mount(true, "2026-03-05");
    act(() => vi.advanceTimersByTime(60_000));
    expect(rollovers).toHaveLength(1);
    vi.setSystemTime(new Date("2026-03-06T08:59:50Z"));
    act(() => vi.advanceTimersByTime(30_000));
    expect(rollovers).toHaveLength(2);
  });

  it("the first tick only records its time, so turning kiosk on after 03:00 does not roll over", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-05T09:00:10Z"));
    mount(true, "2026-03-01");
    act(() => vi.advanceTimersByTime(30_000));
    expect(rollovers).toEqual([]);
  });

  it("dims at 22:00 within a tick, a touch wakes it for a minute, and 06:00 undims", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-05T03:59:50Z")); // 21:59:50
    mount(true, "2026-03-04");
    expect(clock.dimmed).toBe(false);
    act(() => vi.advanceTimersByTime(30_000));
    expect(clock.dimmed).toBe(true);
    act(() => clock.wake());
    expect(clock.dimmed).toBe(false);
    act(() => vi.advanceTimersByTime(30_000));
    expect(clock.dimmed).toBe(false);
    act(() => vi.advanceTimersByTime(60_000));
    expect(clock.dimmed).toBe(true);
    vi.setSystemTime(new Date("2026-03-05T11:59:50Z")); // 05:59:50
    act(() => vi.advanceTimersByTime(30_000));
    expect(clock.dimmed).toBe(false);
  });

  it("never dims or ticks outside kiosk mode", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-05T05:00:00Z")); // 23:00
    mount(false, "2026-03-01");
    vi.setSystemTime(new Date("2026-03-05T09:00:10Z"));
    act(() => vi.advanceTimersByTime(60_000));
    expect(clock.dimmed).toBe(false);
    expect(rollovers).toEqual([]);
  });
});

import { afterEach, describe, expect, it } from "vitest";
import {
  browserTimeZone,
  displayZone,
  isFreshUtcAccount,
  isUtcAlias,
  timeZoneList,
  utcZoneAliases,
  zoneCity,
  zoneDisplayName,
  zoneLabel,
  zonePromptChoice,
} from "./zones";

const NOW = Date.parse("2026-03-17T12:00:00Z");
const minutesAgo = (m: number) => new Date(NOW - m * 60_000).toISOString();

function user(timeZone: string, createdMinutesAgo: number, updatedAfterSeconds: number) {
  const createdAt = minutesAgo(createdMinutesAgo);
  return { timeZone, createdAt, updatedAt: new Date(Date.parse(createdAt) + updatedAfterSeconds * 1000).toISOString() };
}

describe("zone names", () => {
  it.each([
    ["Etc/UTC", "UTC"],
    ["UTC", "UTC"],
    ["Europe/London", "Europe/London"],
  ])("displays %s as %s", (zone, shown) => {
    expect(displayZone(zone)).toBe(shown);
  });

  it("knows exactly the eighteen UTC aliases", () => {
    expect(utcZoneAliases).toHaveLength(18);
    expect(new Set(utcZoneAliases).size).toBe(18);
    for (const zone of ["Etc/GMT", "GMT-0", "Greenwich", "Zulu", "Etc/Universal"]) expect(isUtcAlias(zone)).toBe(true);
    for (const zone of ["Europe/London", "Etc/GMT+1", "Africa/Abidjan", "utc"]) expect(isUtcAlias(zone)).toBe(false);
  });

  it.each([
    ["America/New_York", "New York"],
    ["America/Argentina/Buenos_Aires", "Buenos Aires"],
    ["UTC", "UTC"],
    ["Australia/Lord_Howe", "Lord Howe"],
  ])("city of %s is %s", (zone, city) => {
    expect(zoneCity(zone)).toBe(city);
  });

  it.each([
    ["America/New_York", "en-US", "Eastern Time", "Eastern Time (New York)"],
    ["Europe/Berlin", "en-US", "Central European Time", "Central European Time (Berlin)"],
    ["Asia/Kolkata", "en-US", "India Standard Time", "India Standard Time (Kolkata)"],
    // Only an offset is known for these: the city stands in.
    ["Etc/GMT+5", "en-US", "GMT+5", "GMT+5"],
    ["Etc/UTC", "en-US", "UTC", "UTC"],
  ])("%s in %s is called %s", (zone, locale, name, label) => {
    expect(zoneDisplayName(zone, locale, NOW)).toBe(name);
    expect(zoneLabel(zone, locale, NOW)).toBe(label);
  });

  it("falls back to the city when the formatter refuses the zone", () => {
    expect(zoneDisplayName("Not/A_Zone", "en-US", NOW)).toBe("A Zone");
  });
});

describe("zone list", () => {
  const intl = Intl as unknown as { supportedValuesOf?: unknown };
  const original = intl.supportedValuesOf;
  afterEach(() => {
    intl.supportedValuesOf = original;
  });

  it("offers the platform's zones", () => {
    const list = timeZoneList();
    expect(list.length).toBeGreaterThan(300);
    expect(list).toContain("Australia/Lord_Howe");
  });

  it.each([
    ["missing", undefined],
    ["empty", () => []],
    ["throwing", () => {
      throw new RangeError("no");
    }],
  ])("offers exactly four zones when the platform's list is %s", (_n, replacement) => {
    intl.supportedValuesOf = replacement;
    expect(timeZoneList()).toEqual(["UTC", "America/Chicago", "America/New_York", "Europe/London"]);
  });
});

describe("browser zone", () => {
  const originalTz = process.env.TZ;
  afterEach(() => {
    if (originalTz === undefined) delete process.env.TZ;
    else process.env.TZ = originalTz;
  });

  it.each(["Europe/Paris", "Australia/Lord_Howe", "UTC"])("reads %s from the platform", (zone) => {
    process.env.TZ = zone;
    expect(browserTimeZone()).toBe(zone);
  });
});

describe("zone adoption", () => {
  it.each([
    ["fresh account", user("UTC", 10, 3), "Europe/Paris", { kind: "adopt", zone: "Europe/Paris" }],
    ["created just now", user("UTC", -1, 0), "Europe/Paris", { kind: "adopt", zone: "Europe/Paris" }],
    ["20 minutes old", user("UTC", 20, 3), "Europe/Paris", { kind: "offer", zone: "Europe/Paris" }],
    ["updated later", user("UTC", 10, 6), "Europe/Paris", { kind: "offer", zone: "Europe/Paris" }],
    ["browser on Etc/GMT", user("UTC", 10, 3), "Etc/GMT", { kind: "none" }],
    ["browser on UTC, old account", user("UTC", 60, 3), "UTC", { kind: "none" }],
    ["no browser zone", user("UTC", 10, 3), null, { kind: "none" }],
    ["kept UTC", user("Etc/UTC", 10, 3), "Europe/Paris", { kind: "none" }],
    ["own zone", user("America/New_York", 10, 3), "Europe/Paris", { kind: "none" }],
  ])("%s", (_n, u, browser, choice) => {
    expect(zonePromptChoice(u, browser, NOW)).toEqual(choice);
  });

  it.each([
    [{ timeZone: "UTC", createdAt: "soon", updatedAt: minutesAgo(1) }, false],
    [{ timeZone: "UTC", createdAt: minutesAgo(15), updatedAt: minutesAgo(15) }, true],
    [{ timeZone: "UTC", createdAt: minutesAgo(15.01), updatedAt: minutesAgo(15.01) }, false],
    [{ timeZone: "UTC", createdAt: minutesAgo(-15), updatedAt: minutesAgo(-15) }, true],
    [{ timeZone: "UTC", createdAt: minutesAgo(5), updatedAt: new Date(NOW - 5 * 60_000 - 5_000).toISOString() }, true],
    [{ timeZone: "Etc/UTC", createdAt: minutesAgo(1), updatedAt: minutesAgo(1) }, false],
  ])("freshness of %o is %s", (u, fresh) => {
    expect(isFreshUtcAccount(u, NOW)).toBe(fresh);
  });
});

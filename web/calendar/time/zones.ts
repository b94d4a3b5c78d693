import { isValidTimeZone } from "@pellory/contract";
import { nowMs, type Now } from "./instants";
import { zonedFormat } from "./format";

const FALLBACK_ZONES = ["UTC", "America/Chicago", "America/New_York", "Europe/London"];

/** The zones a user can pick: the platform's list, or a short fallback where it has none. */
export function timeZoneList(): string[] {
  const supported = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf;
  if (typeof supported === "function") {
    try {
      const list = supported.call(Intl, "timeZone");
      if (Array.isArray(list) && list.length > 0) return [...list];
    } catch {
      // Falls through to the fixed list.
    }
  }
  return [...FALLBACK_ZONES];
}

/** `Etc/UTC` is shown as `UTC`; every other zone as it is. */
export function displayZone(zone: string): string {
  return zone === "Etc/UTC" ? "UTC" : zone;
}

export const utcZoneAliases: readonly string[] = Object.freeze([
  "UTC",
  "Etc/UTC",
  "UCT",
  "Etc/UCT",
  "Universal",
  "Etc/Universal",
  "Zulu",
  "Etc/Zulu",
  "GMT",
  "Etc/GMT",
  "GMT0",
  "Etc/GMT0",
  "GMT+0",
  "Etc/GMT+0",
  "GMT-0",
  "Etc/GMT-0",
  "Greenwich",
  "Etc/Greenwich",
]);

const utcAliasSet = new Set(utcZoneAliases);

export function isUtcAlias(zone: string): boolean {
  return utcAliasSet.has(zone);
}

/** The zone the browser itself runs in, when it reports a plausible one. */
export function browserTimeZone(): string | null {
  try {
    const zone: unknown = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    if (typeof zone !== "string" || zone.length > 64 || !/^[A-Za-z]/.test(zone)) return null;
    return isValidTimeZone(zone) ? zone : null;
  } catch {
    return null;
  }
}

/** What the zone-adoption logic needs of the signed-in user. */
export interface ZoneUser {
  timeZone: string;
  createdAt: string;
  updatedAt: string;
}

export type ZoneChoice = { kind: "none" } | { kind: "adopt"; zone: string } | { kind: "offer"; zone: string };

const FRESH_UPDATE_MS = 5_000;
const FRESH_AGE_MS = 900_000;

/** A brand-new account still on the service's default zone. */
export function isFreshUtcAccount(user: ZoneUser, now: Now = Date.now()): boolean {
  if (user.timeZone !== "UTC") return false;
  const created = Date.parse(user.createdAt);
  const updated = Date.parse(user.updatedAt);
  if (!Number.isFinite(created) || !Number.isFinite(updated)) return false;
  if (Math.abs(updated - created) > FRESH_UPDATE_MS) return false;
  return Math.abs(nowMs(now) - created) <= FRESH_AGE_MS;
}

export function zonePromptChoice(user: ZoneUser, browserZone: string | null, now: Now = Date.now()): ZoneChoice {
  if (user.timeZone !== "UTC" || !browserZone || isUtcAlias(browserZone)) return { kind: "none" };
  if (isFreshUtcAccount(user, now)) return { kind: "adopt", zone: browserZone };
  return { kind: "offer", zone: browserZone };
}

/** The last part of a zone name, underscores as spaces: New York for America/New_York. */
export function zoneCity(zone: string): string {
  const slash = zone.lastIndexOf("/");
  return zone.slice(slash + 1).replace(/_/g, " ");
}

/** The zone's generic name in a locale (Eastern Time), or its city when the platform only has an offset. */
export function zoneDisplayName(zone: string, locale: string, now: Now = Date.now()): string {
  try {
    const parts = zonedFormat(locale, zone, { timeZoneName: "longGeneric" }).formatToParts(nowMs(now));
    const name = parts.find((p) => p.type === "timeZoneName")?.value;
    if (!name || /^GMT[+\-\u2212]/.test(name)) return zoneCity(zone);
    return name;
  } catch {
    return zoneCity(zone);
  }
}

/** The display name, followed by the city in parentheses when they differ. */
export function zoneLabel(zone: string, locale: string, now: Now = Date.now()): string {
  const name = zoneDisplayName(zone, locale, now);
  const city = zoneCity(zone);
  return name === city ? name : `${name} (${city})`;
}

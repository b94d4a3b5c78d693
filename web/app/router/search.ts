import { isIsoDate } from "@pellory/contract";
import { safeInAppPath } from "../../design/format/paths";
import type { AuthCallbackSearch, SignInSearch } from "../../account/signin/search";

export type { AuthCallbackSearch, SignInSearch };

// Search parameters reach the router as raw text: an address typed by hand or handed over by a
// deep link must keep "?q=true" as the text "true" and "?q=1e3" as "1e3". Values only become
// numbers when the app itself navigates with one, which the cleaning rules accept too.

export type RawSearch = Record<string, unknown>;

/** Every value as the address wrote it; a repeated key keeps its first value. */
export function parseRawSearch(searchStr: string): RawSearch {
  const text = searchStr.startsWith("?") ? searchStr.slice(1) : searchStr;
  const out: RawSearch = {};
  for (const [key, value] of new URLSearchParams(text)) {
    if (!(key in out)) out[key] = value;
  }
  return out;
}

/** Texts as they are, numbers and booleans as their text; anything else (and undefined) is left out. */
export function stringifyRawSearch(search: RawSearch): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(search)) {
    if (typeof value === "string") params.set(key, value);
    else if (typeof value === "number" && Number.isFinite(value)) params.set(key, String(value));
    else if (typeof value === "boolean") params.set(key, String(value));
  }
  const query = params.toString();
  return query ? `?${query}` : "";
}

/** A text of 1 to `max` characters (a number as its decimal text), else absent. */
export function searchText(value: unknown, max = 200): string | undefined {
  const text = typeof value === "number" && Number.isFinite(value) ? String(value) : value;
  if (typeof text !== "string" || text.length === 0 || text.length > max) return undefined;
  return text;
}

/** An in-app path to go to afterwards, else absent. */
export function safeRedirectParam(value: unknown): string | undefined {
  const text = searchText(value, 2048);
  if (text === undefined) return undefined;
  const safe = safeInAppPath(text, "");
  return safe === "" ? undefined : safe;
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[]): T | undefined {
  const text = searchText(value);
  return text !== undefined && (allowed as readonly string[]).includes(text) ? (text as T) : undefined;
}

/** Leaves out the keys whose value is undefined, so a dropped parameter is absent. */
function compact<T extends Record<string, unknown>>(values: T): Partial<T> {
  const out: Partial<T> = {};
  for (const [key, value] of Object.entries(values)) {
    if (value !== undefined) (out as Record<string, unknown>)[key] = value;
  }
  return out;
}

const isoDateTimeStart = /^\d{4}-\d{2}-\d{2}T/;

function isDateTime(value: string): boolean {
  return isoDateTimeStart.test(value) && isIsoDate(value.slice(0, 10)) && !Number.isNaN(Date.parse(value));
}


export function cleanSignInSearch(raw: RawSearch): SignInSearch {
  const deleted = searchText(raw.deleted) === "1" ? ("1" as const) : undefined;
  const until = deleted ? searchText(raw.until) : undefined;
  return compact({
    redirect: safeRedirectParam(raw.redirect),
    error: searchText(raw.error),
    deleted,
    until: until !== undefined && isDateTime(until) ? until : undefined,
  });
}


export function cleanAuthCallbackSearch(raw: RawSearch): AuthCallbackSearch {
  return compact({ next: safeRedirectParam(raw.next) });
}

export const onboardingSteps = ["profile", "connect", "calendars", "set"] as const;
export type OnboardingStep = (typeof onboardingSteps)[number];

export interface OnboardingSearch {
  step?: OnboardingStep;
  connection?: string;
}

export function cleanOnboardingSearch(raw: RawSearch): OnboardingSearch {
  return compact({ step: oneOf(raw.step, onboardingSteps), connection: searchText(raw.connection, 64) });
}

export interface ShellSearch {
  set?: string;
  p?: string;
  e?: string;
}

export function cleanShellSearch(raw: RawSearch): ShellSearch {
  return compact({ set: searchText(raw.set), p: searchText(raw.p), e: searchText(raw.e) });
}

export interface AgendaSearch {
  date?: string;
}

export function cleanAgendaSearch(raw: RawSearch): AgendaSearch {
  return compact({ date: searchText(raw.date) });
}

export interface SearchPageSearch {
  q?: string;
}

export function cleanSearchPageSearch(raw: RawSearch): SearchPageSearch {
  return compact({ q: searchText(raw.q) });
}

export const auditWhats = ["events", "proposals", "access", "accounts"] as const;
export const auditSinces = ["7d", "30d", "90d", "all"] as const;

export interface AuditSearch {
  who?: string;
  delegate?: string;
  target?: string;
  what?: (typeof auditWhats)[number];
  since?: (typeof auditSinces)[number];
}

export function cleanAuditSearch(raw: RawSearch): AuditSearch {
  return compact({
    who: searchText(raw.who),
    delegate: searchText(raw.delegate),
    target: searchText(raw.target),
    what: oneOf(raw.what, auditWhats),
    since: oneOf(raw.since, auditSinces),
  });
}

export const householdLayouts = ["lanes", "overlay", "week"] as const;
export const householdBys = ["person", "calendar"] as const;

export interface HouseholdSearch {
  layout?: (typeof householdLayouts)[number];
  by?: (typeof householdBys)[number];
  kiosk?: "1";
}

export function cleanHouseholdSearch(raw: RawSearch): HouseholdSearch {
  return compact({
    layout: oneOf(raw.layout, householdLayouts),
    by: oneOf(raw.by, householdBys),
    kiosk: raw.kiosk === "1" || raw.kiosk === 1 ? ("1" as const) : undefined,
  });
}

export interface SettingsSearch {
  access?: string;
  delete?: "1";
  /** The outcome of a provider connection, which the connections section reports. */
  connected?: string;
  error?: string;
  provider?: string;
}

export function cleanSettingsSearch(raw: RawSearch): SettingsSearch {
  return compact({
    access: searchText(raw.access),
    delete: searchText(raw.delete) === "1" ? ("1" as const) : undefined,
    connected: searchText(raw.connected),
    error: searchText(raw.error),
    provider: searchText(raw.provider),
  });
}

/**
 * The route's own keys are all named in the result, a dropped one as undefined, so a raw value
 * that failed its rule cannot show through from the address.
 */
export function routeSearch<T extends object>(keys: readonly (keyof T & string)[], clean: (raw: RawSearch) => T) {
  return (raw: RawSearch): T => {
    const cleaned = clean(raw) as Record<string, unknown>;
    const out: Record<string, unknown> = {};
    for (const key of keys) out[key] = cleaned[key];
    return out as T;
  };
}

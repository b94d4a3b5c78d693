import { describe, expect, it } from "vitest";
import {
  cleanAgendaSearch,
  cleanAuditSearch,
  cleanAuthCallbackSearch,
  cleanHouseholdSearch,
  cleanOnboardingSearch,
  cleanSearchPageSearch,
  cleanSettingsSearch,
  cleanShellSearch,
  cleanSignInSearch,
  parseRawSearch,
  safeRedirectParam,
  searchText,
  stringifyRawSearch,
} from "./search";

describe("searchText", () => {
  it.each([
    ["a text", "week", undefined, "week"],
    ["a number as decimal text", 42, undefined, "42"],
    ["a fraction", 1.5, undefined, "1.5"],
    ["the empty text", "", undefined, undefined],
    ["exactly the maximum", "x".repeat(200), undefined, "x".repeat(200)],
    ["one over the maximum", "x".repeat(201), undefined, undefined],
    ["a smaller maximum", "x".repeat(65), 64, undefined],
    ["a boolean", true, undefined, undefined],
    ["an object", { a: 1 }, undefined, undefined],
    ["an array", ["a"], undefined, undefined],
    ["absent", undefined, undefined, undefined],
    ["not a finite number", Number.NaN, undefined, undefined],
  ])("%s", (_, value, max, expected) => {
    expect(searchText(value, max)).toBe(expected);
  });
});

describe("safeRedirectParam", () => {
  it.each([
    ["/w/2026-03-02?set=abc", "/w/2026-03-02?set=abc"],
    ["/settings/account#profile", "/settings/account#profile"],
    ["//evil.example/x", undefined],
    ["https://evil.example/", undefined],
    ["javascript:alert(1)", undefined],
    ["/\\evil.example", undefined],
    ["w/2026-03-02", undefined],
    ["", undefined],
    [`/${"a".repeat(2047)}`, `/${"a".repeat(2047)}`],
    [`/${"a".repeat(2048)}`, undefined],
    [7, undefined],
  ])("%j", (value, expected) => {
    expect(safeRedirectParam(value)).toBe(expected);
  });
});

describe("search parameters as the address writes them", () => {
  it.each([
    ["?q=true", { q: "true" }],
    ["?q=1e3", { q: "1e3" }],
    ["?q=%7B%22a%22%3A1%7D", { q: '{"a":1}' }],
    ["?q=null&kiosk=1", { q: "null", kiosk: "1" }],
    ["?q=a&q=b", { q: "a" }],
    ["?q=", { q: "" }],
    ["q=plain+text", { q: "plain text" }],
    ["", {}],
  ])("%s", (text, expected) => {
    expect(parseRawSearch(text)).toEqual(expected);
  });

  it.each([
    [{ q: "true" }, "?q=true"],
    [{ q: "1e3", n: 5 }, "?q=1e3&n=5"],
    [{ redirect: "/w/2026-03-02?set=a b#x" }, "?redirect=%2Fw%2F2026-03-02%3Fset%3Da+b%23x"],
    [{ gone: undefined, obj: { a: 1 } }, ""],
  ])("%j is written as %s", (search, text) => {
    expect(stringifyRawSearch(search)).toBe(text);
    if (text) expect(parseRawSearch(text)).toMatchObject(Object.fromEntries(Object.entries(search).filter(([, v]) => typeof v === "string")));
  });
});

describe("route rules", () => {
  it.each([
    ["a redirect starting with two slashes is dropped", { redirect: "//evil.example" }, {}],
    ["a safe redirect is kept", { redirect: "/m/2026-03" }, { redirect: "/m/2026-03" }],
    ["deleted with an ISO date-time keeps both", { deleted: "1", until: "2026-03-09T14:30:00.000Z" }, { deleted: "1", until: "2026-03-09T14:30:00.000Z" }],
    ["deleted as the number 1", { deleted: 1, until: "2026-03-09T14:30:00Z" }, { deleted: "1", until: "2026-03-09T14:30:00Z" }],
    ["until without deleted is dropped", { until: "2026-03-09T14:30:00Z" }, {}],
    ["deleted other than 1 is dropped", { deleted: "yes", until: "2026-03-09T14:30:00Z" }, {}],
    ["until as a plain date is dropped", { deleted: "1", until: "2026-03-09" }, { deleted: "1" }],
    ["until on a day that does not exist is dropped", { deleted: "1", until: "2026-02-30T10:00:00Z" }, { deleted: "1" }],
    ["until that does not parse is dropped", { deleted: "1", until: "2026-03-09Tlater" }, { deleted: "1" }],
    ["an error code is kept as text", { error: "expired" }, { error: "expired" }],
    ["an empty error is dropped", { error: "" }, {}],
  ])("sign-in: %s", (_, raw, expected) => {
    expect(cleanSignInSearch(raw)).toEqual(expected);
  });

  it.each([
    [{ next: "/a?date=2026-03-02#top" }, { next: "/a?date=2026-03-02#top" }],
    [{ next: "https://evil.example" }, {}],
    [{ next: "" }, {}],
  ])("callback %j", (raw, expected) => {
    expect(cleanAuthCallbackSearch(raw)).toEqual(expected);
  });

  it.each([
    [{ step: "connect", connection: "c".repeat(64) }, { step: "connect", connection: "c".repeat(64) }],
    [{ step: "finish", connection: "c".repeat(65) }, {}],
    [{ step: "set" }, { step: "set" }],
  ])("onboarding %j", (raw, expected) => {
    expect(cleanOnboardingSearch(raw)).toEqual(expected);
  });

  it.each([
    [{ kiosk: "1", layout: "grid" }, { kiosk: "1" }],
    [{ kiosk: 1, layout: "lanes", by: "person" }, { kiosk: "1", layout: "lanes", by: "person" }],
    [{ kiosk: "true", by: "team" }, {}],
    [{ kiosk: "01", layout: "week", by: "calendar" }, { layout: "week", by: "calendar" }],
  ])("household %j", (raw, expected) => {
    expect(cleanHouseholdSearch(raw)).toEqual(expected);
  });

  it.each([
    [{ who: "u1", delegate: "u2", target: "ev", what: "access", since: "30d" }, { who: "u1", delegate: "u2", target: "ev", what: "access", since: "30d" }],
    [{ what: "everything", since: "1y" }, {}],
  ])("audit %j", (raw, expected) => {
    expect(cleanAuditSearch(raw)).toEqual(expected);
  });

  it.each([
    [cleanShellSearch, { set: "s1", p: "u1", e: "i1", other: "x" }, { set: "s1", p: "u1", e: "i1" }],
    [cleanShellSearch, { set: "", p: 5 }, { p: "5" }],
    [cleanAgendaSearch, { date: "2026-03-02" }, { date: "2026-03-02" }],
    [cleanSearchPageSearch, { q: "true" }, { q: "true" }],
    [cleanSearchPageSearch, { q: "" }, {}],
    [cleanSettingsSearch, { access: "g1", delete: "1" }, { access: "g1", delete: "1" }],
    [cleanSettingsSearch, { delete: "true" }, {}],
    [cleanSettingsSearch, { connected: "google", error: "x", provider: "zoho" }, { connected: "google", error: "x", provider: "zoho" }],
    [cleanSettingsSearch, { error: "e".repeat(200), provider: "p".repeat(201) }, { error: "e".repeat(200) }],
    [cleanSettingsSearch, { connected: "", error: 7 }, { error: "7" }],
    [cleanSettingsSearch, { connected: "\uD800\u0000" }, { connected: "\uD800\u0000" }],
  ] as const)("%o %j", (clean, raw, expected) => {
    expect((clean as (r: Record<string, unknown>) => unknown)(raw)).toEqual(expected);
  });
});

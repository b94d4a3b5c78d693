import { describe, expect, it } from "vitest";
import type { EventPatch, EventView } from "@pellory/contract";
import {
  draftView, findTarget, inScope, insertDraft, moveOccurrence, patchFields, patchInScope, removeInScope, sortSliceEvents,
  type CachedSlice,
} from "./index";

const P = "00000000-0000-7000-8000-00000000000a";
const CAL = "00000000-0000-7000-8000-0000000000c1";
const SERIES = "00000000-0000-7000-8000-0000000000e1";

type Loose = { [K in keyof EventView]?: unknown };

function view(id: string, start: string, end: string, extra: Loose = {}): EventView {
  return {
    redaction: "full", instanceId: id, eventId: id, calendarId: CAL, principalId: P, provider: "microsoft", start, end,
    allDay: false, timeZone: "UTC", status: "confirmed", transparency: "opaque", isException: false, recurrenceMasterId: null,
    source: "provider", proposal: null, own: true, readOnly: false,
    capabilities: { update: true, delete: true, move: true, invite: true, mode: null }, etag: "e1",
    title: `t-${id}`, description: "d", location: "l", visibility: "default", categories: [], organizer: null, attendees: [],
    conferenceUrl: null, rrule: null, selfResponse: null, ...extra,
  } as unknown as EventView;
}
const occ = (id: string, day: string, extra: Loose = {}) =>
  view(id, `2026-03-${day}T15:00:00.000Z`, `2026-03-${day}T15:30:00.000Z`, { eventId: SERIES, recurrenceMasterId: SERIES, ...extra });

function slice(week: string, setId: string | null, events: EventView[], principal = P): CachedSlice {
  const from = `2026-03-${week}T00:00:00.000Z`;
  const to = new Date(Date.parse(from) + 7 * 86_400_000).toISOString();
  return { key: ["events", principal, setId, `2026-03-${week}`], setId, from, to, events };
}
const ids = (events: readonly EventView[]) => events.map((e) => e.instanceId);
const byKey = (updates: { key: readonly unknown[]; events: EventView[] }[]) =>
  Object.fromEntries(updates.map((u) => [String(u.key[2]) + "/" + String(u.key[3]), u.events]));

describe("inserting a draft", () => {
  const draft = { title: "New", start: { instant: "2026-03-04T10:00:00.000Z", timeZone: "Europe/Berlin" }, end: { instant: "2026-03-04T11:00:00.000Z", timeZone: "Europe/Berlin" } };

  it("builds a read-only full view, provider google when the calendar has nothing cached", () => {
    const v = draftView([], P, CAL, draft, "00000000-0000-7000-8000-0000000000ff");
    expect(v).toMatchObject({
      redaction: "full", instanceId: "00000000-0000-7000-8000-0000000000ff", eventId: null, provider: "google", allDay: false,
      timeZone: "Europe/Berlin", status: "confirmed", transparency: "opaque", own: true, readOnly: true, etag: null,
      capabilities: { update: false, delete: false, move: false, invite: false, mode: null }, description: null, location: null,
      visibility: "default", categories: [], attendees: [], rrule: null, conferenceUrl: null, source: "provider",
    });
    expect(draftView([slice("02", null, [view("a", "2026-03-03T10:00:00.000Z", "2026-03-03T11:00:00.000Z")])], P, CAL, draft).provider).toBe("microsoft");
  });

  it("makes all-day times UTC midnights with no zone", () => {
    const v = draftView([], P, CAL, { title: "Trip", start: { date: "2026-03-05" }, end: { date: "2026-03-07" } });
    expect(v).toMatchObject({ start: "2026-03-05T00:00:00.000Z", end: "2026-03-07T00:00:00.000Z", allDay: true, timeZone: null });
  });

  it("goes into the overlapping slices of all calendars and of the hook's set, sorted", () => {
    const early = view("a", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z");
    const sameStartShorter = view("b", "2026-03-04T10:00:00.000Z", "2026-03-04T10:15:00.000Z");
    const slices = [slice("02", null, [early, sameStartShorter]), slice("02", "set-1", []), slice("02", "set-2", []), slice("09", null, [])];
    const v = draftView(slices, P, CAL, draft, "n");
    const out = byKey(insertDraft(slices, v, "set-1"));
    expect(Object.keys(out).sort()).toEqual(["null/2026-03-02", "set-1/2026-03-02"]);
    expect(ids(out["null/2026-03-02"]!)).toEqual(["a", "n", "b"]);
  });
});

describe("moving an occurrence", () => {
  const a = view("a", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z");
  const to = { instant: "2026-03-10T09:00:00.000Z", timeZone: "UTC" }, toEnd = { instant: "2026-03-10T10:00:00.000Z", timeZone: "UTC" };

  it("moves it in every slice of the sets that held it", () => {
    const slices = [slice("02", null, [a]), slice("02", "s1", [a]), slice("09", null, []), slice("09", "s1", []), slice("09", "s2", [])];
    const out = byKey(moveOccurrence(slices, "a", to, toEnd));
    expect(Object.keys(out).sort()).toEqual(["null/2026-03-02", "null/2026-03-09", "s1/2026-03-02", "s1/2026-03-09"]);
    expect(out["null/2026-03-02"]).toEqual([]);
    expect(out["s1/2026-03-09"]![0]).toMatchObject({ instanceId: "a", start: "2026-03-10T09:00:00.000Z", end: "2026-03-10T10:00:00.000Z" });
  });

  it.each([
    ["no occurrence id", null, {}],
    ["not cached", "zz", {}],
    ["propose mode", "a", { capabilities: { update: true, delete: true, move: true, invite: false, mode: "propose" } }],
  ] as const)("changes nothing with %s", (_n, id, extra) => {
    expect(moveOccurrence([slice("02", null, [{ ...a, ...extra } as EventView])], id, to, toEnd)).toEqual([]);
  });

  it("turns into an all-day view when moved to a date", () => {
    const [u] = moveOccurrence([slice("02", null, [a])], "a", { date: "2026-03-05" }, { date: "2026-03-06" });
    expect(u!.events[0]).toMatchObject({ allDay: true, timeZone: null, start: "2026-03-05T00:00:00.000Z", end: "2026-03-06T00:00:00.000Z" });
  });
});

describe("scope", () => {
  const s2 = occ("o2", "02"), s4 = occ("o4", "04"), s5 = occ("o5", "05", { isException: true, eventId: "00000000-0000-7000-8000-0000000000e2" });
  const proposed = occ("o6", "06", { proposal: { id: "p", state: "pending", proposedBy: { userId: "u", name: "U" } } as unknown as EventView["proposal"] });
  const single = view("x", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z");

  it.each([
    ["the target itself, any scope", s4, s4, "instance", true],
    ["another occurrence with scope instance", s5, s4, "instance", false],
    ["a later occurrence with scope following", s5, s4, "following", true],
    ["an earlier occurrence with scope following", s2, s4, "following", false],
    ["an earlier occurrence with scope series", s2, s4, "series", true],
    ["an occurrence carrying a proposal", proposed, s4, "series", false],
    ["an unrelated event", single, s4, "series", false],
  ] as const)("%s", (_n, v, t, scope, expected) => {
    expect(inScope(v, t, scope)).toBe(expected);
  });

  it("finds the target by instance, else by event or series id", () => {
    const slices = [slice("02", null, [single, s2, s4])];
    expect(findTarget(slices, "o4", SERIES)).toBe(s4);
    expect(findTarget(slices, "gone", SERIES)).toBe(s2);
    expect(findTarget(slices, null, "x")).toBe(single);
    expect(findTarget(slices, null, "nothing")).toBeUndefined();
  });
});

describe("updating", () => {
  const s2 = occ("o2", "02"), s4 = occ("o4", "04"), s9 = occ("o9", "09");
  const proposed = occ("o5", "05", { proposal: { id: "p", state: "pending", proposedBy: { userId: "u", name: "U" } } as unknown as EventView["proposal"] });

  it("retitles the target and the later occurrences in every cached week, not earlier ones or proposals", () => {
    const slices = [slice("02", null, [s2, s4, proposed]), slice("09", null, [s9])];
    const out = byKey(patchInScope(slices, { instanceId: "o4", eventId: SERIES, scope: "following", patch: { title: "Renamed" } }));
    const titles = (evs: EventView[]) => evs.map((e) => ("title" in e ? e.title : null));
    expect(titles(out["null/2026-03-02"]!)).toEqual(["t-o2", "Renamed", "t-o5"]);
    expect(titles(out["null/2026-03-09"]!)).toEqual(["Renamed"]);
  });

  it("moves nothing when a series' times change, until the refetch", () => {
    const slices = [slice("02", null, [s2, s4])];
    const out = patchInScope(slices, { instanceId: "o4", eventId: SERIES, scope: "series", patch: { start: { instant: "2026-03-04T18:00:00.000Z", timeZone: "UTC" } } });
    expect(out).toEqual([]);
  });

  it("moves one occurrence between weeks with scope instance", () => {
    const slices = [slice("02", null, [s2, s4]), slice("09", null, [])];
    const out = byKey(patchInScope(slices, {
      instanceId: "o4", eventId: SERIES, scope: "instance",
      patch: { start: { instant: "2026-03-10T15:00:00.000Z", timeZone: "UTC" }, end: { instant: "2026-03-10T16:00:00.000Z", timeZone: "UTC" } },
    }));
    expect(ids(out["null/2026-03-02"]!)).toEqual(["o2"]);
    expect(out["null/2026-03-09"]![0]).toMatchObject({ instanceId: "o4", start: "2026-03-10T15:00:00.000Z", end: "2026-03-10T16:00:00.000Z" });
  });

  it.each([
    ["a start past the end keeps the length", { start: { instant: "2026-03-04T20:00:00.000Z", timeZone: "UTC" } }, "2026-03-04T20:00:00.000Z", "2026-03-04T21:00:00.000Z"],
    ["an earlier start keeps the length", { start: { instant: "2026-03-04T08:00:00.000Z", timeZone: "UTC" } }, "2026-03-04T08:00:00.000Z", "2026-03-04T09:00:00.000Z"],
    ["an end alone keeps the start", { end: { instant: "2026-03-04T12:00:00.000Z", timeZone: "UTC" } }, "2026-03-04T09:00:00.000Z", "2026-03-04T12:00:00.000Z"],
    ["an end before the start shows no negative length", { end: { instant: "2026-03-04T07:00:00.000Z", timeZone: "UTC" } }, "2026-03-04T09:00:00.000Z", "2026-03-04T09:00:00.000Z"],
  ])("%s", (_n, patch, start, end) => {
    const x = view("x", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z");
    const [u] = patchInScope([slice("02", null, [x])], { instanceId: "x", eventId: "x", scope: "instance", patch: patch as EventPatch });
    expect(u!.events[0]).toMatchObject({ start, end });
    expect(Date.parse(u!.events[0]!.end)).toBeGreaterThanOrEqual(Date.parse(u!.events[0]!.start));
  });

  it("patches only the fields each redaction shows", () => {
    const patch: EventPatch = { title: "T", status: "tentative", location: "Room", categories: ["c"], transparency: "transparent" };
    const busy = { ...view("b", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z"), redaction: "busy" } as Record<string, unknown>;
    for (const k of ["title", "description", "location", "visibility", "categories", "organizer", "attendees", "conferenceUrl", "rrule", "selfResponse"]) delete busy[k];
    const titles = { ...busy, redaction: "titles", title: "x", categories: [], rrule: null };
    expect(patchFields(busy as unknown as EventView, patch)).toEqual({ ...busy, status: "tentative", transparency: "transparent" });
    expect(patchFields(titles as unknown as EventView, patch)).toEqual({ ...titles, status: "tentative", transparency: "transparent", title: "T", categories: ["c"] });
    expect(patchFields(view("f", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z"), { location: null })).toMatchObject({ location: null, description: "d" });
  });

  it("leaves a propose-mode target alone", () => {
    const p = view("x", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z", { capabilities: { update: true, delete: true, move: true, invite: false, mode: "propose" } });
    expect(patchInScope([slice("02", null, [p])], { instanceId: "x", eventId: "x", scope: "instance", patch: { title: "no" } })).toEqual([]);
    expect(removeInScope([slice("02", null, [p])], { instanceId: "x", eventId: "x", scope: "instance" })).toEqual([]);
  });
});

describe("deleting", () => {
  const s2 = occ("o2", "02"), s4 = occ("o4", "04"), s9 = occ("o9", "09");
  const x = view("x", "2026-03-03T09:00:00.000Z", "2026-03-03T10:00:00.000Z");

  it("removes one occurrence with scope instance", () => {
    const out = removeInScope([slice("02", null, [s2, x, s4]), slice("09", null, [s9])], { instanceId: "o4", eventId: SERIES, scope: "instance" });
    expect(out.map((u) => ids(u.events))).toEqual([["o2", "x"]]);
  });

  it("removes every cached occurrence with scope series, and writes back only slices that lost one", () => {
    const out = removeInScope([slice("02", null, [s2, x, s4]), slice("09", null, [s9]), slice("16", null, [])], { instanceId: "o4", eventId: SERIES, scope: "series" });
    expect(out.map((u) => [u.key[3], ids(u.events)])).toEqual([["2026-03-02", ["x"]], ["2026-03-09", []]]);
  });
});

describe("order inside a slice", () => {
  it("sorts by start, then the longer first, keeping ties stable", () => {
    const a = view("a", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z");
    const b = view("b", "2026-03-04T09:00:00.000Z", "2026-03-04T12:00:00.000Z");
    const c = view("c", "2026-03-04T08:00:00.000Z", "2026-03-04T08:30:00.000Z");
    const d = view("d", "2026-03-04T09:00:00.000Z", "2026-03-04T10:00:00.000Z");
    expect(ids(sortSliceEvents([a, b, c, d]))).toEqual(["c", "b", "a", "d"]);
  });
});

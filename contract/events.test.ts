import { describe, expect, it } from "vitest";
import {
  EventDraft,
  EventMove,
  EventPatch,
  EventRangeInput,
  EventSearchInput,
  EventTime,
  EventView,
  Instance,
  Rrule,
  StoredEvent,
  eventDraftSchema,
  eventPatchSchema,
  eventTimesSchema,
  isAllDayTime,
  rruleSchema,
} from "./index";
import { T0, T1, allDay, ids, issuesOf, storedEvent, timed } from "./fixtures.test-util";

describe("EventTime", () => {
  it("tells timed and all-day apart", () => {
    expect(isAllDayTime(EventTime.parse(allDay("2026-09-28")))).toBe(true);
    expect(isAllDayTime(EventTime.parse(timed(T0)))).toBe(false);
    expect(EventTime.safeParse({ instant: T0 }).success).toBe(false);
    expect(EventTime.safeParse({ instant: T0, timeZone: "Nowhere/Place" }).success).toBe(false);
    expect(EventTime.safeParse({ date: "2026-02-30" }).success).toBe(false);
  });
});

describe("span rule", () => {
  it.each([
    ["timed, end after start", timed(T0), timed(T1), []],
    ["timed, end equal to start", timed(T0), timed(T0, "Asia/Kolkata"), []],
    ["timed, end before start", timed(T1), timed(T0), [["end precedes start", ["end", "instant"]]]],
    ["all-day, one day", allDay("2026-09-28"), allDay("2026-09-29"), []],
    [
      "all-day, end equal to start",
      allDay("2026-09-28"),
      allDay("2026-09-28"),
      [["all-day end date is exclusive and must be after the start date", ["end", "date"]]],
    ],
    [
      "all-day, end before start",
      allDay("2026-09-28"),
      allDay("2026-09-01"),
      [["all-day end date is exclusive and must be after the start date", ["end", "date"]]],
    ],
    [
      "mixed kinds",
      allDay("2026-09-28"),
      timed(T1),
      [["start and end must both be timed or both be all-day", ["end"]]],
    ],
  ])("%s", (_name, start, end, expected) => {
    const draft = { title: "x", start, end };
    expect(issuesOf(EventDraft.safeParse(draft))).toEqual(expected);
    expect(issuesOf(EventMove.safeParse({ start, end }))).toEqual(expected);
    expect(issuesOf(EventPatch.safeParse({ start, end }))).toEqual(expected);
    expect(issuesOf(StoredEvent.safeParse(storedEvent({ start, end })))).toEqual(expected);
  });

  it("names the exported schemas", () => {
    expect(eventDraftSchema).toBe(EventDraft);
    expect(eventPatchSchema).toBe(EventPatch);
    expect(eventTimesSchema).toBe(EventMove);
    expect(rruleSchema).toBe(Rrule);
  });
});

describe("EventDraft and EventPatch", () => {
  it("bounds the draft fields", () => {
    const base = { title: "", start: timed(T0), end: timed(T1) };
    expect(EventDraft.safeParse(base).success).toBe(true);
    expect(EventDraft.safeParse({ ...base, title: "t".repeat(1024) }).success).toBe(true);
    expect(EventDraft.safeParse({ ...base, title: "t".repeat(1025) }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, location: "l".repeat(2048) }).success).toBe(true);
    expect(EventDraft.safeParse({ ...base, location: "l".repeat(2049) }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, description: "d".repeat(65536) }).success).toBe(true);
    expect(EventDraft.safeParse({ ...base, description: "d".repeat(65537) }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, categories: ["c".repeat(100)] }).success).toBe(true);
    expect(EventDraft.safeParse({ ...base, categories: [""] }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, categories: ["c".repeat(101)] }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, description: null }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, attendees: [{ email: "ada@example.com" }] }).success).toBe(true);
    expect(EventDraft.safeParse({ ...base, attendees: [{ email: "not an address" }] }).success).toBe(false);
    expect(EventDraft.safeParse({ ...base, conferenceUrl: "not a url" }).success).toBe(false);
  });

  it("refuses an empty patch without a path", () => {
    expect(issuesOf(EventPatch.safeParse({}))).toEqual([["patch must change at least one field", []]]);
    expect(issuesOf(EventPatch.safeParse({ title: undefined }))).toEqual([["patch must change at least one field", []]]);
  });

  it("checks a patch's span only when both ends are present", () => {
    expect(EventPatch.safeParse({ end: timed("1999-01-01T00:00:00Z") }).success).toBe(true);
    expect(EventPatch.safeParse({ start: allDay("2026-09-28") }).success).toBe(true);
  });

  it("lets a patch clear description, location, rule and conference link", () => {
    const clear = { description: null, location: null, rrule: null, conferenceUrl: null };
    expect(EventPatch.safeParse(clear).success).toBe(true);
    expect(EventPatch.safeParse({ title: null }).success).toBe(false);
  });
});

describe("Rrule", () => {
  const MESSAGE = "RRULE must start with FREQ= and contain only KEY=VALUE parts";
  it.each([
    ["FREQ=WEEKLY;BYDAY=MO,WE", true],
    ["FREQ=DAILY", true],
    ["FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;COUNT=10", true],
    ["RRULE:FREQ=WEEKLY", false],
    ["freq=weekly", false],
    ["FREQ=WEEKLY;byday=MO", false],
    ["FREQ=FORTNIGHTLY", false],
    ["FREQ=WEEKLY;BYDAY=", false],
    ["FREQ=WEEKLY;", false],
    ["BYDAY=MO;FREQ=WEEKLY", false],
  ])("%s → %s", (text, ok) => {
    const r = Rrule.safeParse(text);
    expect(r.success).toBe(ok);
    if (!ok) expect(r.error?.issues.map((i) => i.message)).toContain(MESSAGE);
  });

  it("bounds the length", () => {
    expect(Rrule.safeParse("FREQ=DAILY;X=" + "1".repeat(2048 - 13)).success).toBe(true);
    expect(Rrule.safeParse("FREQ=DAILY;X=" + "1".repeat(2049 - 13)).success).toBe(false);
  });
});

describe("StoredEvent rules", () => {
  const series = { kind: "master", rrule: "FREQ=WEEKLY;BYDAY=MO" };
  it.each([
    ["a single event", {}, []],
    ["a master with a rule and no exdates", { ...series }, []],
    ["a master with exdates", { ...series, exdates: [timed(T0)] }, []],
    ["a master without a rule", { kind: "master" }, [["master requires rrule", ["rrule"]]]],
    [
      "a single event with one exdate",
      { exdates: [timed(T0)] },
      [["only masters carry rrule / exdates", ["rrule"]]],
    ],
    ["a single event with a rule", { rrule: "FREQ=DAILY" }, [["only masters carry rrule / exdates", ["rrule"]]]],
    [
      "an exception with neither master nor original start",
      { kind: "exception" },
      [
        ["exception requires masterId", ["masterId"]],
        ["exception requires originalStart", ["originalStart"]],
      ],
    ],
    ["a sound exception", { kind: "exception", masterId: ids.master, originalStart: timed(T0) }, []],
    [
      "a single event with a master id",
      { masterId: ids.master },
      [["only exceptions carry masterId / originalStart", ["masterId"]]],
    ],
    [
      "a master with an original start",
      { ...series, originalStart: timed(T0) },
      [["only exceptions carry masterId / originalStart", ["masterId"]]],
    ],
    [
      "several rules at once",
      { kind: "exception", rrule: "FREQ=DAILY", start: timed(T1), end: timed(T0) },
      [
        ["end precedes start", ["end", "instant"]],
        ["exception requires masterId", ["masterId"]],
        ["exception requires originalStart", ["originalStart"]],
        ["only masters carry rrule / exdates", ["rrule"]],
      ],
    ],
  ])("%s", (_name, overrides, expected) => {
    expect(issuesOf(StoredEvent.safeParse(storedEvent(overrides)))).toEqual(expected);
  });
});

describe("Instance rules", () => {
  const instance = (o: Record<string, unknown> = {}) => ({
    id: ids.instance,
    tenantId: ids.user,
    calendarId: ids.calendar,
    eventId: ids.event,
    recurrenceMasterId: null,
    providerInstanceId: null,
    instanceStart: T0,
    instanceEnd: T1,
    allDay: false,
    timeZone: "Europe/Berlin",
    isException: false,
    cancelled: false,
    source: "provider",
    proposalId: null,
    createdAt: T0,
    updatedAt: T0,
    ...o,
  });
  it.each([
    ["a provider instance", {}, []],
    ["an empty instance", { instanceEnd: T0 }, []],
    ["an inverted one", { instanceStart: T1, instanceEnd: T0 }, [["instanceEnd precedes instanceStart", ["instanceEnd"]]]],
    ["a proposal without id", { source: "proposal", eventId: null }, [["proposal instances require proposalId", ["proposalId"]]]],
    ["a proposal with id", { source: "proposal", eventId: null, proposalId: ids.proposal }, []],
    ["a local one without event", { source: "local_expand", eventId: null }, [["non-proposal instances require eventId", ["eventId"]]]],
  ])("%s", (_n, o, expected) => {
    expect(issuesOf(Instance.safeParse(instance(o)))).toEqual(expected);
  });
});

describe("EventView variants", () => {
  const base = {
    instanceId: ids.instance,
    eventId: ids.event,
    calendarId: ids.calendar,
    principalId: ids.user,
    provider: "google",
    start: "2026-09-28T00:00:00.000Z",
    end: "2026-09-29T00:00:00.000Z",
    allDay: true,
    timeZone: null,
    status: "confirmed",
    transparency: "opaque",
    isException: false,
    recurrenceMasterId: null,
    source: "provider",
    proposal: null,
    own: false,
    readOnly: true,
    capabilities: { update: false, delete: false, move: false, invite: false, mode: null },
    etag: null,
  };

  it("accepts the busy view with nothing more and strips content it does not carry", () => {
    const busy = EventView.parse({ ...base, redaction: "busy", title: "Secret" });
    expect(busy.redaction).toBe("busy");
    expect("title" in busy).toBe(false);
  });

  it("requires each variant's own fields", () => {
    expect(EventView.safeParse({ ...base, redaction: "titles", title: "T", categories: [], rrule: null }).success).toBe(true);
    expect(EventView.safeParse({ ...base, redaction: "titles", title: "T" }).success).toBe(false);
    const full = {
      ...base,
      redaction: "full",
      title: "T",
      description: null,
      location: null,
      visibility: "default",
      categories: [],
      organizer: null,
      attendees: [],
      conferenceUrl: null,
      rrule: null,
      selfResponse: null,
    };
    expect(EventView.safeParse(full).success).toBe(true);
    expect(EventView.safeParse({ ...full, selfResponse: undefined }).success).toBe(false);
    expect(EventView.safeParse({ ...base, redaction: "secret" }).success).toBe(false);
  });

  it("carries a proposal with its proposer", () => {
    const proposal = {
      id: ids.proposal,
      state: "pending",
      proposedBy: { userId: null, displayName: "Bob", email: "bob@example.com", hue: 359 },
    };
    expect(EventView.safeParse({ ...base, redaction: "busy", proposal }).success).toBe(true);
    expect(
      EventView.safeParse({ ...base, redaction: "busy", proposal: { ...proposal, proposedBy: { ...proposal.proposedBy, hue: 360 } } })
        .success,
    ).toBe(false);
  });
});

describe("EventRangeInput", () => {
  const range = (from: string, to: string, extra: Record<string, unknown> = {}) =>
    EventRangeInput.safeParse({ principalId: ids.user, from, to, ...extra });
  it.each([
    ["one week", "2026-09-28T00:00:00.000Z", "2026-10-05T00:00:00.000Z", []],
    ["exactly 45 UTC dates apart", "2026-01-01T00:00:00.000Z", "2026-02-15T23:59:59.999Z", []],
    ["46 UTC dates apart", "2026-01-01T23:59:59.000Z", "2026-02-16T00:00:00.000Z", [["range exceeds 45 days", ["to"]]]],
    ["to equal to from", T0, T0, [["to must be after from", ["to"]]]],
    ["to before from", T1, T0, [["to must be after from", ["to"]]]],
  ])("%s", (_n, from, to, expected) => {
    expect(issuesOf(range(from, to))).toEqual(expected);
  });

  it("bounds the calendar list", () => {
    const calendarIds = (n: number) => Array.from({ length: n }, () => ids.calendar);
    expect(range(T0, T1, { calendarIds: calendarIds(100) }).success).toBe(true);
    expect(range(T0, T1, { calendarIds: calendarIds(101) }).success).toBe(false);
  });
});

describe("EventSearchInput", () => {
  it.each([
    ["dentist", true, "dentist"],
    ["  dentist  ", true, "dentist"],
    ["   ", false, null],
    ["q".repeat(200), true, "q".repeat(200)],
    [` ${"q".repeat(200)} `, true, "q".repeat(200)],
    ["q".repeat(201), false, null],
  ])("query %j", (query, ok, parsed) => {
    const r = EventSearchInput.safeParse({ principalId: ids.user, query });
    expect(r.success).toBe(ok);
    if (ok) expect(r.data?.query).toBe(parsed);
  });

  it("bounds the limit", () => {
    const search = (limit: number) => EventSearchInput.safeParse({ principalId: ids.user, query: "x", limit });
    expect(search(1).success).toBe(true);
    expect(search(100).success).toBe(true);
    expect(search(0).success).toBe(false);
    expect(search(101).success).toBe(false);
  });
});

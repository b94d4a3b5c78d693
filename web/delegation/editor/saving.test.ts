import { describe, expect, it } from "vitest";
import { presetPolicy, type CalendarItem, type Connection } from "@pellory/contract";
import { buildGrantMatrix, resetRow, updateRow } from "../policy";
import { HOME, WORK, calendars, grant } from "../policy/testGrants";
import { filterSummary, rowFacts } from "./rows";
import { conflictText, grantSaveOf, saveError, savedDescription } from "./saving";

describe("what a save sends", () => {
  it("names version 0 for a new row, the stored version for a changed one, the removed grant's version", () => {
    const work = grant(WORK, presetPolicy("viewer"), 4);
    const home = grant(HOME, presetPolicy("viewer"), 2);
    let m = buildGrantMatrix(calendars, [work, home]);
    m = updateRow(m, WORK, () => presetPolicy("manager"));
    m = resetRow(m, HOME);
    m = updateRow(m, "default", () => presetPolicy("scheduler", "propose"));
    expect(grantSaveOf(m)).toEqual({
      upserts: [
        { calendarId: WORK, policy: presetPolicy("manager"), expectedVersion: 4 },
        { calendarId: null, policy: presetPolicy("scheduler", "propose"), expectedVersion: 0 },
      ],
      removals: [{ grantId: home.id, expectedVersion: 2 }],
    });
  });

  it("stops at the first policy the service would refuse, named by its row", () => {
    const m = [{ key: WORK, calendarId: WORK, grant: null, own: { ...presetPolicy("manager"), canEditOwn: false }, memory: null },
      { key: "default", calendarId: null, grant: null, own: null, memory: null }];
    expect(saveError(m, (r) => (r.calendarId ? "Work" : "Later"))).toBe("Work: Edit all needs edit own");
    expect(saveError(buildGrantMatrix(calendars, []), () => "x")).toBeNull();
  });

  it.each([
    [true, [], "Jordan's access changed while you were editing (in another window or on another device), so your changes weren’t saved. Reload to see theirs, or merge to keep your changes on top of theirs and review them before saving."],
    [false, ["Work"], "Jordan's access changed while you were editing (in another window or on another device). You both changed Work. Reload to see theirs, or merge to keep your changes on top of theirs and review them before saving."],
    [false, ["Work", "Home", "Team"], expect.stringContaining(" You both changed Work, Home and Team. ")],
  ])("conflict text (refused %s, rows %j)", (refused, rows, text) => {
    expect(conflictText("Jordan", refused, rows)).toEqual(text);
  });

  it.each([
    [1, false, "1 change recorded in your activity log."],
    [3, true, "3 changes recorded in your activity log. Jordan has been told."],
  ])("%i changes, told %s", (n, told, text) => {
    expect(savedDescription(n, "Jordan", told)).toBe(text);
  });
});

describe("row facts and filter chips", () => {
  const calendar = (over: Partial<CalendarItem> = {}) => ({
    id: WORK, name: " Work ", color: "#7B3FE4", connectionId: "conn", provider: "microsoft", connectionStatus: "active",
    capabilities: { writable: true, canInvite: true, recurrenceScopes: [] }, access: { role: "owner" }, ...over,
  }) as unknown as CalendarItem;
  const row = { key: WORK, calendarId: WORK, grant: null, own: null, memory: null };

  it.each([
    ["writable", calendar(), [], { writable: true, canInvite: true, providerName: "Microsoft" }, true],
    ["disconnected", calendar({ connectionStatus: "disconnected" } as never), [], { writable: false }, true],
    ["without categories at the connection", calendar(), [{ id: "conn", capabilities: { supportsCategories: false } }], { writable: true }, false],
    ["a Google calendar off the list", calendar({ provider: "google" } as never), [], { providerName: "Google" }, false],
  ])("%s", (_name, cal, connections, facts, categories) => {
    const f = rowFacts(row, [cal], connections as unknown as Connection[]);
    expect(f.label).toBe("Work");
    expect(f.calendar).toMatchObject(facts);
    expect(f.supportsCategories).toBe(categories);
  });

  it("the default row has no calendar", () => {
    expect(rowFacts({ ...row, key: "default", calendarId: null }, [], [])).toEqual({ label: "Calendars you connect later", hue: null, calendar: null, supportsCategories: true });
  });

  it.each([
    [{}, []],
    [{ hidePrivate: true, hideKeywords: ["Board"], hideCategories: ["A", "B"] }, ["Hide private", "Keyword: Board", "Categories: 2"]],
    [{ hideKeywords: ["a", "b"], hideCategories: ["X"], requiresApprovalForInvites: true }, ["Keywords: 2", "Category: X", "Invites need approval"]],
    [{ requiresApprovalForInvites: true, mode: "propose" }, []],
  ])("chips %j", (over, chips) => {
    expect(filterSummary({ ...presetPolicy("manager"), ...over } as never)).toEqual(chips);
  });
});

import { describe, expect, it } from "vitest";
import {
  ALLOW,
  AccessDecision,
  ApplyPresetInput,
  DelegationUpdateInput,
  EMPTY_FILTER,
  Grant,
  GrantPolicy,
  GrantPreviewInput,
  GrantUpsertManyInput,
  InviteInput,
  REQUIRES_APPROVAL,
  RedactedEvent,
  StoredEvent,
  accessPresets,
  compileGrantFilter,
  deny,
  detectPreset,
  grantPolicySchema,
  inviteExpiresAt,
  presetModes,
  presetPolicy,
  redactEventView,
  visibilityRank,
  type GrantMode,
  type GrantPolicy as GrantPolicyT,
} from "./index";
import { T0, ids, issuesOf, storedEvent } from "./fixtures.test-util";

describe("presets", () => {
  it("lists the four presets and their modes", () => {
    expect(accessPresets).toEqual(["viewer", "scheduler", "assistant", "manager"]);
    expect(presetModes).toEqual({
      viewer: ["direct"],
      scheduler: ["direct", "propose"],
      assistant: ["direct", "propose"],
      manager: ["direct"],
    });
  });

  it.each([
    ["viewer", [false, false, false, false, false, false]],
    ["scheduler", [true, true, false, true, false, false]],
    ["assistant", [true, true, true, true, false, true]],
    ["manager", [true, true, true, true, true, true]],
  ] as const)("%s policy", (preset, flags) => {
    const p = presetPolicy(preset);
    expect([p.canCreate, p.canEditOwn, p.canEditAll, p.canDeleteOwn, p.canDeleteAll, p.canInvite]).toEqual(flags);
    expect(p).toMatchObject({
      visibility: "full",
      hidePrivate: false,
      hideKeywords: [],
      hideCategories: [],
      mode: "direct",
      requiresApprovalForInvites: false,
    });
    expect(GrantPolicy.safeParse(p).success).toBe(true);
    expect(grantPolicySchema).toBe(GrantPolicy);
  });

  it("gives a fresh copy with new filter arrays", () => {
    const a = presetPolicy("assistant");
    a.hideKeywords.push("x");
    a.canInvite = false;
    const b = presetPolicy("assistant");
    expect(b.hideKeywords).toEqual([]);
    expect(b.canInvite).toBe(true);
    expect(a.hideCategories).not.toBe(b.hideCategories);
  });

  it.each([
    ["viewer", "propose"],
    ["manager", "propose"],
  ] as const)("%s in %s mode throws", (preset, mode) => {
    expect(() => presetPolicy(preset, mode)).toThrow(RangeError);
    expect(() => presetPolicy(preset, mode)).toThrow(`preset "${preset}" does not allow mode "${mode}"`);
  });

  it("gives the scheduler policy in propose mode", () => {
    expect(presetPolicy("scheduler", "propose")).toEqual({ ...presetPolicy("scheduler"), mode: "propose" });
  });

  const withMode = (p: GrantPolicyT, mode: GrantMode): GrantPolicyT => ({ ...p, mode });
  it.each([
    ["viewer", presetPolicy("viewer"), "viewer"],
    ["scheduler", presetPolicy("scheduler"), "scheduler"],
    ["assistant", presetPolicy("assistant"), "assistant"],
    ["manager", presetPolicy("manager"), "manager"],
    ["assistant in propose mode", withMode(presetPolicy("assistant"), "propose"), "assistant"],
    ["scheduler in propose mode", withMode(presetPolicy("scheduler"), "propose"), "scheduler"],
    ["manager in propose mode", withMode(presetPolicy("manager"), "propose"), "custom"],
    ["viewer in propose mode", withMode(presetPolicy("viewer"), "propose"), "custom"],
    ["a hidden keyword", { ...presetPolicy("manager"), hideKeywords: ["x"] }, "custom"],
    ["a hidden category", { ...presetPolicy("viewer"), hideCategories: ["x"] }, "custom"],
    ["hides private events", { ...presetPolicy("viewer"), hidePrivate: true }, "custom"],
    ["shows titles only", { ...presetPolicy("viewer"), visibility: "titles" }, "custom"],
    ["needs approval for invites", { ...presetPolicy("assistant"), requiresApprovalForInvites: true }, "custom"],
    ["manager without canDeleteAll", { ...presetPolicy("manager"), canDeleteAll: false }, "assistant"],
    ["manager without canCreate", { ...presetPolicy("manager"), canCreate: false }, "custom"],
  ] as [string, GrantPolicyT, string][])("detectPreset: %s", (_n, policy, preset) => {
    expect(detectPreset(policy)).toBe(preset);
  });
});

describe("grant rules", () => {
  const grant = (o: Partial<GrantPolicyT>) => ({
    id: ids.grant,
    tenantId: ids.user,
    delegationId: ids.delegation,
    calendarId: null,
    preset: "custom",
    ...presetPolicy("viewer"),
    version: 1,
    createdAt: T0,
    updatedAt: T0,
    ...o,
  });

  it.each([
    ["a viewer", {}, []],
    ["a manager", presetPolicy("manager"), []],
    [
      "titles with canEditAll but not canEditOwn",
      { visibility: "titles", canEditAll: true },
      [["canEditAll implies canEditOwn", ["canEditOwn"]]],
    ],
    [
      "canDeleteAll without canDeleteOwn",
      { canDeleteAll: true },
      [["canDeleteAll implies canDeleteOwn", ["canDeleteOwn"]]],
    ],
    [
      "free_busy with canCreate and canInvite",
      { visibility: "free_busy", canCreate: true, canInvite: true },
      [
        ["canCreate requires visibility titles or full", ["canCreate"]],
        ["canInvite requires visibility titles or full", ["canInvite"]],
      ],
    ],
    [
      "none with every right",
      { ...presetPolicy("manager"), visibility: "none" },
      ["canCreate", "canEditOwn", "canEditAll", "canDeleteOwn", "canDeleteAll", "canInvite"].map((f) => [
        `${f} requires visibility titles or full`,
        [f],
      ]),
    ],
    [
      "none with canEditAll alone",
      { visibility: "none", canEditAll: true },
      [
        ["canEditAll implies canEditOwn", ["canEditOwn"]],
        ["canEditAll requires visibility titles or full", ["canEditAll"]],
      ],
    ],
  ] as [string, Partial<GrantPolicyT>, unknown[]][])("%s", (_n, o, expected) => {
    expect(issuesOf(Grant.safeParse(grant(o)))).toEqual(expected);
  });

  it("bounds versions and filter lists", () => {
    expect(Grant.safeParse(grant({})).success).toBe(true);
    expect(Grant.safeParse({ ...grant({}), version: 0 }).success).toBe(false);
    expect(Grant.safeParse(grant({ hideKeywords: Array(50).fill("k") })).success).toBe(true);
    expect(Grant.safeParse(grant({ hideKeywords: Array(51).fill("k") })).success).toBe(false);
    expect(Grant.safeParse(grant({ hideCategories: ["c".repeat(101)] })).success).toBe(false);
    expect(Grant.safeParse(grant({ hideCategories: [""] })).success).toBe(false);
  });
});

describe("upsert-many input", () => {
  const upsert = (calendarId: string | null) => ({ calendarId, policy: presetPolicy("viewer"), expectedVersion: 0 });
  const input = (o: Record<string, unknown>) => GrantUpsertManyInput.safeParse({ delegationId: ids.delegation, upserts: [], removals: [], ...o });

  it.each([
    ["distinct rows", { upserts: [upsert(null), upsert(ids.calendar)] }, []],
    ["two default rows", { upserts: [upsert(null), upsert(null)] }, [["one row per calendar", ["upserts"]]]],
    ["two rows for one calendar", { upserts: [upsert(ids.calendar), upsert(ids.calendar)] }, [["one row per calendar", ["upserts"]]]],
    [
      "one grant removed twice",
      { removals: [{ grantId: ids.grant, expectedVersion: 1 }, { grantId: ids.grant, expectedVersion: 2 }] },
      [["each grant removed once", ["removals"]]],
    ],
  ])("%s", (_n, o, expected) => {
    expect(issuesOf(input(o))).toEqual(expected);
  });

  it("bounds versions and list sizes", () => {
    expect(input({ removals: [{ grantId: ids.grant, expectedVersion: 0 }] }).success).toBe(false);
    expect(input({ upserts: [{ ...upsert(null), expectedVersion: -1 }] }).success).toBe(false);
    const many = Array.from({ length: 201 }, (_, i) => upsert(`01928c4e-7a3b-7c2d-8e4f-${String(i).padStart(12, "0")}`));
    expect(input({ upserts: many.slice(0, 200) }).success).toBe(true);
    expect(input({ upserts: many }).success).toBe(false);
  });
});

describe("other delegation inputs", () => {
  it("refuses custom as an invitation or applied preset", () => {
    expect(InviteInput.safeParse({ email: "bob@example.com", preset: "scheduler" }).success).toBe(true);
    expect(InviteInput.safeParse({ email: "bob@example.com", preset: "custom" }).success).toBe(false);
    expect(InviteInput.safeParse({ email: "bob@example.com", preset: "viewer", label: "l".repeat(101) }).success).toBe(false);
    expect(ApplyPresetInput.safeParse({ delegationId: ids.delegation, preset: "viewer", calendarIds: "all" }).success).toBe(true);
    expect(ApplyPresetInput.safeParse({ delegationId: ids.delegation, preset: "viewer", calendarIds: [] }).success).toBe(false);
    expect(ApplyPresetInput.safeParse({ delegationId: ids.delegation, preset: "viewer", calendarIds: "some" }).success).toBe(false);
  });

  it("lets an update clear label and expiry", () => {
    expect(DelegationUpdateInput.safeParse({ delegationId: ids.delegation, label: null, expiresAt: null }).success).toBe(true);
    expect(DelegationUpdateInput.safeParse({ delegationId: ids.delegation }).success).toBe(true);
  });

  it("applies the range rule to the preview", () => {
    const preview = (from: string, to: string) => issuesOf(GrantPreviewInput.safeParse({ delegationId: ids.delegation, from, to }));
    expect(preview(T0, "2026-10-05T00:00:00.000Z")).toEqual([]);
    expect(preview(T0, T0)).toEqual([["to must be after from", ["to"]]]);
    expect(preview("2026-01-01T00:00:00.000Z", "2026-02-16T00:00:00.000Z")).toEqual([["range exceeds 45 days", ["to"]]]);
  });
});

describe("decisions and ranks", () => {
  it("shares one frozen value per kind and reason", () => {
    expect(deny("hidden")).toBe(deny("hidden"));
    expect(deny("hidden")).toEqual({ kind: "deny", reason: "hidden" });
    expect(Object.isFrozen(deny("no_edit"))).toBe(true);
    expect(Object.isFrozen(ALLOW) && Object.isFrozen(REQUIRES_APPROVAL)).toBe(true);
    expect(AccessDecision.safeParse(deny("owner_only")).success).toBe(true);
    expect(AccessDecision.safeParse({ kind: "deny", reason: "because" }).success).toBe(false);
  });

  it.each([
    ["none", 0],
    ["free_busy", 1],
    ["titles", 2],
    ["full", 3],
    ["everything", 0],
    ["toString", 0],
    [null, 0],
  ])("visibilityRank(%s) = %d", (v, rank) => {
    expect(visibilityRank(v)).toBe(rank);
  });

  it("expires invitations 14 days later", () => {
    expect(inviteExpiresAt("2026-03-01T12:00:00.000Z")).toBe("2026-03-15T12:00:00.000Z");
  });
});

describe("filters", () => {
  it("is the shared empty filter when nothing is hidden", () => {
    expect(compileGrantFilter({ hidePrivate: false, hideKeywords: ["  ", ""], hideCategories: [] })).toBe(EMPTY_FILTER);
    expect(compileGrantFilter({ hideKeywords: [] }).hidePrivate).toBe(true);
  });

  it("normalises, trims and de-duplicates entries", () => {
    const f = compileGrantFilter({ hidePrivate: false, hideKeywords: [" Ｓｅｃｒｅｔ ", "secret", "x"], hideCategories: [" HR "] });
    expect(f.keywords).toEqual(["secret", "x"]);
    expect([...f.categories]).toEqual(["hr"]);
  });
});

describe("redactEventView", () => {
  const event = StoredEvent.parse(storedEvent());
  const grantWith = (o: Partial<GrantPolicyT> & { tenantId?: string }) => ({
    tenantId: ids.user,
    ...presetPolicy("viewer"),
    ...o,
  });

  it("shows the owner everything whatever the grant says", () => {
    const view = redactEventView(event, grantWith({ visibility: "none" }), ids.user);
    expect(view?.redaction).toBe("full");
    expect(redactEventView(event, null, ids.user)?.redaction).toBe("full");
  });

  it.each([
    ["no grant", null, null],
    ["a grant of another tenant", grantWith({ tenantId: ids.other }), null],
    ["a none grant", grantWith({ visibility: "none" }), null],
    ["a free_busy grant", grantWith({ visibility: "free_busy" }), "busy"],
    ["a titles grant", grantWith({ visibility: "titles" }), "titles"],
    ["a full grant", grantWith({}), "full"],
    ["a full grant whose category filter matches", grantWith({ hideCategories: ["work"] }), "busy"],
    ["a full grant whose keyword matches the location", grantWith({ hideKeywords: ["room"] }), "busy"],
    ["a full grant whose keyword matches nothing", grantWith({ hideKeywords: ["dentist"] }), "full"],
  ])("%s", (_n, grant, level) => {
    const view = redactEventView(event, grant, ids.other);
    expect(view?.redaction ?? null).toBe(level);
    if (view) expect(RedactedEvent.safeParse(view).success).toBe(true);
  });

  it("matches a full-width, blank-surrounded keyword against an ordinary lower-case title", () => {
    const e = StoredEvent.parse(storedEvent({ title: "quarterly payroll review", description: null, location: null }));
    expect(redactEventView(e, grantWith({ hideKeywords: ["  ＰＡＹＲＯＬＬ "] }), ids.other)?.redaction).toBe("busy");
  });

  it.each([
    ["private", "busy"],
    ["confidential", "busy"],
    ["public", "full"],
    ["default", "full"],
  ])("hides a %s event when hidePrivate is missing", (visibility, level) => {
    const e = StoredEvent.parse(storedEvent({ visibility }));
    const { hidePrivate: _omit, ...grant } = grantWith({});
    expect(redactEventView(e, grant, ids.other)?.redaction).toBe(level);
    expect(redactEventView(e, { ...grant, hidePrivate: false }, ids.other)?.redaction).toBe("full");
  });

  it("carries only each level's fields", () => {
    const busy = redactEventView(event, grantWith({ visibility: "free_busy" }), ids.other)!;
    expect(Object.keys(busy).sort()).toEqual(["calendarId", "end", "id", "redaction", "start", "status", "transparency"]);
    const titles = redactEventView(event, grantWith({ visibility: "titles" }), ids.other)!;
    expect(Object.keys(titles).sort()).toEqual(
      ["calendarId", "categories", "end", "etag", "id", "kind", "masterId", "redaction", "rrule", "start", "status", "title", "transparency"],
    );
    expect(titles).toMatchObject({ etag: "\"1\"", title: "Team sync" });
  });

  it("copies times, categories, organizer and attendees", () => {
    const view = redactEventView(event, grantWith({}), ids.other);
    if (view?.redaction !== "full") throw new Error("expected a full view");
    expect(view.start).toEqual(event.start);
    expect(view.start).not.toBe(event.start);
    expect(view.categories).not.toBe(event.categories);
    expect(view.organizer).not.toBe(event.organizer);
    expect(view.attendees[0]).not.toBe(event.attendees[0]);
    view.attendees[0]!.name = "changed";
    expect(event.attendees[0]!.name).toBeNull();
  });
});

import { describe, expect, it } from "vitest";
import {
  CalendarItem,
  CalendarSet,
  CommandError,
  Connection,
  ConnectStart,
  EventCommandFields,
  Executor,
  SetUpsertInput,
  WriteCommand,
  WriteCreateInput,
  WriteDeleteInput,
  WriteMoveInput,
  WriteResult,
  WriteTarget,
  WriteUpdateInput,
  presetPolicy,
  safeLinkUrl,
} from "./index";
import { T0, T1, allDay, ids, issuesOf, storedEvent, timed } from "./fixtures.test-util";

const draft = { title: "Lunch", start: timed(T0), end: timed(T1) };

describe("event command fields", () => {
  const fields = (o: Record<string, unknown>) => EventCommandFields.safeParse(o);
  const target = { targetEventId: ids.event, targetInstanceId: ids.instance };

  it.each([
    ["a create", { op: "create", scope: "series", targetEventId: null, targetInstanceId: null, payload: draft }, true],
    ["a create of one instance", { op: "create", scope: "instance", targetEventId: null, targetInstanceId: null, payload: draft }, false],
    ["a create with a target", { op: "create", scope: "series", targetEventId: ids.event, targetInstanceId: null, payload: draft }, false],
    ["a create with a bad span", { op: "create", scope: "series", targetEventId: null, targetInstanceId: null, payload: { ...draft, end: timed("2000-01-01T00:00:00Z") } }, false],
    ["an update of the series", { op: "update", scope: "series", targetEventId: ids.event, targetInstanceId: null, payload: { title: "x" } }, true],
    ["an update of one instance", { op: "update", scope: "instance", ...target, payload: { title: "x" } }, true],
    ["an empty update", { op: "update", scope: "series", ...target, payload: {} }, false],
    ["a delete", { op: "delete", scope: "following", ...target, payload: null }, true],
    ["a delete with a payload", { op: "delete", scope: "series", ...target, payload: { title: "x" } }, false],
    ["a move", { op: "move", scope: "series", ...target, payload: { start: timed(T0), end: timed(T1) } }, true],
    ["a move ending before it starts", { op: "move", scope: "series", ...target, payload: { start: timed(T1), end: timed(T0) } }, false],
    ["an unknown op", { op: "copy", scope: "series", ...target, payload: null }, false],
  ])("%s", (_n, value, ok) => {
    expect(fields(value).success).toBe(ok);
  });

  it.each(["instance", "following"])("reports a %s change without a target occurrence", (scope) => {
    const r = fields({ op: "update", scope, targetEventId: ids.event, targetInstanceId: null, payload: { title: "x" } });
    expect(issuesOf(r)).toEqual([[`scope "${scope}" requires targetInstanceId`, ["targetInstanceId"]]]);
  });

  it("refuses a moved span in a command by the span rule", () => {
    const r = fields({ op: "move", scope: "series", ...target, payload: { start: allDay("2026-09-28"), end: allDay("2026-09-28") } });
    expect(issuesOf(r)).toEqual([
      ["all-day end date is exclusive and must be after the start date", ["payload", "end", "date"]],
    ]);
  });
});

describe("Executor", () => {
  it.each([
    ["server", true],
    [`agent:${ids.user}`, true],
    ["agent:", false],
    ["agent:not-a-uuid", false],
    [`agent:${ids.user}x`, false],
    [`Agent:${ids.user}`, false],
    ["client", false],
  ])("%s → %s", (text, ok) => {
    expect(Executor.safeParse(text).success).toBe(ok);
  });
});

describe("WriteCommand", () => {
  const command = (o: Record<string, unknown> = {}) => ({
    id: ids.command,
    tenantId: ids.user,
    connectionId: ids.connection,
    calendarId: ids.calendar,
    idempotencyKey: "a".repeat(64),
    executor: "server",
    actor: { userId: ids.other, delegationId: ids.delegation, proposalId: null },
    baseEtag: null,
    state: "queued",
    attempts: 0,
    leaseUntil: null,
    nextAttemptAt: null,
    beforeImage: storedEvent(),
    result: null,
    lastError: null,
    appliedAt: null,
    createdAt: T0,
    updatedAt: T0,
    op: "delete",
    scope: "series",
    targetEventId: ids.event,
    targetInstanceId: null,
    payload: null,
    ...o,
  });

  it("accepts a full command and checks its parts", () => {
    expect(WriteCommand.safeParse(command()).success).toBe(true);
    expect(WriteCommand.safeParse(command({ attempts: -1 })).success).toBe(false);
    expect(WriteCommand.safeParse(command({ idempotencyKey: "A".repeat(64) })).success).toBe(false);
    expect(WriteCommand.safeParse(command({ beforeImage: storedEvent({ kind: "master" }) })).success).toBe(false);
    expect(issuesOf(WriteCommand.safeParse(command({ scope: "instance" })))).toEqual([
      ['scope "instance" requires targetInstanceId', ["targetInstanceId"]],
    ]);
  });

  it("bounds command errors", () => {
    const error = { kind: "rate_limited", message: "slow down", at: T0, status: 429, retryAfter: T1, remoteEtag: null };
    expect(CommandError.safeParse(error).success).toBe(true);
    expect(CommandError.safeParse({ ...error, status: 99 }).success).toBe(false);
    expect(CommandError.safeParse({ ...error, status: 600 }).success).toBe(false);
    expect(CommandError.safeParse({ ...error, message: "m".repeat(2001) }).success).toBe(false);
  });
});

describe("write inputs", () => {
  const target = (o: Record<string, unknown> = {}) => ({
    principalId: ids.user,
    clientRequestId: ids.command,
    eventId: ids.event,
    instanceId: ids.instance,
    scope: "instance",
    baseEtag: "\"7\"",
    ...o,
  });

  it("reports a delete of the following occurrences without an instance", () => {
    expect(issuesOf(WriteDeleteInput.safeParse(target({ scope: "following", instanceId: null })))).toEqual([
      ["instanceId required for this scope", ["instanceId"]],
    ]);
    expect(WriteTarget.safeParse(target({ scope: "series", instanceId: null })).success).toBe(true);
  });

  it("applies the target rule to updates and moves", () => {
    expect(issuesOf(WriteUpdateInput.safeParse(target({ instanceId: null, patch: { title: "x" } })))).toEqual([
      ["instanceId required for this scope", ["instanceId"]],
    ]);
    expect(WriteUpdateInput.safeParse(target({ patch: {} })).success).toBe(false);
    expect(
      issuesOf(WriteMoveInput.safeParse(target({ instanceId: null, start: timed(T0), end: timed(T1) }))),
    ).toEqual([["instanceId required for this scope", ["instanceId"]]]);
  });

  it("leaves a move input's span to the service", () => {
    expect(WriteMoveInput.safeParse(target({ start: timed(T1), end: timed(T0) })).success).toBe(true);
    expect(WriteMoveInput.safeParse(target({ start: allDay("2026-09-28"), end: timed(T0) })).success).toBe(true);
  });

  it("checks a create's draft with its span rule", () => {
    const create = { principalId: ids.user, clientRequestId: ids.command, calendarId: ids.calendar, draft };
    expect(WriteCreateInput.safeParse(create).success).toBe(true);
    expect(issuesOf(WriteCreateInput.safeParse({ ...create, draft: { ...draft, start: timed(T1), end: timed(T0) } }))).toEqual([
      ["end precedes start", ["draft", "end", "instant"]],
    ]);
    expect(WriteCreateInput.safeParse({ ...create, clientRequestId: "req-1" }).success).toBe(false);
  });
});

describe("WriteResult", () => {
  it.each([
    [{ kind: "applied", id: ids.command, eventId: ids.event }, true],
    [{ kind: "applied", id: ids.command, eventId: null }, false],
    [{ kind: "queued", id: ids.command, eventId: null, reason: "outbox" }, true],
    [{ kind: "queued", id: ids.command, eventId: ids.event, reason: "agent_offline" }, true],
    [{ kind: "queued", id: ids.command, eventId: null, reason: "later" }, false],
    [{ kind: "proposal", id: ids.proposal }, true],
    [{ kind: "conflict", id: null, eventId: ids.event, remoteEtag: null }, true],
    [{ kind: "conflict", id: ids.command, eventId: ids.event }, false],
    [{ kind: "done", id: ids.command }, false],
  ])("%j → %s", (value, ok) => {
    expect(WriteResult.safeParse(value).success).toBe(ok);
  });
});

describe("connections, calendars and sets", () => {
  const capabilities = {
    changeFeed: "webhook",
    deltaSync: true,
    etags: true,
    canInvite: true,
    recurrenceScopes: ["instance", "following", "series"],
    originTag: "native",
    supportsCategories: true,
    supportsVisibility: true,
    supportsTransparency: true,
    supportsConferenceUrl: true,
    maxBatch: null,
    requestBudgetPerMinute: 600,
  };
  const connection = {
    id: ids.connection,
    tenantId: ids.user,
    provider: "zoho",
    providerAccountId: "acct",
    email: null,
    displayName: null,
    dcLocation: "eu",
    scopes: ["calendar"],
    status: "active",
    capabilities,
    accessExpiresAt: null,
    lastSyncAt: null,
    lastError: null,
    createdAt: T0,
    updatedAt: T0,
  };

  it("checks connections", () => {
    expect(Connection.safeParse(connection).success).toBe(true);
    expect(Connection.safeParse({ ...connection, scopes: [""] }).success).toBe(false);
    expect(Connection.safeParse({ ...connection, dcLocation: "mars" }).success).toBe(false);
    expect(Connection.safeParse({ ...connection, capabilities: { ...capabilities, maxBatch: 0 } }).success).toBe(false);
    expect(Connection.safeParse({ ...connection, providerAccountId: "a".repeat(257) }).success).toBe(false);
  });

  it("takes any absolute authorisation address, which the link check then vets", () => {
    const start = ConnectStart.parse({ authorizeUrl: "javascript:alert(1)", state: "s" });
    expect(safeLinkUrl(start.authorizeUrl)).toBeNull();
    expect(ConnectStart.safeParse({ authorizeUrl: "/relative", state: "s" }).success).toBe(false);
    expect(ConnectStart.safeParse({ authorizeUrl: "https://accounts.example/auth", state: "" }).success).toBe(false);
  });

  it("checks a calendar item with the viewer's access", () => {
    const item = {
      id: ids.calendar,
      tenantId: ids.user,
      connectionId: ids.connection,
      providerCalendarId: "primary",
      name: "Home",
      color: "#3366ff",
      timeZone: "Pacific/Auckland",
      isPrimary: true,
      isDefault: true,
      syncEnabled: true,
      capabilities: { canInvite: true, recurrenceScopes: ["series"], writable: true },
      lastSyncAt: null,
      createdAt: T0,
      updatedAt: T0,
      provider: "google",
      connectionStatus: "active",
      access: {
        role: "delegate",
        visibility: presetPolicy("viewer").visibility,
        canCreate: false,
        edit: "none",
        delete: "none",
        canInvite: false,
        mode: "direct",
        grantId: ids.grant,
        preset: "viewer",
      },
    };
    expect(CalendarItem.safeParse(item).success).toBe(true);
    expect(CalendarItem.safeParse({ ...item, name: "" }).success).toBe(false);
    expect(CalendarItem.safeParse({ ...item, access: { ...item.access, edit: "some" } }).success).toBe(false);
    expect(CalendarItem.safeParse({ ...item, timeZone: "Nowhere/Place" }).success).toBe(false);
  });

  it.each([
    [null, true],
    [0, true],
    [9, true],
    [10, false],
    [-1, false],
    [1.5, false],
  ])("set hotkey %s → %s", (hotkey, ok) => {
    const set = { id: ids.set, userId: ids.user, principalUserId: ids.user, name: "Family", calendarIds: [ids.calendar], hotkey, createdAt: T0, updatedAt: T0 };
    expect(CalendarSet.safeParse(set).success).toBe(ok);
    expect(SetUpsertInput.safeParse({ principalId: ids.user, name: "Family", calendarIds: [], hotkey }).success).toBe(ok);
  });

  it("bounds set names", () => {
    const upsert = (name: string) => SetUpsertInput.safeParse({ principalId: ids.user, name, calendarIds: [], hotkey: null });
    expect(upsert("n".repeat(100)).success).toBe(true);
    expect(upsert("n".repeat(101)).success).toBe(false);
    expect(upsert("").success).toBe(false);
  });
});

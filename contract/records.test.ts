import { describe, expect, it } from "vitest";
import {
  AuditEvent,
  AuditListInput,
  MarkReadInput,
  Me,
  Notification,
  NotificationPrefs,
  NotificationPrefsUpdate,
  PERSON_HUES,
  ProfileUpdateInput,
  Proposal,
  ProposalDecideInput,
  ProposalDecideManyInput,
  PushSubscriptionInput,
  isUndoableAction,
  parseNotificationData,
  personHue,
  personHueForUser,
  sha256Hex,
} from "./index";
import { T0, T1, allDay, ids, issuesOf, timed } from "./fixtures.test-util";

describe("proposals", () => {
  const proposal = (o: Record<string, unknown> = {}) => ({
    id: ids.proposal,
    tenantId: ids.user,
    delegationId: ids.delegation,
    calendarId: ids.calendar,
    proposedByUserId: ids.other,
    grantVersion: 1,
    baseEtag: null,
    state: "pending",
    note: null,
    decidedByUserId: null,
    decidedAt: null,
    decisionNote: null,
    commandId: null,
    expiresAt: T1,
    createdAt: T0,
    updatedAt: T0,
    op: "move",
    scope: "series",
    targetEventId: ids.event,
    targetInstanceId: null,
    payload: { start: timed(T0), end: timed(T1) },
    ...o,
  });

  it("checks a proposal with its command fields", () => {
    expect(Proposal.safeParse(proposal()).success).toBe(true);
    expect(Proposal.safeParse(proposal({ grantVersion: 0 })).success).toBe(false);
    expect(Proposal.safeParse(proposal({ note: "n".repeat(2001) })).success).toBe(false);
    expect(issuesOf(Proposal.safeParse(proposal({ scope: "following" })))).toEqual([
      ['scope "following" requires targetInstanceId', ["targetInstanceId"]],
    ]);
    expect(issuesOf(Proposal.safeParse(proposal({ payload: { start: timed(T1), end: timed(T0) } })))).toEqual([
      ["end precedes start", ["payload", "end", "instant"]],
    ]);
  });

  const decide = (amendedPayload: unknown) => ProposalDecideInput.safeParse({ proposalId: ids.proposal, decision: "approve", amendedPayload });

  it("takes an amendment with a title and times as a draft", () => {
    const r = decide({ title: "Lunch", start: timed(T0), end: timed(T1) });
    expect(r.data?.amendedPayload).toEqual({ title: "Lunch", start: timed(T0), end: timed(T1) });
  });

  it("takes an amendment with only a title as a patch", () => {
    expect(decide({ title: "Lunch" }).data?.amendedPayload).toEqual({ title: "Lunch" });
  });

  it("takes mixed-kind times as the plain pair", () => {
    const pair = { start: allDay("2026-09-28"), end: timed(T1) };
    const r = decide(pair);
    expect(r.success).toBe(true);
    expect(r.data?.amendedPayload).toEqual(pair);
  });

  it("refuses an amendment that fits no shape", () => {
    expect(decide({}).success).toBe(false);
    expect(decide({ title: 5 }).success).toBe(false);
  });

  it("bounds decide-many", () => {
    const many = (n: number) => ProposalDecideManyInput.safeParse({ proposalIds: Array(n).fill(ids.proposal), decision: "reject" });
    expect(many(0).success).toBe(false);
    expect(many(1).success).toBe(true);
    expect(many(100).success).toBe(true);
    expect(many(101).success).toBe(false);
  });
});

describe("notifications", () => {
  const notification = (o: Record<string, unknown> = {}) => ({
    id: ids.notification,
    userId: ids.user,
    tenantId: null,
    category: "proposal",
    title: "New proposal",
    body: "",
    link: "/inbox?proposal=1",
    data: { type: "grants.changed", delegationId: ids.delegation, calendarIds: [null, ids.calendar] },
    channels: ["in_app", "push"],
    readAt: null,
    expiresAt: null,
    createdAt: T0,
    ...o,
  });

  it.each([
    ["/inbox", true],
    [null, true],
    ["/" + "a".repeat(2047), true],
    ["/" + "a".repeat(2048), false],
    ["https://evil.test/inbox", false],
    ["//evil.test/inbox", false],
    ["/\\evil.test", false],
    ["javascript:alert(1)", false],
    ["inbox", false],
  ])("link %j → %s", (link, ok) => {
    expect(Notification.safeParse(notification({ link })).success).toBe(ok);
  });

  it("bounds title and body", () => {
    expect(Notification.safeParse(notification({ title: "" })).success).toBe(false);
    expect(Notification.safeParse(notification({ title: "t".repeat(201) })).success).toBe(false);
    expect(Notification.safeParse(notification({ body: "b".repeat(2001) })).success).toBe(false);
  });

  it("parses typed data or gives null", () => {
    expect(parseNotificationData(notification().data)).toEqual({
      type: "grants.changed",
      delegationId: ids.delegation,
      calendarIds: [null, ids.calendar],
    });
    expect(parseNotificationData({ type: "grants.changed", delegationId: "x", calendarIds: [] })).toBeNull();
    expect(parseNotificationData({ type: "other" })).toBeNull();
    expect(parseNotificationData(null)).toBeNull();
    expect(parseNotificationData("grants.changed")).toBeNull();
  });

  const choice = { inApp: true, push: false, email: false };
  const allCategories = Object.fromEntries(
    ["proposal", "decision", "delegation", "invite", "sync_error", "agent", "system"].map((c) => [c, choice]),
  );

  it("needs every category in the preferences but any subset in an update", () => {
    const prefs = { userId: ids.user, categories: allCategories, emailDigest: "weekly", quietHours: null, updatedAt: T0 };
    expect(NotificationPrefs.safeParse(prefs).success).toBe(true);
    const { agent: _omit, ...missing } = allCategories;
    expect(NotificationPrefs.safeParse({ ...prefs, categories: missing }).success).toBe(false);
    expect(NotificationPrefsUpdate.safeParse({ categories: { proposal: choice } }).success).toBe(true);
    expect(NotificationPrefsUpdate.safeParse({ categories: { proposal: { inApp: true } } }).success).toBe(false);
  });

  it.each([
    [{ startMinute: 0, endMinute: 1439 }, true],
    [{ startMinute: 1320, endMinute: 420 }, true],
    [{ startMinute: -1, endMinute: 420 }, false],
    [{ startMinute: 0, endMinute: 1440 }, false],
    [null, true],
  ])("quiet hours %j → %s", (quietHours, ok) => {
    expect(NotificationPrefsUpdate.safeParse({ quietHours }).success).toBe(ok);
  });

  it.each([
    [{ ids: [ids.notification] }, true],
    [{ ids: Array(500).fill(ids.notification) }, true],
    [{ ids: Array(501).fill(ids.notification) }, false],
    [{ ids: [] }, false],
    [{ all: true }, true],
    [{ all: false }, false],
    [{}, false],
  ])("mark read %#", (input, ok) => {
    expect(MarkReadInput.safeParse(input).success).toBe(ok);
  });

  it("checks push subscriptions", () => {
    const input = { endpoint: "https://push.example/abc", keys: { p256dh: "k", auth: "a" } };
    expect(PushSubscriptionInput.safeParse(input).success).toBe(true);
    expect(PushSubscriptionInput.safeParse({ ...input, keys: { p256dh: "", auth: "a" } }).success).toBe(false);
    expect(PushSubscriptionInput.safeParse({ ...input, userAgent: "u".repeat(513) }).success).toBe(false);
  });
});

describe("audit events", () => {
  const event = (o: Record<string, unknown> = {}) => ({
    id: ids.audit,
    tenantId: ids.user,
    seq: 0,
    at: T0,
    actorType: "user",
    actorId: ids.other,
    delegationId: null,
    action: "event.move",
    target: { type: "event", id: ids.event },
    before: { start: T0 },
    after: { start: T1 },
    commandId: null,
    proposalId: null,
    undoOfAuditEventId: null,
    ip: "2001:0db8:85a3:0000:0000:8a2e:0370:7334",
    userAgent: null,
    prevHash: null,
    hash: sha256Hex("first"),
    ...o,
  });

  it("checks the record", () => {
    expect(AuditEvent.safeParse(event()).success).toBe(true);
    expect(AuditEvent.safeParse(event({ seq: -1 })).success).toBe(false);
    expect(AuditEvent.safeParse(event({ action: "event.copy" })).success).toBe(false);
    expect(AuditEvent.safeParse(event({ ip: "x".repeat(46) })).success).toBe(false);
    expect(AuditEvent.safeParse(event({ hash: "ABC" })).success).toBe(false);
    expect(AuditEvent.safeParse(event({ target: { type: "event", id: "" } })).success).toBe(false);
  });

  it.each([
    ["event.update", true],
    ["event.move", true],
    ["event.delete", true],
    ["event.create", false],
    ["event.restore", false],
    ["grant.update", false],
  ])("%s undoable: %s", (action, undoable) => {
    expect(isUndoableAction(action)).toBe(undoable);
  });

  it("bounds the list input", () => {
    expect(AuditListInput.safeParse({ principalId: ids.user }).success).toBe(true);
    expect(AuditListInput.safeParse({ principalId: ids.user, limit: 201 }).success).toBe(false);
    expect(AuditListInput.safeParse({ principalId: ids.user, actions: ["delegation.leave"], targetId: "t".repeat(1024) }).success).toBe(true);
    expect(AuditListInput.safeParse({ principalId: ids.user, targetId: "t".repeat(1025) }).success).toBe(false);
  });
});

describe("users and principals", () => {
  const user = {
    id: ids.user,
    email: "ada@example.com",
    emailVerified: true,
    name: null,
    image: null,
    timeZone: "Asia/Kolkata",
    secondaryTimeZone: "America/New_York",
    weekStartsOn: 1,
    locale: "en-GB",
    createdAt: T0,
    updatedAt: T0,
  };
  const principal = { userId: ids.user, kind: "self", displayName: "Ada", email: "ada@example.com", hue: 5, delegationId: null };

  it("checks the session answer", () => {
    expect(Me.safeParse({ user, principals: [principal] }).success).toBe(true);
    expect(Me.safeParse({ user: { ...user, weekStartsOn: 2 }, principals: [] }).success).toBe(false);
    expect(Me.safeParse({ user: { ...user, locale: "e" }, principals: [] }).success).toBe(false);
    expect(Me.safeParse({ user, principals: [{ ...principal, displayName: "" }] }).success).toBe(false);
    expect(Me.safeParse({ user, principals: [{ ...principal, hue: 360 }] }).success).toBe(false);
  });

  it("allows a partial profile update", () => {
    expect(ProfileUpdateInput.safeParse({}).success).toBe(true);
    expect(ProfileUpdateInput.safeParse({ secondaryTimeZone: null, name: null }).success).toBe(true);
    expect(ProfileUpdateInput.safeParse({ timeZone: "Nowhere/Place" }).success).toBe(false);
  });
});

describe("person hues", () => {
  it("picks the angle from the first eight hex digits of the digest", () => {
    const expected = PERSON_HUES[parseInt(sha256Hex(ids.user).slice(0, 8), 16) % 12];
    expect(personHueForUser(ids.user)).toBe(expected);
    expect(personHue({ userId: ids.user, email: "whatever@example.com" })).toBe(expected);
    expect(PERSON_HUES).toEqual([5, 25, 55, 85, 120, 150, 180, 215, 245, 275, 305, 335]);
  });

  it("hashes a trimmed, lower-cased e-mail for somebody without an account", () => {
    const plain = personHue({ userId: null, email: "ada@example.com" });
    expect(personHue({ userId: null, email: "  Ada@Example.COM " })).toBe(plain);
    expect(plain).toBe(PERSON_HUES[parseInt(sha256Hex("email:ada@example.com").slice(0, 8), 16) % 12]);
  });

  it("spreads people over several hues", () => {
    const hues = new Set(Array.from({ length: 60 }, (_, i) => personHue({ email: `person${i}@example.com` })));
    expect(hues.size).toBeGreaterThan(6);
    for (const h of hues) expect(PERSON_HUES).toContain(h);
  });
});

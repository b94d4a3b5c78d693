import { describe, expect, it } from "vitest";
import { LiveMessage, liveTopic, parseLiveMessage } from "./index";
import { T0, T1, ids } from "./fixtures.test-util";

describe("liveTopic", () => {
  it.each(["a", "prod", "dev-2", "0", "a" + "b".repeat(62)])("accepts stage %s", (stage) => {
    expect(liveTopic(stage, ids.user)).toBe(`pellory/${stage}/user/${ids.user}`);
  });

  it.each(["Prod", "-dev", "a".repeat(64), "", "dev/x", "dev+", "dev#"])("refuses stage %j", (stage) => {
    expect(() => liveTopic(stage, ids.user)).toThrow(RangeError);
    expect(() => liveTopic(stage, ids.user)).toThrow(`invalid stage "${stage}"`);
  });

  it.each(["#", "+", "x/y", ""])("refuses user id %j", (userId) => {
    expect(() => liveTopic("prod", userId)).toThrow(`invalid user id "${userId}"`);
  });
});

describe("LiveMessage", () => {
  it.each([
    [{ type: "calendar.changed", at: T0, principalId: ids.user, calendarId: ids.calendar, range: null }, true],
    [{ type: "calendar.changed", at: T0, principalId: ids.user, calendarId: ids.calendar, range: { from: T0, to: T1 } }, true],
    [{ type: "calendar.changed", at: T0, principalId: ids.user, calendarId: ids.calendar, range: { from: T1, to: T0 } }, false],
    [{ type: "proposal.created", at: T0, principalId: ids.user, proposalId: ids.proposal, calendarId: ids.calendar }, true],
    [{ type: "proposal.decided", at: T0, principalId: ids.user, proposalId: ids.proposal, state: "approved" }, true],
    [{ type: "proposal.decided", at: T0, principalId: ids.user, proposalId: ids.proposal, state: "maybe" }, false],
    [{ type: "delegation.changed", at: T0, principalId: ids.user, delegationId: ids.delegation, status: "revoked" }, true],
    [{ type: "sync.error", at: T0, principalId: ids.user, connectionId: ids.connection, status: "needs_reauth", code: "c".repeat(64) }, true],
    [{ type: "sync.error", at: T0, principalId: ids.user, connectionId: ids.connection, status: "error", code: "c".repeat(65) }, false],
    [{ type: "agent.status", at: T0, principalId: ids.user, agentId: ids.grant, status: "offline", queuedCommands: 0 }, true],
    [{ type: "agent.status", at: T0, principalId: ids.user, agentId: ids.grant, status: "offline", queuedCommands: -1 }, false],
    [{ type: "notification.created", at: T0, notificationId: ids.notification, category: "invite" }, true],
    [{ type: "notification.created", notificationId: ids.notification, category: "invite" }, false],
    [{ type: "calendar.deleted", at: T0, principalId: ids.user, calendarId: ids.calendar }, false],
  ])("%#", (message, ok) => {
    expect(LiveMessage.safeParse(message).success).toBe(ok);
    expect(parseLiveMessage(message) !== null).toBe(ok);
  });
});

describe("parseLiveMessage", () => {
  const message = { type: "notification.created", at: T0, notificationId: ids.notification, category: "system" };

  it("reads JSON text and UTF-8 bytes", () => {
    expect(parseLiveMessage(JSON.stringify(message))).toEqual(message);
    expect(parseLiveMessage(new TextEncoder().encode(JSON.stringify(message)))).toEqual(message);
  });

  it.each([
    ["broken JSON", "{"],
    ["an unknown type", JSON.stringify({ ...message, type: "mystery" })],
    ["a missing time", JSON.stringify({ ...message, at: undefined })],
    ["bytes that are not UTF-8", Uint8Array.from([0xff, 0xfe, 0x7b])],
    ["nothing", undefined],
    ["a number", 42],
  ])("drops %s", (_n, payload) => {
    expect(parseLiveMessage(payload)).toBeNull();
  });
});

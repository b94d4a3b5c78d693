import { describe, expect, it } from "vitest";
import { presetPolicy } from "@pellory/contract";
import { describeAccessEntry, type AccessDescribeContext } from "./describeAccess";

const ctx: AccessDescribeContext = {
  timeZone: "Europe/Berlin", locale: "en-US",
  calendarName: (id) => (id === "cal-work" ? "Work" : null),
  delegateName: (id) => (id === "d1" ? "Jordan" : null),
};
const entry = (action: string, before: unknown, after: unknown, delegationId: string | null = "d1") =>
  ({ action, before, after, delegationId }) as Parameters<typeof describeAccessEntry>[0];

describe("access entries", () => {
  it("a mode switch is a single change, which is also the detail", () => {
    const before = { calendarId: "cal-work", ...presetPolicy("scheduler") };
    const d = describeAccessEntry(entry("grant.update", before, { ...before, mode: "propose" }), ctx);
    expect(d).toEqual({
      verb: "changed Jordan's access to", subject: "Work", kind: "access",
      changes: [{ label: "Mode", before: "Direct", after: "Propose" }], detail: "Mode: Direct → Propose",
    });
  });

  it("a created default grant lists every row without a before", () => {
    const d = describeAccessEntry(entry("grant.create", null, { calendarId: null, ...presetPolicy("viewer") }, "d-unknown"), ctx);
    expect([d.verb, d.subject, d.changes.length, d.changes.every((c) => c.before === null)]).toEqual(["set delegate access to", "calendars connected later", 10, true]);
  });

  it.each([
    ["delegation.set_expiry", { expiresAt: null }, { expiresAt: "2026-03-28T23:00:00.000Z" }, "changed when access ends for", "Jordan", "Ends: never → Mar 29, 2026"],
    ["delegation.relabel", { label: null }, { label: "EA" }, "renamed", "Jordan's access", "Label: none → EA"],
    ["delegation.invite", null, { email: "x@example.com", preset: "assistant", mode: "propose" }, "invited", "x@example.com", "as Assistant, with approval"],
    ["delegation.suspend", null, { reason: "account_deletion" }, "suspended", "Jordan's access", "An account deletion is pending."],
    ["delegation.revoke", null, { reason: "declined" }, "declined the invitation", null, null],
    ["delegation.accept", "not an object", [1], "accepted the invitation", null, null],
  ])("%s", (action, before, after, verb, subject, detail) => {
    const d = describeAccessEntry(entry(action, before, after), ctx);
    expect([d.verb, d.subject, d.detail]).toEqual([verb, subject, detail]);
  });
});

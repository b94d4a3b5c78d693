import { describe, expect, it } from "vitest";
import {
  AgentLease,
  AgentLeaseRequest,
  AgentProtocol,
  AgentRegistered,
  Job,
  ProviderSyncPage,
  WriteEcho,
  agentProtocolDefaults,
} from "./index";
import { T0, T1, ids, issuesOf, timed } from "./fixtures.test-util";

const fields = {
  title: "Standup",
  description: null,
  location: null,
  start: timed(T0),
  end: timed(T1),
  status: "confirmed",
  visibility: "default",
  transparency: "opaque",
  categories: [],
  organizer: null,
  attendees: [],
  conferenceUrl: null,
};
const master = (providerEventId: string, rrule: string | null = "FREQ=DAILY") => ({
  providerEventId,
  iCalUid: null,
  etag: null,
  rrule,
  exdates: [],
  ...fields,
  providerUpdatedAt: null,
});

describe("agent protocol", () => {
  it("fills its defaults", () => {
    expect(AgentProtocol.parse({})).toEqual(agentProtocolDefaults);
    expect(agentProtocolDefaults).toEqual({
      heartbeatIntervalSeconds: 60,
      offlineAfterSeconds: 180,
      leaseSeconds: 120,
      maxLease: 20,
      maxWaitSeconds: 25,
      changesMaxBatch: 500,
      offlineNotifyAfterSeconds: 86_400,
    });
    expect(AgentProtocol.safeParse({ maxLease: 21 }).success).toBe(false);
    expect(AgentProtocol.safeParse({ maxWaitSeconds: 26 }).success).toBe(false);
    expect(AgentProtocol.safeParse({ leaseSeconds: 0 }).success).toBe(false);
  });

  it.each([
    [{}, 25],
    [{ wait: 0 }, 0],
    [{ wait: "10" }, 10],
    [{ wait: "25" }, 25],
  ])("lease wait %j → %d", (input, wait) => {
    expect(AgentLeaseRequest.parse(input).wait).toBe(wait);
  });

  it.each([[{ wait: "26" }], [{ wait: -1 }], [{ wait: "ten" }], [{ wait: "1.5" }], [{ wait: "" }]])("refuses lease wait %j", (input) => {
    expect(AgentLeaseRequest.safeParse(input).success).toBe(false);
  });

  it("bounds tokens and leases", () => {
    const agent = {
      id: ids.grant,
      tenantId: ids.user,
      connectionId: ids.connection,
      name: "Mac",
      platform: "macos",
      version: "1.0",
      capabilities: { canInvite: false, recurrenceScopes: ["series"], changeNotifications: true, maxLease: 20 },
      status: "online",
      lastSeenAt: null,
      clockSkewMs: -12,
      revokedAt: null,
      createdAt: T0,
      updatedAt: T0,
    };
    const registered = { agent, token: "t".repeat(43), connectionId: ids.connection, protocol: {} };
    expect(AgentRegistered.safeParse(registered).success).toBe(true);
    expect(AgentRegistered.safeParse({ ...registered, token: "t".repeat(42) }).success).toBe(false);
    expect(AgentRegistered.safeParse({ ...registered, agent: { ...agent, platform: "linux" } }).success).toBe(false);

    const command = {
      id: ids.command,
      idempotencyKey: "b".repeat(64),
      ekCalendarId: "cal",
      scope: "series",
      baseVersion: null,
      leaseUntil: T1,
      op: "delete",
      target: { ekEventIdentifier: "ek1", occurrenceDate: null },
      payload: null,
    };
    expect(AgentLease.safeParse({ commands: Array(20).fill(command), serverTime: T0 }).success).toBe(true);
    expect(AgentLease.safeParse({ commands: Array(21).fill(command), serverTime: T0 }).success).toBe(false);
    expect(AgentLease.safeParse({ commands: [{ ...command, op: "create" }], serverTime: T0 }).success).toBe(false);
  });
});

describe("provider records", () => {
  it("carries its apply order", () => {
    expect(ProviderSyncPage.description).toBe("Apply deletes, then masters, then upserts (contract 1.1).");
  });

  const receipt = { providerEventId: "orig", etag: null, iCalUid: null };
  const split = {
    kind: "split",
    ...receipt,
    splitMasterProviderEventId: "new",
    newMasterProviderEventId: "new",
    echo: null,
    truncatedMaster: master("orig"),
  };

  it("accepts a written echo with or without its kind", () => {
    const written = { ...receipt, splitMasterProviderEventId: null, echo: master("orig") };
    expect(WriteEcho.safeParse(written).success).toBe(true);
    expect(WriteEcho.safeParse({ kind: "written", ...written }).success).toBe(true);
    expect(WriteEcho.safeParse({ ...written, splitMasterProviderEventId: "x" }).success).toBe(false);
  });

  it.each([
    ["a sound split", {}, []],
    [
      "a new master that is not the split id",
      { newMasterProviderEventId: "other" },
      [["must equal splitMasterProviderEventId", ["newMasterProviderEventId"]]],
    ],
    [
      "a split onto the same record",
      { splitMasterProviderEventId: "orig", newMasterProviderEventId: "orig" },
      [["a split creates a new record", ["newMasterProviderEventId"]]],
    ],
    [
      "a truncated master of another record",
      { truncatedMaster: master("else") },
      [["must be the record at providerEventId", ["truncatedMaster", "providerEventId"]]],
    ],
    [
      "an echo of another record",
      { echo: master("else") },
      [["must be the record at providerEventId", ["echo", "providerEventId"]]],
    ],
    [
      "a truncated master without a rule",
      { truncatedMaster: master("orig", null) },
      [["the truncated original is still a series", ["truncatedMaster", "rrule"]]],
    ],
  ])("%s", (_n, o, expected) => {
    expect(issuesOf(WriteEcho.safeParse({ ...split, ...o }))).toEqual(expected);
  });
});

describe("jobs", () => {
  const base = { id: ids.grant, tenantId: null, enqueuedAt: T0, attempt: 0, traceId: null };
  it.each([
    [{ ...base, kind: "audit_export", month: "2026-09" }, true],
    [{ ...base, kind: "audit_export", month: "2026-13" }, false],
    [{ ...base, kind: "audit_export", month: "2026-9" }, false],
    [{ ...base, kind: "agent_liveness" }, true],
    [{ ...base, kind: "poll_zoho", connectionId: ids.connection, calendarId: ids.calendar, tier: "warm" }, true],
    [{ ...base, kind: "poll_zoho", connectionId: ids.connection, calendarId: ids.calendar, tier: "tepid" }, false],
    [{ ...base, kind: "incremental", connectionId: ids.connection, calendarId: ids.calendar, trigger: "manual" }, true],
    [{ ...base, kind: "renew", connectionId: ids.connection, calendarId: null, providerSubscriptionId: ids.set }, true],
    [{ ...base, kind: "token_health" }, false],
    [{ ...base, kind: "agent_liveness", attempt: -1 }, false],
    [{ ...base, kind: "agent_liveness", traceId: "t".repeat(129) }, false],
  ])("%#", (job, ok) => {
    expect(Job.safeParse(job).success).toBe(ok);
  });
});

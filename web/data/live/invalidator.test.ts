import { describe, expect, it } from "vitest";
import { QueryClient, type QueryKey } from "@tanstack/react-query";
import { LiveMessage } from "@pellory/contract";
import { liveInvalidator } from "./invalidator";

const P = "01900000-0000-7000-8000-000000000001";
const Q = "01900000-0000-7000-8000-000000000002";
const id = (n: number) => `01900000-0000-7000-8000-0000000001${String(n).padStart(2, "0")}`;
const at = "2026-03-04T12:00:00.000Z";

// The principal's weeks, with and without a calendar set, one week later, one slice whose range
// is not known, another principal's week, and one query of every kind the table names.
const seeds: Record<string, { key: QueryKey; range?: [string, string] }> = {
  week: { key: ["events", P, null, "2026-03-02"], range: ["2026-03-02T00:00:00.000Z", "2026-03-09T00:00:00.000Z"] },
  weekInSet: { key: ["events", P, "set-1", "2026-03-02"], range: ["2026-03-02T00:00:00.000Z", "2026-03-09T00:00:00.000Z"] },
  nextWeek: { key: ["events", P, null, "2026-03-09"], range: ["2026-03-09T00:00:00.000Z", "2026-03-16T00:00:00.000Z"] },
  noRange: { key: ["events", P, null, "2026-03-16"] },
  otherPrincipal: { key: ["events", Q, null, "2026-03-02"], range: ["2026-03-02T00:00:00.000Z", "2026-03-09T00:00:00.000Z"] },
  eventGet: { key: [["events", "get"], { input: { eventId: "e" }, type: "query" }] },
  search: { key: [["search", "events"], { input: { q: "x" }, type: "query" }] },
  proposals: { key: [["proposals", "list"], { type: "query" }] },
  audit: { key: [["audit", "list"], { type: "infinite" }] },
  me: { key: [["auth", "me"], { type: "query" }] },
  delegations: { key: [["delegations", "list"], { type: "query" }] },
  grants: { key: [["grants", "list"], { type: "query" }] },
  calendars: { key: [["calendars", "list"], { type: "query" }] },
  sets: { key: [["sets", "list"], { type: "query" }] },
  connections: { key: [["connections", "list"], { type: "query" }] },
  agents: { key: [["agents", "list"], { type: "query" }] },
  notifications: { key: [["notifications", "list"], { type: "query" }] },
  notificationPrefs: { key: [["notifications", "preferences"], { type: "query" }] },
};

function seededCache(): QueryClient {
  const client = new QueryClient();
  for (const { key, range } of Object.values(seeds)) {
    const query = client.getQueryCache().build(client, { queryKey: key, ...(range ? { meta: { from: range[0], to: range[1] } } : {}) });
    query.setData([]);
  }
  return client;
}

function staleNames(client: QueryClient): string[] {
  return Object.entries(seeds).filter(([, s]) => client.getQueryState(s.key)?.isInvalidated).map(([name]) => name).sort();
}

const changed = (range: { from: string; to: string } | null) => ({ type: "calendar.changed", at, principalId: P, calendarId: id(1), range });
const allWeeks = ["week", "weekInSet", "nextWeek", "noRange"];

const table: [string, unknown, string[]][] = [
  ["a change inside one week", changed({ from: "2026-03-04T10:00:00.000Z", to: "2026-03-04T11:00:00.000Z" }), ["week", "weekInSet", "noRange", "eventGet", "search"]],
  ["a change across a week's end", changed({ from: "2026-03-08T23:00:00.000Z", to: "2026-03-09T01:00:00.000Z" }), [...allWeeks, "eventGet", "search"]],
  ["a change ending where the next week begins", changed({ from: "2026-03-08T23:00:00.000Z", to: "2026-03-09T00:00:00.000Z" }), ["week", "weekInSet", "noRange", "eventGet", "search"]],
  ["a zero-length change where the next week begins", changed({ from: "2026-03-09T00:00:00.000Z", to: "2026-03-09T00:00:00.000Z" }), ["nextWeek", "noRange", "eventGet", "search"]],
  ["a change of anything", changed(null), [...allWeeks, "eventGet", "search"]],
  ["a new proposal", { type: "proposal.created", at, principalId: P, proposalId: id(2), calendarId: id(1) }, [...allWeeks, "proposals", "audit"]],
  ["a decided proposal", { type: "proposal.decided", at, principalId: P, proposalId: id(2), state: "approved" }, [...allWeeks, "proposals", "audit"]],
  ["a changed delegation", { type: "delegation.changed", at, principalId: P, delegationId: id(3), status: "active" },
    [...allWeeks, "me", "delegations", "grants", "calendars", "sets"]],
  ["a sync error", { type: "sync.error", at, principalId: P, connectionId: id(4), status: "error", code: "auth" }, ["connections", "calendars"]],
  ["an agent status", { type: "agent.status", at, principalId: P, agentId: id(5), status: "online", queuedCommands: 2 }, ["agents", "connections"]],
  ["a notification", { type: "notification.created", at, notificationId: id(6), category: "proposal" }, ["notifications"]],
];

describe("liveInvalidator", () => {
  it.each(table)("%s marks stale only what it concerns", async (_name, raw, expected) => {
    const client = seededCache();
    await liveInvalidator(client).handleEvent(LiveMessage.parse(raw));
    expect(staleNames(client)).toEqual([...expected].sort());
  });

  it("a resync marks every cached query stale", async () => {
    const client = seededCache();
    await liveInvalidator(client).resync();
    expect(staleNames(client)).toEqual(Object.keys(seeds).sort());
  });
});

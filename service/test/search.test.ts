import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { RunningStandIn } from "../src/server";
import { randomUUID } from "node:crypto";
import { EventSearchIndex } from "../src/store/searchText";
import { control, data, mutate, query, start, tokenFor } from "./harness";

// Search finds only what the viewer may read: an owner finds words in titles and notes, a
// delegate only what their grant shows (busy events never by their hidden words).

let svc: RunningStandIn;
let seed: any;
let tokens: Record<"alex" | "jordan", string>;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  seed = await control(svc.url, "seed", undefined, "GET");
  tokens = { alex: await tokenFor(svc.url, "alex@pellory.test"), jordan: await tokenFor(svc.url, "jordan@pellory.test") };
});

/** Waits until the probe holds (polling, never a fixed wait). */
async function until(probe: () => Promise<boolean>, deadlineMs = 30_000): Promise<void> {
  const end = Date.now() + deadlineMs;
  while (!(await probe())) {
    if (Date.now() > end) throw new Error("gave up waiting");
    await new Promise((r) => setTimeout(r, 20));
  }
}

const search = (as: "alex" | "jordan", owner: "alex" | "sam", text: string, limit?: number) =>
  query(svc.url, "search.events", { principalId: seed.users[owner].id, query: text, ...(limit ? { limit } : {}) }, tokens[as]);
const titles = async (as: "alex" | "jordan", owner: "alex" | "sam", text: string) =>
  [...new Set(data(await search(as, owner, text)).map((v: any) => v.redaction === "busy" ? "(busy)" : v.title))].sort();

describe("search.events", () => {
  it.each([
    ["the owner, by a title", "alex", "alex", "dentist", ["Dentist"]],
    ["the owner, by words of the notes", "alex", "alex", "shared folder", ["Quarterly planning"]],
    ["the owner, in any letter case", "alex", "alex", "QUARTERLY", ["Quarterly planning"]],
    ["a delegate, on a calendar shown in full", "jordan", "alex", "planning", ["Quarterly planning"]],
    ["a delegate, on calendars shown free/busy only", "jordan", "alex", "dentist", []],
    ["a delegate, by the notes of a busy event", "jordan", "alex", "Corner Bistro", []],
    ["a helper, by the notes of a full calendar", "alex", "sam", "Confidential", ["Board prep"]],
    ["a helper, by a title shown on a titles-only calendar", "alex", "sam", "Chicago", ["Weekend in Chicago"]],
    ["a helper, by the title of a private event hidden as busy", "alex", "sam", "Physio", []],
  ] as const)("%s", async (_name, as, owner, text, expected) => {
    expect(await titles(as, owner, text)).toEqual(expected);
  });

  it("never lists a busy view, whatever the words", async () => {
    // Every calendar of Alex's but Work is free/busy only for Jordan: a letter that nearly every
    // title holds comes back only from Work.
    const hits = data(await search("jordan", "alex", "e"));
    expect(hits.length).toBeGreaterThan(0);
    expect(hits.every((v: any) => v.redaction !== "busy" && v.calendarId === seed.calendars.work)).toBe(true);
  });

  it("keeps to the limit", async () => {
    // The weekly stand-up alone has dozens of occurrences in the searched window.
    expect(data(await search("alex", "alex", "stand-up")).length).toBe(50);
    expect(data(await search("alex", "alex", "stand-up", 3)).length).toBe(3);
  });

  it("lists the hits in the calendar's order, up to the limit", async () => {
    const range = { from: "2026-02-20T06:00:00.000Z", to: "2026-04-03T05:00:00.000Z" };
    const week = data(await query(svc.url, "events.week", { principalId: seed.users.alex.id, ...range }, tokens.alex));
    const holds = (v: any) => [v.title, v.description, v.location].some((f) => typeof f === "string" && f.toLowerCase().includes("e"));
    const expected = week.filter(holds).slice(0, 40).map((v: any) => v.instanceId);
    expect(expected.length).toBe(40);
    const hits = data(await query(svc.url, "search.events", { principalId: seed.users.alex.id, query: "e", ...range, limit: 40 }, tokens.alex));
    expect(hits.map((v: any) => v.instanceId)).toEqual(expected);
  });

  describe("after writes", () => {
    // Each write comes after searches for the texts it touches, so what a search keeps between
    // queries has to follow it: the next search lists what the week view, filtered by the same
    // text, shows.
    const range = { from: "2026-02-20T06:00:00.000Z", to: "2026-04-03T05:00:00.000Z" };
    const at = (day: string, hour = 15) => ({ instant: `${day}T${String(hour).padStart(2, "0")}:00:00.000Z`, timeZone: "America/Chicago" });
    const write = async (path: string, input: Record<string, unknown>) => {
      const result = data(await mutate(svc.url, path, { principalId: seed.users.alex.id, clientRequestId: randomUUID(), ...input }, tokens.alex));
      expect(result.kind).toBe("applied");
      return result;
    };
    const hitsFor = async (text: string) => data(await query(svc.url, "search.events", { principalId: seed.users.alex.id, query: text, ...range, limit: 100 }, tokens.alex))
      .map((v: any) => v.instanceId);
    const weekFor = async (text: string) => {
      const needle = text.toLowerCase();
      const week = data(await query(svc.url, "events.week", { principalId: seed.users.alex.id, ...range }, tokens.alex));
      return week.filter((v: any) => [v.title, v.description, v.location].some((f) => typeof f === "string" && f.toLowerCase().includes(needle)))
        .slice(0, 100).map((v: any) => v.instanceId);
    };
    const standUp = async () => data(await search("alex", "alex", "stand-up", 100)).filter((v: any) => v.start >= "2026-03-09");
    const created = async (title: string, rrule?: string) => {
      await write("write.create", { calendarId: seed.calendars.work, draft: { title, description: "Kept in the ops folder", start: at("2026-03-10"), end: at("2026-03-10", 16), ...(rrule ? { rrule } : {}) } });
      return (await hitsFor(title)).length;
    };

    it.each([
      ["a new event", ["Yak shave", "ops folder"], async () => { await created("Yak shave"); }],
      ["a new series", ["Yak weekly", "ops folder"], async () => { await created("Yak weekly", "FREQ=WEEKLY"); }],
      ["a series renamed", ["stand-up", "Daily huddle"], async () => {
        const [first] = await standUp();
        await write("write.update", { eventId: first.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: "Daily huddle" } });
      }],
      ["one occurrence renamed", ["stand-up", "One-off huddle"], async () => {
        const [first] = await standUp();
        await write("write.update", { eventId: first.eventId, instanceId: first.instanceId, scope: "instance", baseEtag: first.etag, patch: { title: "One-off huddle" } });
      }],
      ["a series cut short", ["stand-up"], async () => {
        const [, second] = await standUp();
        await write("write.delete", { eventId: second.eventId, instanceId: second.instanceId, scope: "following", baseEtag: second.etag });
      }],
      ["one occurrence moved", ["stand-up"], async () => {
        const [first] = await standUp();
        await write("write.move", { eventId: first.eventId, instanceId: first.instanceId, scope: "instance", baseEtag: first.etag, start: at("2026-02-23"), end: at("2026-02-23", 16) });
      }],
      ["an event deleted", ["dentist"], async () => {
        const [hit] = data(await search("alex", "alex", "dentist"));
        await write("write.delete", { eventId: hit.eventId, instanceId: null, scope: "series", baseEtag: null });
      }],
      ["new notes", ["dentist", "bring the forms"], async () => {
        const [hit] = data(await search("alex", "alex", "dentist"));
        await write("write.update", { eventId: hit.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { description: "Bring the forms" } });
      }],
    ] as const)("%s is seen by the next search", async (_name, texts, change) => {
      const before = new Map<string, string[]>();
      for (const text of texts) before.set(text, await hitsFor(text));
      await change();
      let changed = false;
      for (const text of texts) {
        const hits = await hitsFor(text);
        expect(hits).toEqual(await weekFor(text));
        if (JSON.stringify(hits) !== JSON.stringify(before.get(text))) changed = true;
      }
      expect(changed).toBe(true);
    });

    it("lists a series' occurrences again after an undo", async () => {
      const [first] = await standUp();
      const before = await hitsFor("stand-up");
      await write("write.update", { eventId: first.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: "Daily huddle" } });
      // The moved occurrence keeps a title of its own.
      const renamed = await hitsFor("stand-up");
      expect(renamed).toEqual(await weekFor("stand-up"));
      expect(renamed.length).toBeLessThan(before.length);
      const log = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, actions: ["event.update"], limit: 1 }, tokens.alex));
      await write("write.undo", { auditEventId: log.items[0].id });
      expect(await hitsFor("stand-up")).toEqual(before);
      expect(await hitsFor("huddle")).toEqual([]);
    });
  });

  it("does not search for a client that left while its request waited", async () => {
    const searched = vi.spyOn(EventSearchIndex.prototype, "seriesHolding");
    try {
      await control(svc.url, "requests", undefined, "DELETE");
      await control(svc.url, "faults", { target: "search.events", hold: true, times: 1 });
      const left = new AbortController();
      const url = `${svc.url}/api/trpc/search.events?input=${encodeURIComponent(JSON.stringify({ principalId: seed.users.alex.id, query: "dentist" }))}`;
      const first = fetch(url, { headers: { authorization: `Bearer ${tokens.alex}` }, signal: left.signal }).then(() => "answered", () => "aborted");
      await until(async () => (await control(svc.url, "faults", undefined, "GET")).holding === 1);
      left.abort();
      expect(await first).toBe("aborted");
      await until(async () => (await control(svc.url, "requests", undefined, "GET")).requests.some((r: any) => r.gone));
      await control(svc.url, "faults/release");
      // Held requests go on as soon as they are let go; the next search is answered after it.
      expect(data(await search("alex", "alex", "dentist")).map((v: any) => v.title)).toEqual(["Dentist"]);
      expect(searched).toHaveBeenCalledTimes(1);
    } finally {
      searched.mockRestore();
    }
  });

  it("never finds a text across the title and the notes", async () => {
    await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), calendarId: seed.calendars.work,
      draft: { title: "Zulu alpha", description: "bravo notes", start: { date: "2026-03-12" }, end: { date: "2026-03-13" } },
    }, tokens.alex);
    expect(await titles("alex", "alex", "alpha")).toEqual(["Zulu alpha"]);
    expect(await titles("alex", "alex", "bravo")).toEqual(["Zulu alpha"]);
    for (const text of ["alpha\u0000bravo", "alpha\nbravo", "alphabravo"]) expect(await titles("alex", "alex", text)).toEqual([]);
  });

  it("finds an occurrence moved before the start of its series first", async () => {
    const at = (day: string) => ({ instant: `${day}T15:00:00.000Z`, timeZone: "America/Chicago" });
    const end = (day: string) => ({ instant: `${day}T16:00:00.000Z`, timeZone: "America/Chicago" });
    data(await mutate(svc.url, "write.create", {
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), calendarId: seed.calendars.work,
      draft: { title: "Zebra sync", start: at("2026-03-10"), end: end("2026-03-10"), rrule: "FREQ=WEEKLY" },
    }, tokens.alex));
    const [first] = data(await search("alex", "alex", "zebra"));
    expect(first.start).toBe("2026-03-10T15:00:00.000Z");
    expect(data(await mutate(svc.url, "write.move", {
      principalId: seed.users.alex.id, clientRequestId: randomUUID(), eventId: first.eventId, instanceId: first.instanceId, scope: "instance",
      baseEtag: first.etag, start: at("2026-03-02"), end: end("2026-03-02"),
    }, tokens.alex)).kind).toBe("applied");
    const hits = data(await search("alex", "alex", "zebra", 3));
    expect(hits.map((v: any) => v.start)).toEqual(["2026-03-02T15:00:00.000Z", "2026-03-17T15:00:00.000Z", "2026-03-24T15:00:00.000Z"]);
  });

  it.each([
    ["an empty text", ""],
    ["spaces only", "   "],
    ["201 characters", "x".repeat(201)],
  ])("refuses %s", async (_name, text) => {
    const a = await search("alex", "alex", text);
    expect(a.status).toBe(400);
    expect(a.body.error.data.code).toBe("BAD_REQUEST");
  });

  it("refuses to search a calendar owner the viewer does not help", async () => {
    const a = await search("jordan", "sam", "sync");
    expect(a.status).toBeGreaterThanOrEqual(400);
    expect(a.status).toBeLessThan(500);
  });

  it.each([
    ["bytes that are no UTF-8", "%FF%FE"],
    ["a broken JSON text", encodeURIComponent('{"principalId":')],
    ["a control character in the text", encodeURIComponent(JSON.stringify({ query: "\u0000\u0001" }))],
  ])("answers %s with a client error", async (_name, input) => {
    const res = await fetch(`${svc.url}/api/trpc/search.events?input=${input}`, { headers: { authorization: `Bearer ${tokens.alex}` } });
    expect(res.status).toBe(400);
  });
});

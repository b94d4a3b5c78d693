import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import Database from "better-sqlite3";
import { describe, expect, it } from "vitest";
import { DATA_FILE } from "../src/store/database";
import { control, data, mutate, query, tokenFor } from "./harness";
import { cleanUpProcesses, folder, launch, until, type Process } from "./processes";

cleanUpProcesses();

async function startOn(dir: string, ...extra: string[]): Promise<{ p: Process; url: string; line: string }> {
  const p = launch(["--data", dir, ...extra]);
  let gone = false;
  void p.exited.then(() => { gone = true; });
  const line = await until("the stand-in to listen", () => {
    if (gone) throw new Error(`the stand-in stopped: ${p.output()}`);
    return /^stand-in service listening on .*$/m.exec(p.output())?.[0];
  }, 90_000);
  return { p, url: /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(line)![1]!, line };
}

async function stop(p: Process, signal: NodeJS.Signals): Promise<number | null> {
  p.child.kill(signal);
  return p.exited;
}

const uuid = () => crypto.randomUUID();

/** A stand-in on a fresh data folder, a session of Alex's and the seed's ids. */
async function signedInOnNewFolder() {
  const dir = folder();
  const first = await startOn(dir);
  const token = await tokenFor(first.url);
  const seed = await control(first.url, "seed", undefined, "GET");
  return { dir, first, token, seed, alex: seed.users.alex.id as string };
}

/** Several calls in one tRPC request, as the web client batches them. */
function batch(base: string, token: string, calls: ReadonlyArray<readonly [string, unknown]>): Promise<Response> {
  return fetch(`${base}/api/trpc/${calls.map(([p]) => p).join(",")}?batch=1`, {
    method: "POST", body: JSON.stringify(Object.fromEntries(calls.map(([, input], i) => [String(i), input]))),
    headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
  });
}

/** A create of an all-day event on the seed's Thursday in Alex's personal calendar. */
function allDayCreate(seed: any, title: string) {
  return {
    principalId: seed.users.alex.id, clientRequestId: uuid(), calendarId: seed.calendars.personal,
    draft: { title, start: { date: "2026-03-05" }, end: { date: "2026-03-06" } },
  };
}
const WEEK = { from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" };

// Each test starts stand-in processes of its own, which takes a few seconds on a loaded machine.
describe("a data folder across restarts", { timeout: 240_000 }, () => {
  it("keeps the session, every change, the etags and the undo history after a stop and a start", async () => {
    const { dir, first, token, seed, alex } = await signedInOnNewFolder();
    expect(first.line).toContain(`data in ${join(dir, DATA_FILE)} (seeded now)`);
    const create = allDayCreate(seed, "Kept across restarts");
    const created = data(await mutate(first.url, "write.create", create, token));
    const lunch = data(await query(first.url, "events.week", { principalId: alex, ...WEEK }, token)).find((v: any) => v.title === "Lunch with Sam");
    data(await mutate(first.url, "write.update", {
      principalId: alex, clientRequestId: uuid(), eventId: lunch.eventId, instanceId: null, scope: "series", baseEtag: lunch.etag,
      patch: { title: "Lunch with Sam, renamed" },
    }, token));
    data(await mutate(first.url, "auth.updateProfile", { timeZone: "Europe/Berlin" }, token));
    const before = data(await query(first.url, "events.week", { principalId: alex, ...WEEK }, token));
    expect(await stop(first.p, "SIGTERM")).toBe(0);

    const second = await startOn(dir);
    expect(second.line).not.toContain("seeded now");
    const me = data(await query(second.url, "auth.me", null, token));
    expect(me.user.email).toBe("alex@pellory.test");
    expect(me.user.timeZone).toBe("Europe/Berlin");
    const after = data(await query(second.url, "events.week", { principalId: alex, ...WEEK }, token));
    expect(after).toEqual(before);
    expect(after.filter((v: any) => v.title === "Kept across restarts")).toHaveLength(1);

    // A retried request still gets its first answer, and etags never repeat.
    expect(data(await mutate(second.url, "write.create", create, token))).toEqual(created);
    const renamed = after.find((v: any) => v.title === "Lunch with Sam, renamed");
    data(await mutate(second.url, "write.update", {
      principalId: alex, clientRequestId: uuid(), eventId: renamed.eventId, instanceId: null, scope: "series", baseEtag: renamed.etag,
      patch: { title: "Lunch, third name" },
    }, token));
    const third = data(await query(second.url, "events.week", { principalId: alex, ...WEEK }, token)).find((v: any) => v.title === "Lunch, third name");
    const etagsSoFar = new Set([...before, ...after].map((v: any) => v.etag));
    expect(etagsSoFar.has(third.etag)).toBe(false);
    const log = data(await query(second.url, "audit.list", { principalId: alex, actions: ["event.update"], limit: 1 }, token));
    expect(data(await mutate(second.url, "write.undo", { principalId: alex, auditEventId: log.items[0].id, clientRequestId: uuid() }, token)).kind)
      .toBe("applied");
    expect(await stop(second.p, "SIGTERM")).toBe(0);
  });

  it("keeps none of a batch of writes that a kill cut off halfway", async () => {
    const { dir, first, token, seed, alex } = await signedInOnNewFolder();
    const lunch = data(await query(first.url, "events.week", { principalId: alex, ...WEEK }, token)).find((v: any) => v.title === "Lunch with Sam");
    // The process dies at the batch's middle call, once the creates around it have run and before the answer leaves.
    await control(first.url, "faults", { target: "write.delete", kill: true, times: 1 });
    const creates = (from: number) => Array.from({ length: 10 }, (_, i) => ["write.create", allDayCreate(seed, `halfway #${from + i}`)] as const);
    const cut = await batch(first.url, token, [...creates(0),
      ["write.delete", { principalId: alex, clientRequestId: uuid(), eventId: lunch.eventId, instanceId: null, scope: "series", baseEtag: null }],
      ...creates(10)]).then(() => "answered", () => "cut off");
    expect(cut).toBe("cut off");
    expect(await first.p.exited).toBe(null);

    const second = await startOn(dir);
    const views = data(await query(second.url, "events.week", { principalId: alex, ...WEEK }, token));
    expect(views.filter((v: any) => v.title.startsWith("halfway"))).toEqual([]);
    expect(views.find((v: any) => v.eventId === lunch.eventId)).toBeTruthy();
    expect(await stop(second.p, "SIGTERM")).toBe(0);
  });

  it("keeps every answered batch of writes whole after a kill, and no batch in part", async () => {
    const { dir, first, token, seed, alex } = await signedInOnNewFolder();
    const SIZE = 40;
    const answered = new Set<string>();
    let killed = false;
    const writeBatch = async (name: string) => {
      const res = await batch(first.url, token, Array.from({ length: SIZE }, (_, i) => ["write.create", allDayCreate(seed, `${name} #${i}`)] as const));
      const body = await res.json() as Array<{ result?: unknown }>;
      expect(body.filter((r) => r.result)).toHaveLength(SIZE);
      answered.add(name);
    };
    // Several clients keep the service busy writing, so the kill lands while it is in the middle of something.
    const clients = [0, 1, 2, 3].map(async (c) => {
      for (let b = 0; !killed; b += 1) await writeBatch(`kill ${c}.${b}`).catch(() => { /* cut off by the kill */ });
    });
    await until("a few batches to be answered", () => answered.size >= 6, 90_000);
    killed = true;
    first.p.child.kill("SIGKILL");
    await first.p.exited;
    await Promise.all(clients);
    const sent = new Set([...answered]);

    const second = await startOn(dir);
    const views = data(await query(second.url, "events.week", { principalId: alex, ...WEEK }, token));
    const counts = new Map<string, number>();
    for (const v of views) {
      const m = /^(kill \d+\.\d+) #\d+$/.exec(v.title);
      if (m) counts.set(m[1]!, (counts.get(m[1]!) ?? 0) + 1);
    }
    for (const [name, n] of counts) expect(n, `batch ${name}`).toBe(SIZE);
    for (const name of sent) expect(counts.get(name), `answered batch ${name}`).toBe(SIZE);
    expect(await stop(second.p, "SIGTERM")).toBe(0);
  });
});

/** Ways a data file can be unusable, each made from a real one where it needs to be. */
const DAMAGE: Array<[string, (file: string) => void, RegExp]> = [
  ["text that is no database", (f) => writeFileSync(f, "these are not the records you are looking for\n".repeat(200)), /is not a database the stand-in can read/],
  ["a database whose pages were overwritten", (f) => {
    const bytes = readFileSync(f);
    bytes.fill(0xa5, 4096 + 100, Math.min(bytes.length, 4096 * 6));
    writeFileSync(f, bytes);
  }, /is (damaged|not a database the stand-in can read)/],
  ["another program's database", (f) => {
    writeFileSync(f, "");
    const db = new Database(f);
    db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    db.close();
  }, /is a database of another program/],
  ["a file from a newer stand-in", (f) => {
    const db = new Database(f);
    db.pragma("user_version = 99");
    db.close();
  }, /was written by a newer stand-in \(schema 99; this one reads 1\)/],
];

describe("a data file it cannot use", { timeout: 240_000 }, () => {
  it.each(DAMAGE)("%s: one clear line, exit code 1, the file left as it was; --reset starts over", async (_what, damage, reason) => {
    const dir = folder();
    const file = join(dir, DATA_FILE);
    const made = await startOn(dir);
    expect(await stop(made.p, "SIGTERM")).toBe(0);
    damage(file);
    const bytes = readFileSync(file);

    const refused = launch(["--data", dir]);
    expect(await refused.exited).toBe(1);
    const lines = refused.output().trim().split("\n");
    expect(lines, refused.output()).toHaveLength(1);
    expect(lines[0]).toMatch(reason);
    expect(lines[0]).toContain(file);
    expect(lines[0]).toContain("--reset");
    expect(readFileSync(file).equals(bytes)).toBe(true);

    const fresh = await startOn(dir, "--reset");
    expect(fresh.line).toContain("(seeded now)");
    const token = await tokenFor(fresh.url);
    expect((await query(fresh.url, "auth.me", null, token)).status).toBe(200);
    expect(await stop(fresh.p, "SIGTERM")).toBe(0);
  });

  it("refuses a folder another stand-in is using, and leaves that one running", async () => {
    const dir = folder();
    const first = await startOn(dir);
    const second = launch(["--data", dir]);
    expect(await second.exited).toBe(1);
    expect(second.output().trim()).toMatch(/^stand-in: The data file .* is in use by another stand-in\./);
    expect((await fetch(`${first.url}/health`)).status).toBe(200);
    expect(await stop(first.p, "SIGTERM")).toBe(0);
  });
});

describe("the public origin on the command line", { timeout: 240_000 }, () => {
  it("refuses one that is no bare origin, with exit code 2 and before it listens", async () => {
    const p = launch(["--public-origin", "http://127.0.0.1:8787/api\r\nx"]);
    expect(await p.exited).toBe(2);
    expect(p.output()).toContain("bad --public-origin");
    expect(p.output()).not.toContain("listening on");
  });

  it("takes an origin for the addresses it hands out, and still listens where it is told", async () => {
    const { p, url } = await startOn(folder(), "--public-origin", "http://127.0.0.1:8787");
    expect(url).not.toBe("http://127.0.0.1:8787");
    const token = await tokenFor(url);
    const { authorizeUrl } = (await mutate(url, "connections.beginConnect", { provider: "google", client: "desktop" }, token)).body.result.data;
    expect(new URL(authorizeUrl).origin).toBe("http://127.0.0.1:8787");
    expect(await stop(p, "SIGTERM")).toBe(0);
  });
});

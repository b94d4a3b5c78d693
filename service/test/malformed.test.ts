import { connect } from "node:net";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, query, start, tokenFor } from "./harness";

let svc: RunningStandIn;
beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });

interface RawAnswer { status: number; head: string; body: string }

/** Sends bytes as they are (no client library tidies them) and reads the answer until the server closes. */
function raw(port: number, bytes: Buffer | string, deadlineMs = 10_000): Promise<RawAnswer> {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1");
    const chunks: Buffer[] = [];
    const timer = setTimeout(() => { socket.destroy(); reject(new Error(`no answer within ${deadlineMs} ms to ${JSON.stringify(String(bytes).slice(0, 200))}`)); }, deadlineMs);
    socket.on("data", (c) => chunks.push(c));
    socket.on("error", () => { /* a reset after the answer is fine; the answer is judged below */ });
    socket.on("close", () => {
      clearTimeout(timer);
      const text = Buffer.concat(chunks).toString("latin1");
      const split = text.indexOf("\r\n\r\n");
      const head = split < 0 ? text : text.slice(0, split);
      const rest = split < 0 ? "" : text.slice(split + 4);
      const body = /\r\ntransfer-encoding: *chunked/i.test(head) ? unchunk(rest) : rest;
      resolve({ status: Number(/^HTTP\/1\.[01] (\d{3})/.exec(head)?.[1] ?? 0), head, body });
    });
    socket.end(bytes);
  });
}

function unchunk(text: string): string {
  let out = "";
  for (let at = 0; at < text.length;) {
    const eol = text.indexOf("\r\n", at);
    const size = Number.parseInt(text.slice(at, eol), 16);
    if (eol < 0 || !(size > 0)) break;
    out += text.slice(eol + 2, eol + 2 + size);
    at = eol + 2 + size + 2;
  }
  return out;
}

function request(method: string, target: string, headers: string[] = [], body = ""): string {
  const length = body ? [`Content-Length: ${Buffer.byteLength(body, "latin1")}`] : [];
  return [`${method} ${target} HTTP/1.1`, "Host: 127.0.0.1", "Connection: close", ...headers, ...length, "", body].join("\r\n");
}

const SOURCE_ROOT = fileURLToPath(new URL("../..", import.meta.url));

/** What no answer may show: a stack frame or a path of the machine the service runs on. */
function leaks(text: string): string | null {
  if (/\n\s+at \S/.test(text) || /\bat [^\s()]+ \(/.test(text)) return "a stack frame";
  if (text.includes(SOURCE_ROOT) || /node_modules|node:internal|file:\/\//.test(text)) return "a file path";
  return null;
}

function expectClientError(a: RawAnswer, what: string): void {
  expect(a.status, `${what}: ${a.head.split("\r\n")[0]}`).toBeGreaterThanOrEqual(400);
  expect(a.status, `${what}: ${a.head.split("\r\n")[0]} ${a.body.slice(0, 200)}`).toBeLessThan(500);
  expect(leaks(a.head + a.body), what).toBeNull();
}

async function stillAnswers(): Promise<void> {
  expect((await fetch(`${svc.url}/health`)).status).toBe(200);
  const token = await tokenFor(svc.url);
  expect((await query(svc.url, "auth.me", undefined, token)).status).toBe(200);
}

describe("malformed requests", () => {
  it.each([
    ["bad percent-encoding in a procedure path", request("GET", "/api/trpc/auth.me%ZZ"), "tRPC"],
    ["a trailing percent in a procedure path", request("GET", "/trpc/events.week%"), "tRPC"],
    ["a cookie that does not decode", request("GET", "/api/trpc/auth.me", ["Cookie: x=%"]), "tRPC"],
    ["a session cookie that does not decode", request("GET", "/api/trpc/auth.me", ["Cookie: pellory_session=%E0%A4%A"]), "tRPC"],
    ["a request target that is no URL", request("GET", "http://[::1/api/trpc/auth.me"), "plain"],
    ["a target with a port out of range", request("GET", "//x:99999/"), "plain"],
    ["TRACE on a procedure", request("TRACE", "/api/trpc/auth.me"), "tRPC"],
    ["DELETE on a batch of procedures", request("DELETE", "/api/trpc/auth.me,events.week?batch=1"), "tRPC"],
    ["bad percent-encoding in an export download", request("POST", "/account/exports/%ZZ/download", ["Content-Type: application/json"], "{}"), "plain"],
    ["bad percent-encoding in an activity file", request("GET", "/audit/export/%"), "plain"],
  ])("%s gets a client error in the usual shape", async (what, bytes, shape) => {
    const a = await raw(svc.port, bytes);
    expectClientError(a, what);
    const body = JSON.parse(a.body);
    if (shape === "tRPC") {
      expect(body.error.data.httpStatus).toBe(a.status);
      expect(typeof body.error.message).toBe("string");
    } else {
      expect(typeof body.error).toBe("string");
      expect(typeof body.message).toBe("string");
    }
  });

  it("answers 405 with the allowed methods for an unsupported method", async () => {
    const a = await raw(svc.port, request("TRACE", "/api/trpc/auth.me"));
    expect(a.status).toBe(405);
    expect(a.head.toLowerCase()).toContain("allow: get, post, options");
    expect(JSON.parse(a.body).error.data.code).toBe("METHOD_NOT_SUPPORTED");
  });

  it("still reads a good session cookie next to one that does not decode", async () => {
    const token = await tokenFor(svc.url);
    const a = await raw(svc.port, request("GET", "/api/trpc/auth.me", [`Cookie: other=%; pellory_session=${token}`]));
    expect(a.status).toBe(200);
  });
});

describe("test control refuses what it cannot carry out", () => {
  it.each(["toString", "__proto__", "constructor", "hasOwnProperty", "valueOf"])(
    "a fault code named %s is refused and every procedure keeps answering",
    async (code) => {
      await control(svc.url, "faults", undefined, "DELETE");
      const a = await raw(svc.port, request("POST", "/__test/faults", ["Content-Type: application/json"], JSON.stringify({ target: "*", code })));
      expect(a.status).toBe(400);
      expect(JSON.parse(a.body).message).toMatch(/^code must be one of BAD_REQUEST/);
      expect((await control(svc.url, "faults", undefined, "GET")).faults).toEqual([]);
      await stillAnswers();
    },
  );

  it.each(["1e999", "-1e999", "-1", "\"60000\"", "null", "1e300"])("a clock step of %s is refused and the clock stays", async (step) => {
    const before = await control(svc.url, "clock", { advanceMs: 0 });
    const a = await raw(svc.port, request("POST", "/__test/clock", ["Content-Type: application/json"], `{"advanceMs":${step}}`));
    expect(a.status).toBe(400);
    expect(JSON.parse(a.body).message).toMatch(/^advanceMs must be a number from 0 to \d+$/);
    expect((await control(svc.url, "clock", { advanceMs: 0 })).offsetMs).toBe(before.offsetMs);
    await stillAnswers();
  });

  it("refuses a reset to a day that does not exist", async () => {
    const a = await raw(svc.port, request("POST", "/__test/reset", ["Content-Type: application/json"], JSON.stringify({ today: "2026-02-30" })));
    expect(a.status).toBe(400);
    await stillAnswers();
  });
});

/** A small seeded generator, so a failing run can be repeated with the seed it prints. */
function generator(seed: number) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n: number) => Math.floor(next() * n);
  const pick = <T>(list: readonly T[]): T => list[int(list.length)]!;
  const bytes = (n: number) => String.fromCharCode(...Array.from({ length: n }, () => int(256)));
  return { next, int, pick, bytes };
}

const PROCEDURES = ["auth.me", "events.week", "events.get", "write.create", "write.update", "delegations.list", "grants.update",
  "proposals.decide", "audit.export", "calendars.list", "sets.upsert", "connections.beginConnect", "notifications.prefs", "nope.nothing"];
const ROUTES = ["/health", "/auth/sign-in/magic-link", "/auth/desktop/start", "/auth/desktop/exchange", "/auth/callback/google",
  "/account/exports", "/account/exports/x/download", "/account/exports/x/file", "/audit/export/x", "/push/vapid-public-key",
  "/oauth/google/consent", "/realtime/token", "/__test/reset", "/__test/faults", "/__test/clock", "/__test/session",
  "/__test/sign-in", "/__test/settings", "/__test/desktop-code", "/__test/mail", "/"];
const METHODS = ["GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "TRACE", "OPTIONS", "CONNECT", "PROPFIND", "get", "G€T"];
const JUNK = ["%", "%Z", "%ZZ", "%00", "%ff", "%E0%A4%A", "%C0%AF", "..", "//", "\\", "?", "#", ",", ",,", "%2C", "\u00ff", "\u0000",
  "\t", "\u007f", "é", "😀", "{", "\"", "'", "<script>", "__proto__", "constructor", "toString"];
const BODIES = ["", "{", "}", "[]", "null", "1e999", "{\"0\":", "{\"target\":\"*\",\"code\":\"__proto__\"}",
  "{\"target\":\"*\",\"code\":\"toString\"}", "{\"advanceMs\":1e999}", "{\"advanceMs\":-5}", "{\"today\":\"9999-99-99\"}",
  "{\"email\":{\"toString\":1}}", "{\"codeChallenge\":[]}", "{\"__proto__\":{\"admin\":true}}", "{\"0\":{\"json\":{\"x\":1e999}}}",
  "email=%&x=%ZZ", "\"just a string\"", "{\"deletionReauthAfterMs\":\"soon\"}", "{\"target\":\"*\",\"delayMs\":1e999}"];
const CONTENT_TYPES = ["application/json", "application/x-www-form-urlencoded", "text/plain", "multipart/form-data; boundary=", "application/json; charset=%", ""];

/** One malformed request, built from the pieces a client could get wrong. */
function malformed(g: ReturnType<typeof generator>): string {
  const junk = () => (g.next() < 0.2 ? g.bytes(1 + g.int(6)) : g.pick(JUNK));
  const base = g.next() < 0.55
    ? `${g.pick(["/api/trpc/", "/trpc/"])}${Array.from({ length: 1 + g.int(3) }, () => g.pick(PROCEDURES)).join(",")}`
    : g.pick(ROUTES);
  const cut = g.int(base.length + 1);
  let target = g.next() < 0.8 ? base.slice(0, cut) + junk() + base.slice(cut) : base;
  if (g.next() < 0.4) target += `?${g.pick(["batch=1&", "", "input=", "token="])}input=${junk()}${g.pick(["", "%7B", "{\"0\":", "null"])}`;
  if (g.next() < 0.05) target = g.pick(["*", "http://[::1", "//x:99999/", "http://a b/", "", "/" + "a".repeat(3000)]);
  const headers: string[] = [];
  if (g.next() < 0.5) headers.push(`Cookie: ${g.pick(["x", "pellory_session", "a"])}=${junk()}${g.next() < 0.3 ? `; pellory_session=${junk()}` : ""}`);
  if (g.next() < 0.3) headers.push(`Authorization: ${g.pick(["Bearer ", "Bearer", "Basic ", ""])}${junk()}`);
  if (g.next() < 0.3) headers.push(`Origin: ${g.pick(["app://localhost", "null", "http://[", "https://evil.example", junk()])}`);
  const body = g.next() < 0.6 ? g.pick(BODIES) : g.next() < 0.5 ? g.bytes(g.int(64)) : "";
  if (body || g.next() < 0.5) headers.push(`Content-Type: ${g.pick(CONTENT_TYPES)}`);
  // Header bytes the HTTP parser itself must refuse, or pass on to the service.
  if (g.next() < 0.1) headers.push(`${g.pick(["X-Junk", "X Junk", "Content-Length", "Transfer-Encoding"])}: ${junk()}`);
  return request(g.pick(METHODS), target, headers, body);
}

describe("seeded fuzz over raw sockets", () => {
  const seed = Number(process.env.STAND_IN_FUZZ_SEED ?? 20_260_304);

  it(`answers a few hundred malformed requests without a server error or a leak (seed ${seed})`, async () => {
    const g = generator(seed);
    const seen = new Map<number, number>();
    for (let i = 0; i < 400; i += 1) {
      const bytes = malformed(g);
      const a = await raw(svc.port, Buffer.from(bytes, "latin1"));
      seen.set(a.status, (seen.get(a.status) ?? 0) + 1);
      const what = `request ${i} of seed ${seed}: ${JSON.stringify(bytes.slice(0, 300))}`;
      // Zero: the HTTP parser closed a connection whose bytes are not HTTP, which is a fair answer.
      if (a.status !== 0) {
        expect(a.status, `${what} → ${a.head.split("\r\n")[0]} ${a.body.slice(0, 200)}`).toBeLessThan(500);
        expect(leaks(a.head + a.body), what).toBeNull();
      }
    }
    // The run must have reached the service's own code, not only the parser's refusals.
    expect([...seen.keys()].some((s) => s >= 400 && s !== 400), JSON.stringify([...seen])).toBe(true);
    expect((await control(svc.url, "faults", undefined, "GET")).faults.filter((f: { code?: string }) => f.code && !/^[A-Z_]+$/.test(f.code))).toEqual([]);
    await stillAnswers();
  }, 120_000);
});

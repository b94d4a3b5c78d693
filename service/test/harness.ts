import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { StandInOptions } from "../src/app";
import { startStandIn, type RunningStandIn } from "../src/server";

export const TODAY = "2026-03-04"; // a Wednesday, before the spring clock change in Chicago

/** A fresh data folder, removed again by the returned function. */
export function tempDataDir(): { dir: string; remove(): void } {
  const dir = mkdtempSync(join(tmpdir(), "pellory-stand-in-test-"));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/**
 * A stand-in with test control, its store in memory or (STAND_IN_STORE=file) in a data file of its own.
 * Each save also checks that every changed record was reported, so a change the store would miss fails the test.
 */
export async function start(overrides: Partial<StandInOptions> = {}): Promise<RunningStandIn> {
  if (process.env.STAND_IN_STORE !== "file") return startStandIn({ port: 0, testControl: true, today: TODAY, checkSaves: true, ...overrides });
  const folder = tempDataDir();
  const running = await startStandIn({ port: 0, testControl: true, today: TODAY, checkSaves: true, data: { kind: "dir", dir: folder.dir }, ...overrides })
    .catch((e: unknown) => { folder.remove(); throw e; });
  return { ...running, close: async () => { await running.close(); folder.remove(); } };
}

export interface Answer { status: number; body: any }

async function answer(res: Response): Promise<Answer> {
  const text = await res.text();
  return { status: res.status, body: text ? JSON.parse(text) : null };
}

/** A tRPC call in its plain (unbatched) wire form. */
export async function query(base: string, path: string, input: unknown, token?: string): Promise<Answer> {
  const url = `${base}/api/trpc/${path}?input=${encodeURIComponent(JSON.stringify(input ?? null))}`;
  return answer(await fetch(url, { headers: token ? { authorization: `Bearer ${token}` } : {} }));
}

export async function mutate(base: string, path: string, input: unknown, token?: string): Promise<Answer> {
  return answer(await fetch(`${base}/api/trpc/${path}`, {
    method: "POST", body: JSON.stringify(input ?? null),
    headers: { "content-type": "application/json", ...(token ? { authorization: `Bearer ${token}` } : {}) },
  }));
}

export async function control(base: string, path: string, body?: unknown, method = "POST"): Promise<any> {
  const res = await fetch(`${base}/__test/${path}`, {
    method, headers: { "content-type": "application/json" }, ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  if (!res.ok) throw new Error(`test control ${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

export async function tokenFor(base: string, email = "alex@pellory.test"): Promise<string> {
  return (await control(base, "session", { email })).token;
}

export function pkcePair() {
  const verifier = randomBytes(32).toString("base64url");
  return { verifier, challenge: createHash("sha256").update(verifier).digest("base64url") };
}

export function data(a: Answer): any {
  if (a.status !== 200) throw new Error(`expected 200, got ${a.status}: ${JSON.stringify(a.body)}`);
  return a.body.result.data;
}

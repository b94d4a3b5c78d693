// The stand-in as a person runs it: its own process on a data folder, stopped after each test.
import { spawn, type ChildProcess } from "node:child_process";
import { fileURLToPath } from "node:url";
import { afterEach } from "vitest";
import { TODAY, tempDataDir } from "./harness";

const SERVICE = fileURLToPath(new URL("..", import.meta.url));

export interface Process {
  child: ChildProcess;
  output(): string;
  exited: Promise<number | null>;
}

const running = new Set<Process>();
const folders: Array<{ remove(): void }> = [];

/** Kills what a test left running and removes its folders; call once at the top of a test file. */
export function cleanUpProcesses(): void {
  afterEach(async () => {
    for (const p of [...running]) { p.child.kill("SIGKILL"); await p.exited; }
    running.clear();
    for (const f of folders.splice(0)) f.remove();
  });
}

/** A fresh data folder, removed after the test. */
export function folder(): string {
  const f = tempDataDir();
  folders.push(f);
  return f.dir;
}

export function launch(args: string[]): Process {
  const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts", "--port", "0", "--test-control", "--today", TODAY, ...args], {
    cwd: SERVICE, stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "";
  child.stdout!.on("data", (c: Buffer) => { out += c.toString(); });
  child.stderr!.on("data", (c: Buffer) => { out += c.toString(); });
  const p: Process = { child, output: () => out, exited: new Promise((r) => child.once("exit", (code) => { running.delete(p); r(code); })) };
  running.add(p);
  return p;
}

export async function until<T>(what: string, probe: () => T | undefined | null | false, deadlineMs = 30_000): Promise<T> {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const v = probe();
    if (v) return v;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

import { spawn, type ChildProcess } from "node:child_process";
import { fileURLToPath } from "node:url";
import path from "node:path";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../..");

export interface StandInProcess {
  url: string;
  control(route: string, body?: unknown, method?: string): Promise<any>;
  stop(): Promise<void>;
}

/** Starts the stand-in service as its own process on a free loopback port, with test control. */
export async function startStandInProcess(extraArgs: string[] = []): Promise<StandInProcess> {
  // One process (node with the TypeScript loader), so stopping it leaves nothing behind.
  const child: ChildProcess = spawn(process.execPath, ["--import", "tsx", "service/src/main.ts", "--port", "0", "--test-control", "--today", "2026-03-04", ...extraArgs], {
    cwd: root, stdio: ["ignore", "pipe", "pipe"],
  });
  const url = await new Promise<string>((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => { child.kill("SIGKILL"); reject(new Error(`stand-in did not start: ${out}`)); }, 45_000);
    child.stdout!.on("data", (chunk: Buffer) => {
      out += chunk.toString();
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]!); }
    });
    child.stderr!.on("data", (chunk: Buffer) => { out += chunk.toString(); });
    child.once("exit", (code) => { clearTimeout(timer); reject(new Error(`stand-in exited (${code}): ${out}`)); });
  });
  return {
    url,
    async control(route, body, method = body === undefined ? "GET" : "POST") {
      const res = await fetch(`${url}/__test/${route}`, {
        method, headers: { "content-type": "application/json" }, ...(body === undefined ? {} : { body: JSON.stringify(body) }),
      });
      if (!res.ok) throw new Error(`test control ${route}: ${res.status} ${await res.text()}`);
      return res.json();
    },
    stop: () => new Promise<void>((resolve) => {
      if (child.exitCode !== null) return resolve();
      const force = setTimeout(() => child.kill("SIGKILL"), 5_000);
      child.once("exit", () => { clearTimeout(force); resolve(); });
      child.kill("SIGTERM");
    }),
  };
}

/** Starts the stand-in and makes its origin the happy-dom page's, so the page's requests to it are same-origin. */
export async function startStandInForPage(): Promise<StandInProcess> {
  const svc = await startStandInProcess();
  (window as unknown as { happyDOM: { setURL(url: string): void } }).happyDOM.setURL(`${svc.url}/`);
  return svc;
}

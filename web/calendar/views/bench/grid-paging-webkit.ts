// The paging benchmark in WebKitGTK, the engine the shell embeds: the same paging page, driven
// through WebKitWebDriver in its automation browser on a private Xvfb display. It presses next
// week ×50 and previous week ×50, switches views and goes to today for each size of week, and
// prints p50 / p95 / max from the key event to the second frame after the grid committed, and
// how many event elements each press added against how many the new period shows. With
// --memory it then makes 500 navigations and prints the web processes' PSS before and after
// (WebDriver has no way to ask this engine for a collection, so the figures include garbage).
// Run from web/:
//   npx tsx calendar/views/bench/grid-paging-webkit.ts [--sizes 50,200,2000] [--presses 50] [--memory] [--navigations 500] [--no-build]
import { spawn, type ChildProcess } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import type { PagingRecord } from "./paging";
import { buildBenchPage, serveBenchPage } from "./serve";
import { percentile } from "./stats";

const BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

function option(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const sizes = (option("sizes") ?? "50,200,2000").split(",").map(Number);
const navigations = Number(option("navigations") ?? "500");
const presses = Number(option("presses") ?? "50");

// WebDriver's codes for the keys the page listens to; letters are sent as themselves.
const KEYS: Record<string, string> = { ArrowRight: "\uE014", ArrowLeft: "\uE012" };

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => (typeof address === "object" && address ? resolve(address.port) : reject(new Error("no port"))));
    });
  });
}

async function until<T>(what: string, probe: () => Promise<T | undefined>, ms = 60_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch {
      // not yet
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

class Session {
  private constructor(
    private readonly base: string,
    private readonly id: string,
  ) {}

  static async open(base: string): Promise<Session> {
    const answer = await fetch(`${base}/session`, {
      method: "POST",
      body: JSON.stringify({
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: BROWSER, args: ["--automation"] } } },
      }),
    });
    const body = (await answer.json()) as { value: { sessionId?: string; message?: string } };
    if (!body.value.sessionId) throw new Error(`no WebDriver session: ${body.value.message ?? answer.status}`);
    return new Session(base, body.value.sessionId);
  }

  async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const answer = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await answer.json()) as { value: T & { error?: string; message?: string } };
    if (!answer.ok) throw new Error(`${method} ${path}: ${json.value.error ?? answer.status} ${json.value.message ?? ""}`);
    return json.value;
  }

  run<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call<T>("POST", "/execute/sync", { script, args });
  }

  press(key: string): Promise<unknown> {
    const value = KEYS[key] ?? key;
    return this.call("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }],
    });
  }

  close(): Promise<unknown> {
    return fetch(`${this.base}/session/${this.id}`, { method: "DELETE" }).catch(() => undefined);
  }
}

const recordCount = (s: Session) => s.run<number>("return window.__paging ? window.__paging.records.length : 0");

async function press(session: Session, key: string): Promise<void> {
  const before = await recordCount(session);
  await session.press(key);
  await until(`the page to record ${key}`, async () => ((await recordCount(session)) > before ? true : undefined));
}

function summary(name: string, list: PagingRecord[]): string {
  const ms = list.map((r) => r.ms);
  const added = list.reduce((a, r) => a + r.added, 0) / Math.max(1, list.length);
  const shown = list.reduce((a, r) => a + r.shown, 0) / Math.max(1, list.length);
  return `${name.padEnd(16)} | ${String(list.length).padStart(5)} | ${percentile(ms, 50).toFixed(1).padStart(7)} | ${percentile(ms, 95).toFixed(1).padStart(7)} | ${Math.max(...ms).toFixed(1).padStart(7)} | ${added.toFixed(0).padStart(6)} / ${shown.toFixed(0)}`;
}

/** The summed PSS of the engine's web processes that descend from `root`, in MiB. */
function webProcessPssMiB(root: number): number {
  const parent = new Map<number, number>();
  const names = new Map<number, string>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      names.set(pid, stat.slice(stat.indexOf("(") + 1, close));
      parent.set(pid, Number(stat.slice(close + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const descends = (pid: number): boolean => {
    for (let p = parent.get(pid); p !== undefined && p > 1; p = parent.get(p)) if (p === root) return true;
    return false;
  };
  let kib = 0;
  for (const [pid, name] of names) {
    if (!name.startsWith("WebKitWebProces") || !descends(pid)) continue;
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      kib += m ? Number(m[1]) : 0;
    } catch {
      // gone meanwhile
    }
  }
  return kib / 1024;
}

function stop(child: ChildProcess | undefined): void {
  if (child?.pid) {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
}

async function openPage(session: Session, url: string): Promise<void> {
  await session.call("POST", "/url", { url });
  await until("the paging page", () => session.run<boolean>("return window.__paging && window.__paging.ready === true || undefined"));
  // Give fonts and the first idle work a moment, as the Chromium run does.
  await new Promise((r) => setTimeout(r, 1000));
  // Without a window manager the view has no keyboard focus until it is clicked.
  await session.call("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", x: 2, y: 2, origin: "viewport" }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }],
      },
    ],
  });
  const focused = await session.run<boolean>("return document.hasFocus()");
  if (!focused) throw new Error("the page has no keyboard focus");
}

/** Median time of two animation frames on the idle page: what this engine and display take with no work. */
async function idleFrames(session: Session): Promise<number> {
  const times = await session.call<number[]>("POST", "/execute/async", {
    script: `const done = arguments[arguments.length - 1]; const out = [];
      const next = () => { const t = performance.now();
        requestAnimationFrame(() => requestAnimationFrame(() => { out.push(performance.now() - t); out.length < 20 ? setTimeout(next, 20) : done(out); })); };
      next();`,
    args: [],
  });
  return percentile(times, 50);
}

async function main() {
  if (!process.argv.includes("--no-build")) await buildBenchPage();
  const server = await serveBenchPage();
  const display = `:${200 + (process.pid % 500)}`;
  let xvfb: ChildProcess | undefined;
  let driver: ChildProcess | undefined;
  let session: Session | undefined;
  try {
    xvfb = spawn("Xvfb", [display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], { detached: true, stdio: "ignore" });
    const port = await freePort();
    driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      detached: true,
      stdio: "ignore",
      env: { ...process.env, DISPLAY: display, TZ: "Europe/Berlin", LANG: "en_US.UTF-8", GDK_BACKEND: "x11" },
    });
    const base = `http://127.0.0.1:${port}`;
    await until("WebKitWebDriver", async () => ((await fetch(`${base}/status`)).ok ? true : undefined));
    session = await Session.open(base);
    await session.call("POST", "/window/rect", { width: 1440, height: 900 });
    const version = await session.run<string>("return navigator.userAgent");
    console.log(`${version}, window 1440×900; key event → second frame after commit, ms`);
    console.log("events a week | what             | count |     p50 |     p95 |     max | elements added / shown");
    for (const n of sizes) {
      await openPage(session, `${server.pagingUrl}?n=${n}`);
      if (n === sizes[0]) console.log(`${"".padStart(13)} | idle page, two frames: p50 ${(await idleFrames(session)).toFixed(1)} ms (the floor of every figure)`);
      for (let i = 0; i < presses; i++) await press(session, "ArrowRight");
      for (let i = 0; i < presses; i++) await press(session, "ArrowLeft");
      for (let i = 0; i < 5; i++) for (const key of ["m", "w", "d", "w"]) await press(session, key);
      for (let i = 0; i < 10; i++) {
        for (let j = 0; j < 3; j++) await press(session, "ArrowRight");
        await press(session, "t");
      }
      const all = await session.run<PagingRecord[]>("return window.__paging.records");
      const groups = [
        ["next week", all.slice(0, presses)],
        ["previous week", all.slice(presses, 2 * presses)],
        ["view switch", all.slice(2 * presses, 2 * presses + 20)],
        ["Today", all.filter((r) => r.key === "t")],
      ] as const;
      for (const [name, list] of groups) console.log(`${String(n).padStart(13)} | ${summary(name, list)}`);
    }

    if (process.argv.includes("--memory") && driver.pid) {
      const n = 200;
      await openPage(session, `${server.pagingUrl}?n=${n}`);
      const pattern = ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "m", "w", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "t", "d", "w"];
      for (const key of pattern) await press(session, key);
      const nodes = () => session?.run<number>("return document.getElementsByTagName('*').length") as Promise<number>;
      const start = { pss: webProcessPssMiB(driver.pid), nodes: await nodes() };
      for (let i = 0; i < navigations; i++) await press(session, pattern[i % pattern.length] as string);
      const end = { pss: webProcessPssMiB(driver.pid), nodes: await nodes() };
      console.log(`\nmemory, ${n} events a week, ${navigations} navigations (no forced collection)`);
      console.log("when   | elements | web process PSS MiB");
      for (const [name, m] of [["start", start], ["end", end]] as const) {
        console.log(`${name.padEnd(6)} | ${String(m.nodes).padStart(8)} | ${m.pss.toFixed(1).padStart(8)}`);
      }
    }
  } finally {
    await session?.close();
    stop(driver);
    stop(xvfb);
    await server.close();
  }
}

await main();

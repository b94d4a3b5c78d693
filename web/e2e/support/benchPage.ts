// What the browser benchmarks share: their page built on its own and served on a free loopback
// port, or the whole app against a stand-in of its own; Debian's Chromium, and percentiles.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";
import { chromium, type Browser } from "playwright-core";
import { build, preview } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

const webRoot = fileURLToPath(new URL("../..", import.meta.url));
const repoRoot = fileURLToPath(new URL("../../..", import.meta.url));
const chromiumArgs = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];

export interface BenchPage {
  address: string;
  browser: Browser;
  close: () => Promise<void>;
}

/** Builds the benchmark page `html` into `outDir`, serves it and starts the browser. */
export async function serveBenchPage(html: URL, outDir: string): Promise<BenchPage> {
  await build({
    root: webRoot,
    configFile: false,
    logLevel: "warn",
    plugins: [react(), tailwindcss()],
    build: { outDir, emptyOutDir: true, target: "es2022", chunkSizeWarningLimit: 4096,
      rolldownOptions: { input: { bench: fileURLToPath(html) } } },
  });
  const server = await preview({ root: webRoot, configFile: false, logLevel: "warn", build: { outDir }, preview: { host: "127.0.0.1", port: 0 } });
  const address = server.resolvedUrls?.local[0];
  if (!address) throw new Error("preview server has no address");
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: chromiumArgs });
  return {
    address,
    browser,
    close: async () => {
      await browser.close();
      await new Promise<void>((resolve) => server.httpServer.close(() => resolve()));
    },
  };
}

export function percentile(values: number[], p: number): number {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] ?? NaN;
}

/** A loopback port nobody listens on at the moment of asking. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address() as { port: number };
      s.close(() => resolve(port));
    });
  });
}

/** Waits until `check` answers true (a rejection counts as not yet), or fails naming `what`. */
export async function waitUntil(check: () => Promise<boolean>, what: string, ms = 60_000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await check().catch(() => false))) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export interface AppBench {
  /** The stand-in's origin, which the app was built to call. */
  api: string;
  browser: Browser;
  /** A POST of JSON to the stand-in, failing on any status but 2xx. */
  post: (path: string, body: unknown, token?: string) => Promise<any>;
  close: () => Promise<void>;
}

/**
 * Builds the app into `outDir` against a stand-in of its own (in memory, with its test control,
 * its clock at `today`), on free loopback ports, serves it, starts the browser and waits until
 * the stand-in answers. Everything it started stops on `close`, or when starting fails.
 */
export async function startAppBench(options: { outDir: string; today: string; minify?: boolean }): Promise<AppBench> {
  const apiPort = await freePort();
  const webPort = await freePort();
  const api = `http://127.0.0.1:${apiPort}`;
  const web = `http://127.0.0.1:${webPort}`;
  process.env.PELLORY_API_BASE_URL = api;
  await build({ root: webRoot, logLevel: "warn", build: { outDir: options.outDir, emptyOutDir: true, chunkSizeWarningLimit: 8192, minify: options.minify ?? true } });
  const service = spawn(process.execPath, ["--import", "tsx", "service/src/main.ts", "--port", String(apiPort), "--test-control",
    "--today", options.today, "--web-origin", web, "--allow-origin", web, "--memory"], { cwd: repoRoot, stdio: ["ignore", "ignore", "inherit"] });
  const server = await preview({ root: webRoot, logLevel: "warn", build: { outDir: options.outDir }, preview: { host: "127.0.0.1", port: webPort, strictPort: true } });
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: chromiumArgs });
  const close = async () => {
    await browser.close();
    await new Promise<void>((r) => server.httpServer.close(() => r()));
    service.kill();
  };
  const post = async (path: string, body: unknown, token?: string) => {
    const r = await fetch(`${api}${path}`, { method: "POST", headers: { "content-type": "application/json", ...(token ? { authorization: `Bearer ${token}` } : {}) }, body: JSON.stringify(body) });
    if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
    return r.json();
  };
  try {
    await waitUntil(async () => (await fetch(`${api}/health`)).ok, "the stand-in");
  } catch (e) {
    await close();
    throw e;
  }
  return { api, browser, post, close };
}

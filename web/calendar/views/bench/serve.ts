// Builds the benchmark page and serves it on loopback. The build's root is the web app's
// folder, so the style sheet is generated from the classes of every view the page draws, as
// in the app's own build (a root inside bench/ would leave most of the grid unstyled).
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type BrowserContext } from "playwright-core";
import { build, preview, type PreviewServer } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

const webRoot = fileURLToPath(new URL("../../..", import.meta.url));
const page = fileURLToPath(new URL("./index.html", import.meta.url));
const pagingPage = fileURLToPath(new URL("./paging.html", import.meta.url));
const dragPage = fileURLToPath(new URL("../../interaction/bench/drag.html", import.meta.url));
// PELLORY_BENCH_OUT keeps two builds apart (the code before and after a change, run one after the other).
const outDir = process.env.PELLORY_BENCH_OUT ?? "/tmp/pellory-grid-bench";

/** `minify: false` keeps function names readable in profiles. */
export async function buildBenchPage({ minify = true }: { minify?: boolean } = {}): Promise<void> {
  await build({
    root: webRoot,
    configFile: false,
    logLevel: "warn",
    plugins: [react(), tailwindcss()],
    build: { outDir, emptyOutDir: true, target: "es2022", minify, chunkSizeWarningLimit: 4096, rolldownOptions: { input: { bench: page, paging: pagingPage, drag: dragPage } } },
  });
}

export interface BenchServer {
  /** Address of the first-render benchmark page. */
  url: string;
  /** Address of the paging benchmark page. */
  pagingUrl: string;
  /** Address of the drag benchmark page. */
  dragUrl: string;
  close: () => Promise<void>;
}

export async function serveBenchPage(): Promise<BenchServer> {
  const server: PreviewServer = await preview({
    root: webRoot,
    configFile: false,
    logLevel: "warn",
    build: { outDir },
    preview: { host: "127.0.0.1", port: 0, strictPort: false },
  });
  const address = server.resolvedUrls?.local[0];
  if (!address) throw new Error("preview server has no address");
  return {
    url: new URL("calendar/views/bench/index.html", address).href,
    pagingUrl: new URL("calendar/views/bench/paging.html", address).href,
    dragUrl: new URL("calendar/interaction/bench/drag.html", address).href,
    close: () => new Promise<void>((resolve) => server.httpServer.close(() => resolve())),
  };
}

/** Debian's Chromium with the window size, zone and locale every figure is taken in. */
export async function openBenchBrowser(): Promise<{ browser: Browser; context: BrowserContext }> {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-timer-throttling"],
  });
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Berlin", locale: "en-US" });
  return { browser, context };
}

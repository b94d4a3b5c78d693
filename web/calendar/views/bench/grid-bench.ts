// Renders a week with 200 and with 2,000 events and a month with 5,000 in Debian's Chromium, with the
// grid views and with the reference calendar library, and prints time to first render, the
// page's main-thread CPU time (load, render, scroll) and scroll frame times (medians of
// several page loads). Run from web/:
//   npx tsx calendar/views/bench/grid-bench.ts [--runs N] [--view week|month] [--n 200|2000|5000] [--lib pellory|reference] [--no-build]
import { buildBenchPage, openBenchBrowser, serveBenchPage } from "./serve";

const runsArg = process.argv.indexOf("--runs");
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 5;
function option(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
}
// --view and --lib narrow the run to one case or one library while working on it.
const onlyView = option("view");
const onlyLib = option("lib");
const onlyN = option("n");
const cases = ([
  { view: "week", n: 200 },
  { view: "week", n: 2000 },
  { view: "month", n: 5000 },
] as const).filter((c) => (!onlyView || c.view === onlyView) && (!onlyN || String(c.n) === onlyN));
const libs = (["pellory", "reference"] as const).filter((l) => !onlyLib || l === onlyLib);

function median(values: number[]): number {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? (s[Math.floor(s.length / 2)] as number) : NaN;
}

function percentile(values: number[], p: number): number {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? (s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] as number) : NaN;
}

async function main() {
  if (!process.argv.includes("--no-build")) await buildBenchPage();
  const server = await serveBenchPage();
  const { browser, context } = await openBenchBrowser();
  try {
    console.log(`Chromium ${browser.version()}, ${RUNS} page loads per case, viewport 1440×900`);
    console.log("view  | events | library    | first render ms | main-thread CPU ms | scroll frame ms (median / p95 / max) | items drawn at first render / after scroll");
    const summary: string[] = [];
    for (const c of cases) {
      const figures: Record<string, { firsts: number[]; cpu: number[]; frames: number[]; items: string }> = {};
      // Libraries take turns page load by page load, so a change in the machine's load
      // falls on both.
      for (let r = 0; r < RUNS; r++) {
        for (const lib of libs) {
          const page = await context.newPage();
          const cdp = await context.newCDPSession(page);
          // Thread time: what the page's main thread ran, whatever else the machine does.
          await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
          await page.goto(`${server.url}?lib=${lib}&view=${c.view}&n=${c.n}`);
          await page.waitForFunction(() => window.__bench?.done === true, undefined, { timeout: 120_000 });
          const result = await page.evaluate(() => window.__bench!);
          const metrics = (await cdp.send("Performance.getMetrics")).metrics;
          const task = metrics.find((m) => m.name === "TaskDuration")?.value ?? NaN;
          const f = (figures[lib] ??= { firsts: [], cpu: [], frames: [], items: "" });
          f.items = `${result.itemsAtFirstRender} / ${result.itemsAfterScroll}`;
          f.firsts.push(result.firstRenderMs);
          f.cpu.push(task * 1000);
          f.frames.push(...result.frames.slice(1));
          await page.close();
        }
      }
      for (const lib of libs) {
        const f = figures[lib];
        if (!f) continue;
        const name = lib === "pellory" ? "grid views" : "reference";
        console.log(
          `${c.view.padEnd(5)} | ${String(c.n).padStart(6)} | ${name.padEnd(10)} | ${median(f.firsts).toFixed(1).padStart(15)} | ` +
            `${median(f.cpu).toFixed(0).padStart(18)} | ` +
            `${median(f.frames).toFixed(1)} / ${percentile(f.frames, 95).toFixed(1)} / ${Math.max(...f.frames).toFixed(1)} | ${f.items}`,
        );
      }
      const p = figures.pellory;
      const ref = figures.reference;
      if (!p || !ref) continue;
      summary.push(
        `${c.view} ${c.n}: first render reference/grid = ${(median(ref.firsts) / median(p.firsts)).toFixed(2)}×, ` +
          `main-thread CPU reference/grid = ${(median(ref.cpu) / median(p.cpu)).toFixed(2)}×, ` +
          `scroll p95 reference/grid = ${(percentile(ref.frames, 95) / percentile(p.frames, 95)).toFixed(2)}×`,
      );
    }
    console.log(summary.join("\n"));
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();

// Paging, view switches and "Today" in Debian's Chromium on the paging page: for each size of
// week (events a week) it presses next week ×50 and previous week ×50, switches views and goes to
// today, and prints p50 / p95 / max from the key event to the second frame after the grid
// committed, the page's main-thread CPU time per press, and how many event elements each press
// added against how many the new period shows.
// With --memory it then makes 500 navigations and prints the JS heap, DOM counters and the
// renderer processes' PSS after a collection, before and after. Run from web/:
//   npx tsx calendar/views/bench/grid-paging.ts [--sizes 50,200,2000] [--presses 50] [--memory] [--navigations 500] [--no-build]
import type { CDPSession, Page } from "playwright-core";
import { measureMemory, memoryHeader, memoryRow } from "./chromiumMemory";
import { buildBenchPage, openBenchBrowser, serveBenchPage } from "./serve";
import type { PagingRecord } from "./paging";
import { percentile } from "./stats";

function option(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const sizes = (option("sizes") ?? "50,200,2000").split(",").map(Number);
const navigations = Number(option("navigations") ?? "500");
const presses = Number(option("presses") ?? "50");

async function records(page: Page): Promise<PagingRecord[]> {
  return page.evaluate(() => window.__paging?.records ?? []);
}

async function taskMs(cdp: CDPSession): Promise<number> {
  const metrics = (await cdp.send("Performance.getMetrics")).metrics;
  return (metrics.find((m) => m.name === "TaskDuration")?.value ?? NaN) * 1000;
}

/** Presses a key, waits until the page has recorded it, and gives the main thread's CPU time meanwhile. */
async function press(page: Page, cdp: CDPSession, key: string): Promise<number> {
  const before = (await records(page)).length;
  const cpu = await taskMs(cdp);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => (window.__paging?.records.length ?? 0) > n, before, { timeout: 60_000 });
  return (await taskMs(cdp)) - cpu;
}

function summary(name: string, list: (PagingRecord & { cpu: number })[]): string {
  const ms = list.map((r) => r.ms);
  const cpu = list.map((r) => r.cpu);
  const added = list.reduce((a, r) => a + r.added, 0) / Math.max(1, list.length);
  const shown = list.reduce((a, r) => a + r.shown, 0) / Math.max(1, list.length);
  return `${name.padEnd(16)} | ${String(list.length).padStart(5)} | ${percentile(ms, 50).toFixed(1).padStart(7)} | ${percentile(ms, 95).toFixed(1).padStart(7)} | ${Math.max(...ms).toFixed(1).padStart(7)} | ${percentile(cpu, 50).toFixed(1).padStart(7)} | ${percentile(cpu, 95).toFixed(1).padStart(7)} | ${added.toFixed(0).padStart(6)} / ${shown.toFixed(0)}`;
}

async function main() {
  if (!process.argv.includes("--no-build")) await buildBenchPage();
  const server = await serveBenchPage();
  const { browser, context } = await openBenchBrowser();
  try {
    console.log(`Chromium ${browser.version()}, viewport 1440×900; key event → second frame after commit, ms`);
    console.log("(CPU: the page's main-thread time from the press to the record, thread clock, less sensitive to other load)");
    console.log("events a week | what             | count |     p50 |     p95 |     max | CPU p50 | CPU p95 | elements added / shown");
    for (const n of sizes) {
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
      await page.goto(`${server.pagingUrl}?n=${n}`);
      await page.waitForFunction(() => window.__paging?.ready === true, undefined, { timeout: 60_000 });
      await page.waitForTimeout(1000);
      const cpu: number[] = [];
      const step = async (key: string) => cpu.push(await press(page, cdp, key));
      for (let i = 0; i < presses; i++) await step("ArrowRight");
      for (let i = 0; i < presses; i++) await step("ArrowLeft");
      for (let i = 0; i < 5; i++) for (const key of ["m", "w", "d", "w"]) await step(key);
      for (let i = 0; i < 10; i++) {
        for (let j = 0; j < 3; j++) await step("ArrowRight");
        await step("t");
      }
      const all = (await records(page)).map((r, i) => ({ ...r, cpu: cpu[i] ?? NaN }));
      const next = all.slice(0, presses);
      const previous = all.slice(presses, 2 * presses);
      const switches = all.slice(2 * presses, 2 * presses + 20);
      const todays = all.filter((r) => r.key === "t");
      for (const [name, list] of [["next week", next], ["previous week", previous], ["view switch", switches], ["Today", todays]] as const) {
        console.log(`${String(n).padStart(13)} | ${summary(name, list)}`);
      }
      await page.close();
    }

    if (process.argv.includes("--memory")) {
      const n = 200;
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
      const browserCdp = await browser.newBrowserCDPSession();
      const measure = () => measureMemory(cdp, browserCdp);
      await cdp.send("HeapProfiler.enable");
      await page.goto(`${server.pagingUrl}?n=${n}`);
      await page.waitForFunction(() => window.__paging?.ready === true, undefined, { timeout: 60_000 });
      await page.waitForTimeout(1000);
      const pattern = ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "m", "w", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "t", "d", "w"];
      // One round first, so every view and week the rounds visit has been drawn once.
      for (const key of pattern) await press(page, cdp, key);
      const start = await measure();
      for (let i = 0; i < navigations; i++) await press(page, cdp, pattern[i % pattern.length] as string);
      const end = await measure();
      console.log(`\nmemory, ${n} events a week, ${navigations} navigations (after a collection)`);
      console.log(memoryHeader);
      console.log(memoryRow("start", start));
      console.log(memoryRow("end", end));
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();

// Paging in the whole app in Debian's Chromium: the router, the query cache and each week's
// events from a stand-in of its own, filled through its write path with N events in every week
// the run visits (beside the seed's own). For each size it opens the week (navigation start to
// the first painted frame with all its events), presses next week ×50 and previous week ×50,
// switches views and goes to today, and prints p50 / p95 / max from the key event to the first
// painted frame of what the calendar settled on (appPagingProbe.js), with the page's main-thread
// CPU time per press. With --memory it then makes 500 navigations at 200 events a week and prints
// the JS heap, DOM counters and renderer PSS after two collections, before and after.
// scripts/bench-paging runs this beside the same presses in the real shell. Run from web/:
//   npx tsx calendar/views/bench/app-paging.ts [--sizes 50,200,2000] [--presses 50] [--opens 3] [--memory] [--navigations 500]
import type { CDPSession, Page } from "playwright-core";
import { startAppBench } from "../../../e2e/support/benchPage";
import { blur, openFilledApp, option, pressGroups, pressKey, pressSequence, settledRecord, today, ZONE, type AppPage, type Probe } from "./appSession";
import { measureMemory, memoryHeader, memoryRow } from "./chromiumMemory";
import { percentile } from "./stats";

const sizes = option("sizes", "50,200,2000").split(",").map(Number);
const presses = Number(option("presses", "50"));
const opens = Number(option("opens", "3"));
const navigations = Number(option("navigations", "500"));

type PressRecord = Probe & { cpu: number };

async function taskMs(cdp: CDPSession): Promise<number> {
  const metrics = (await cdp.send("Performance.getMetrics")).metrics;
  return (metrics.find((m) => m.name === "TaskDuration")?.value ?? NaN) * 1000;
}

async function press(page: Page, cdp: CDPSession, key: string): Promise<PressRecord> {
  const cpu = await taskMs(cdp);
  const record = await pressKey(page, key);
  return { ...record, cpu: (await taskMs(cdp)) - cpu };
}

function row(size: number, name: string, list: { ms: number; cpu: number }[]): string {
  const ms = list.map((r) => r.ms);
  const cpu = list.map((r) => r.cpu);
  const cells = [percentile(ms, 50), percentile(ms, 95), Math.max(...ms), percentile(cpu, 50), percentile(cpu, 95)];
  return `${String(size).padStart(13)} | ${name.padEnd(13)} | ${String(list.length).padStart(5)} | ${cells.map((c) => (Number.isNaN(c) ? "-" : c.toFixed(1)).padStart(7)).join(" | ")}`;
}

async function main() {
  const bench = await startAppBench({ outDir: "/tmp/pellory-app-paging", today });
  const { browser } = bench;
  let open: AppPage | undefined;
  const prepare = async (perWeek: number, weeks: number) => {
    await open?.context.close();
    open = await openFilledApp(bench, perWeek, weeks);
    await open.cdp.send("Performance.enable", { timeDomain: "threadTicks" });
    return open;
  };
  try {
    console.log(`Chromium ${browser.version()}, the app against its stand-in, viewport 1440×900, ${ZONE}; ms`);
    console.log("open: navigation start → first painted frame of the complete week; presses: key event → first painted frame of the settled calendar");
    console.log("(CPU: the page's main-thread time over the press, thread clock, less sensitive to other load on the machine)");
    console.log("events a week | what          | count |     p50 |     p95 |     max | CPU p50 | CPU p95");
    for (const n of sizes) {
      const { page, cdp } = await prepare(n, presses + 6);
      const openings: { ms: number; cpu: number }[] = [];
      for (let i = 0; i < opens; i++) {
        if (i > 0) await page.reload();
        const record = await settledRecord(page);
        if (!record.after.includes(" week ")) throw new Error(`the page opened on ${record.after}`);
        openings.push({ ms: record.ms, cpu: NaN });
      }
      await blur(page);
      const records: PressRecord[] = [];
      for (const key of pressSequence(presses)) records.push(await press(page, cdp, key));
      console.log(row(n, "open", openings));
      for (const [name, list] of pressGroups(records, presses)) console.log(row(n, name, list));
    }

    if (process.argv.includes("--memory")) {
      const n = 200;
      const { page, cdp } = await prepare(n, 12);
      await settledRecord(page);
      await blur(page);
      await cdp.send("HeapProfiler.enable");
      const browserCdp = await browser.newBrowserCDPSession();
      const measure = () => measureMemory(cdp, browserCdp);
      // One round first, so that every view and week the rounds visit has been drawn once.
      for (const key of memoryPattern) await press(page, cdp, key);
      const start = await measure();
      for (let i = 0; i < navigations; i++) await press(page, cdp, memoryPattern[i % memoryPattern.length] as string);
      const end = await measure();
      console.log(`\nmemory, ${n} events a week, ${navigations} navigations (after two collections)`);
      console.log(memoryHeader);
      console.log(memoryRow("start", start));
      console.log(memoryRow("end", end));
    }
  } finally {
    await open?.context.close();
    await bench.close();
  }
}

/** The navigations of the memory run: five weeks on and back with view switches and Today between. */
const memoryPattern = ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "m", "w",
  "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowLeft", "ArrowRight", "t", "d", "w"];

await main();

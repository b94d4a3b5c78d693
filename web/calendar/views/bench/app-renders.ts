// How many event items each press draws in the whole app, in Debian's Chromium: the same filled
// stand-in and keys as app-paging.ts, an unminified build, and React's commits counted in the page
// (appRenderCounter.js). For each size and kind of press it prints, per press, the items mounted
// (events the press brought into a pane), the items drawn again (their event was already drawn),
// React's commits, and the event elements on the page once it settled. Drawn again should be
// near zero: an unchanged event keeps its item. This counts; it times nothing. Run from web/:
//   npx tsx calendar/views/bench/app-renders.ts [--sizes 50,200] [--presses 20]
import { readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { startAppBench } from "../../../e2e/support/benchPage";
import { blur, openFilledApp, option, pressGroups, pressKey, pressSequence, settledRecord, today, ZONE, type AppPage } from "./appSession";
import { percentile } from "./stats";

const sizes = option("sizes", "50,200").split(",").map(Number);
const presses = Number(option("presses", "20"));
const counter = readFileSync(new URL("./appRenderCounter.js", import.meta.url), "utf8");

interface Counted { key: string; mounted: number; again: number; commits: number; shown: number }

type Renders = { commits: number; mounted: number; again: number };
const takeRenders = (page: Page) => page.evaluate(() => (window as unknown as { __appRenders: { take(): Renders } }).__appRenders.take());

async function counted(page: Page, key: string): Promise<Counted> {
  await takeRenders(page);
  await pressKey(page, key);
  const renders = await takeRenders(page);
  const shown = await page.evaluate(() => document.querySelectorAll("[data-event-key]").length);
  return { key, ...renders, shown };
}

function row(size: number, name: string, list: Counted[]): string {
  const cell = (values: number[]) => `${percentile(values, 50).toFixed(0)} / ${Math.max(...values)}`.padStart(11);
  return `${String(size).padStart(13)} | ${name.padEnd(13)} | ${String(list.length).padStart(7)} | ${cell(list.map((r) => r.mounted))} | ` +
    `${cell(list.map((r) => r.again))} | ${cell(list.map((r) => r.commits))} | ${cell(list.map((r) => r.shown))}`;
}

async function main() {
  const bench = await startAppBench({ outDir: "/tmp/pellory-app-renders", today, minify: false });
  let open: AppPage | undefined;
  try {
    console.log(`Chromium ${bench.browser.version()}, the app (unminified) against its stand-in, viewport 1440×900, ${ZONE}`);
    console.log("per press, p50 / max: event items mounted, event items drawn again, React commits, event elements shown after");
    console.log("events a week | what          | presses |     mounted |       again |     commits |       shown");
    for (const n of sizes) {
      open = await openFilledApp(bench, n, presses + 6, counter);
      await settledRecord(open.page);
      await blur(open.page);
      const records: Counted[] = [];
      for (const key of pressSequence(presses)) records.push(await counted(open.page, key));
      for (const [name, list] of pressGroups(records, presses)) console.log(row(n, name, list));
      await open.context.close();
      open = undefined;
    }
  } finally {
    await open?.context.close();
    await bench.close();
  }
}

await main();

// Renders a week with 2,000 events and a month with 5,000 in Debian's Chromium, with the
// grid views and with the reference calendar library, and prints time to first render and
// scroll frame times (medians of several page loads). Run from web/:
//   npx tsx calendar/views/bench/grid-bench.ts [--runs N]
import { chromium } from "playwright-core";
import { buildBenchPage, serveBenchPage } from "./serve";

const runsArg = process.argv.indexOf("--runs");
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 5;
const cases = [
  { view: "week", n: 2000 },
  { view: "month", n: 5000 },
] as const;

function median(values: number[]): number {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? (s[Math.floor(s.length / 2)] as number) : NaN;
}

function percentile(values: number[], p: number): number {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? (s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] as number) : NaN;
}

async function main() {
  await buildBenchPage();
  const server = await serveBenchPage();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-timer-throttling"],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Berlin", locale: "en-US" });
    console.log(`Chromium ${browser.version()}, ${RUNS} page loads per case, viewport 1440×900`);
    console.log("view  | events | library   | first render ms | scroll frame ms (median / p95 / max)");
    const summary: string[] = [];
    for (const c of cases) {
      const figures: Record<string, { first: number; frames: number[] }> = {};
      for (const lib of ["pellory", "reference"] as const) {
        const firsts: number[] = [];
        const frames: number[] = [];
        for (let r = 0; r < RUNS; r++) {
          const page = await context.newPage();
          await page.goto(`${server.url}?lib=${lib}&view=${c.view}&n=${c.n}`);
          await page.waitForFunction(() => window.__bench?.done === true, undefined, { timeout: 120_000 });
          const result = await page.evaluate(() => window.__bench!);
          firsts.push(result.firstRenderMs);
          frames.push(...result.frames.slice(1));
          await page.close();
        }
        figures[lib] = { first: median(firsts), frames };
        const name = lib === "pellory" ? "grid views" : "reference";
        console.log(
          `${c.view.padEnd(5)} | ${String(c.n).padStart(6)} | ${name.padEnd(9)} | ${median(firsts).toFixed(1).padStart(15)} | ` +
            `${median(frames).toFixed(1)} / ${percentile(frames, 95).toFixed(1)} / ${Math.max(...frames).toFixed(1)}`,
        );
      }
      const p = figures.pellory!;
      const ref = figures.reference!;
      summary.push(
        `${c.view} ${c.n}: first render reference/grid = ${(ref.first / p.first).toFixed(2)}×, ` +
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

// Palette open: from the Ctrl+K keydown to the search field focused and the list painted, for the
// app's palette and for a bare dialog of the palette library with the same items, in Debian's
// Chromium. A run ends in the first task after the frame that shows both (a message posted from
// that frame's animation callback). Run from web/:
//   npx tsx app/palette/bench/palette-bench.ts [--rounds N]
import type { Page } from "playwright-core";
import { percentile, serveBenchPage } from "../../../e2e/support/benchPage";

const roundsArg = process.argv.indexOf("--rounds");
const ROUNDS = roundsArg > 0 ? Number(process.argv[roundsArg + 1]) : 40;
const outDir = "/tmp/pellory-palette-bench";
const ITEMS = 29;

const ms = (v: number) => `${v.toFixed(2)} ms`;

/** One open: arms the watcher, presses Ctrl+K, and waits for its figure; then closes with Escape. */
async function openOnce(page: Page): Promise<number> {
  // Given as text: the script runner's helpers for named functions do not exist in the page.
  await page.evaluate(`((items) => {
    window.__open = new Promise((resolve) => {
      let down = 0;
      let done = false;
      const onDown = (e) => { if (e.key === "k") down = e.timeStamp; };
      document.addEventListener("keydown", onDown, true);
      const ready = () => {
        const input = document.querySelector("[cmdk-input]");
        return input !== null && document.activeElement === input && document.querySelectorAll("[cmdk-item]").length >= items;
      };
      const check = () => {
        if (done || !down || !ready()) return;
        done = true;
        observer.disconnect();
        document.removeEventListener("focusin", check, true);
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            document.removeEventListener("keydown", onDown, true);
            resolve(performance.now() - down);
          };
          channel.port2.postMessage(0);
        });
      };
      const observer = new MutationObserver(check);
      observer.observe(document.body, { childList: true, subtree: true, attributes: true });
      document.addEventListener("focusin", check, true);
    });
  })(${ITEMS})`);
  await page.keyboard.press("Control+k");
  const figure = await page.evaluate(() => (window as unknown as { __open: Promise<number> }).__open);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.querySelector("[cmdk-input]") === null);
  return figure;
}

async function main() {
  const { address, browser, close } = await serveBenchPage(new URL("./index.html", import.meta.url), outDir);
  try {
    const results: Record<string, number[]> = {};
    for (const which of ["app", "bare"] as const) {
      const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US" })).newPage();
      await page.goto(new URL(`app/palette/bench/index.html?palette=${which}`, address).href);
      await page.waitForFunction(() => document.getElementById("root")?.childElementCount !== undefined);
      await page.waitForTimeout(300); // lets the first render and the fonts settle before the first key
      await openOnce(page); // warm-up: the first open pays for code the later ones reuse
      const figures: number[] = [];
      for (let round = 0; round < ROUNDS; round++) figures.push(await openOnce(page));
      results[which] = figures;
      await page.close();
    }
    const app = results.app!;
    const bare = results.bare!;
    console.log(`palette open, Ctrl+K to field focused and list painted (${ROUNDS} opens each, after one warm-up):`);
    console.log(`  app palette  median ${ms(percentile(app, 50))}, p95 ${ms(percentile(app, 95))}, max ${ms(Math.max(...app))}`);
    console.log(`  bare dialog  median ${ms(percentile(bare, 50))}, p95 ${ms(percentile(bare, 95))}, max ${ms(Math.max(...bare))}`);
    console.log(`  ratio of medians ${(percentile(app, 50) / percentile(bare, 50)).toFixed(2)}x (goals: under 50 ms, within 1.5x)`);
  } finally {
    await close();
  }
}

await main();

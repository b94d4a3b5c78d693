// A scripted drag across a week of 2,000 events in Debian's Chromium, with the grid views and with
// the reference calendar library's drag-and-drop: one pointer move per display frame, from an event
// on Monday morning to Sunday afternoon and back. Prints frame times (p50 / p95 / max), long frames
// (over 50 ms) and the calendar's React commits while the drag runs (medians of several page loads).
// Run from web/:
//   npx tsx calendar/interaction/bench/drag-bench.ts [--runs 5] [--n 2000] [--steps 240] [--lib pellory|reference] [--no-build]
import type { Page } from "playwright-core";
import { buildBenchPage, openBenchBrowser, serveBenchPage } from "../../views/bench/serve";
import type { DragRecord } from "./drag";

function option(name: string): string | undefined {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const runs = Number(option("runs") ?? "5");
const n = Number(option("n") ?? "2000");
const steps = Number(option("steps") ?? "240");
const libs = (["pellory", "reference"] as const).filter((l) => !option("lib") || l === option("lib"));

function percentile(values: number[], p: number): number {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? (s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] as number) : NaN;
}
const median = (values: number[]) => percentile(values, 50);

const nextFrame = (page: Page) => page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => r())));

/** Presses the first event of the shown week, drags it across the week and back, and releases it. */
async function drag(page: Page, lib: string): Promise<DragRecord> {
  const selector = lib === "reference" ? ".rbc-time-content .rbc-event" : '[data-pane="current"] .pane-body [data-event-key][data-movable="true"]';
  const body = lib === "reference" ? ".rbc-time-content" : '[data-pane="current"] .pane-body';
  // The first event wholly inside the scrolled area's visible part, with its middle not under a sticky row.
  const index = await page.evaluate(({ sel, scrollerSel }) => {
    const scroller = document.querySelector(scrollerSel) as HTMLElement;
    const v = scroller.getBoundingClientRect();
    const sticky = scroller.querySelector(".sticky")?.getBoundingClientRect().bottom ?? v.top;
    return [...document.querySelectorAll(sel)].findIndex((el) => {
      const r = el.getBoundingClientRect();
      return r.height > 12 && r.top > Math.max(v.top, sticky) + 4 && r.bottom < Math.min(v.bottom, innerHeight) - 4;
    });
  }, { sel: selector, scrollerSel: lib === "reference" ? ".rbc-time-content" : '[data-testid="time-grid"]' });
  if (index < 0) throw new Error(`no event of ${lib} to press on screen`);
  const handle = page.locator(selector).nth(index);
  const box = (await handle.boundingBox())!;
  const area = (await page.locator(body).first().boundingBox())!;
  const view = page.viewportSize()!;
  const top = Math.max(area.y, 120);
  const bottom = Math.min(area.y + area.height, view.height - 60);
  const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  // Past the threshold first, so the recording holds the drag itself and not the press.
  await page.mouse.move(from.x + 8, from.y + 8, { steps: 2 });
  await nextFrame(page);
  await nextFrame(page);
  await page.evaluate(() => window.__drag?.start());
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    const across = t < 0.5 ? t * 2 : 2 - t * 2; // over to the week's far side and back
    const x = area.x + 40 + across * (area.width - 80);
    const y = top + ((Math.sin(t * Math.PI * 4) + 1) / 2) * (bottom - top);
    await page.mouse.move(x, y);
    await nextFrame(page);
  }
  const result = await page.evaluate(() => {
    window.__drag?.stop();
    const r = window.__drag!;
    return { commits: r.commits, frames: [...r.frames], longFrames: r.longFrames, recording: false, ready: true };
  });
  await page.keyboard.press("Escape");
  await page.mouse.up();
  return result;
}

async function main() {
  if (!process.argv.includes("--no-build")) await buildBenchPage();
  const server = await serveBenchPage();
  const { browser, context } = await openBenchBrowser();
  try {
    console.log(`Chromium ${browser.version()}, viewport 1440×900, ${n} events in the week, ${steps} pointer moves a drag (one a frame), ${runs} page loads each`);
    console.log("library    | frame p50 ms | frame p95 ms | frame max ms | long frames (>50 ms) a drag | React commits a drag");
    const figures: Record<string, { frames: number[]; long: number[]; commits: number[] }> = {};
    for (let r = 0; r < runs; r++) {
      // The libraries take turns, so a change in the machine's load falls on both.
      for (const lib of libs) {
        const page = await context.newPage();
        await page.goto(`${server.dragUrl}?lib=${lib}&n=${n}`);
        await page.waitForFunction(() => window.__drag?.ready === true, undefined, { timeout: 120_000 });
        const result = await drag(page, lib);
        const f = (figures[lib] ??= { frames: [], long: [], commits: [] });
        f.frames.push(...result.frames.slice(1));
        f.long.push(result.longFrames);
        f.commits.push(result.commits);
        await page.close();
      }
    }
    for (const lib of libs) {
      const f = figures[lib];
      if (!f) continue;
      console.log(
        `${(lib === "pellory" ? "grid views" : "reference").padEnd(10)} | ${median(f.frames).toFixed(1).padStart(12)} | ${percentile(f.frames, 95).toFixed(1).padStart(12)} | ` +
          `${Math.max(...f.frames).toFixed(1).padStart(12)} | ${median(f.long).toFixed(0).padStart(27)} | ${median(f.commits).toFixed(0).padStart(20)} (max ${Math.max(...f.commits)})`,
      );
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "@playwright/test";

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

export interface AxeNode { target: string[]; html: string; failureSummary?: string }
export interface AxeViolation { id: string; impact: string | null; nodes: AxeNode[] }

/**
 * Waits until every finite animation and transition on the page has ended: a text fading in is
 * measured by axe at the colour it passes through, not the one it ends on.
 */
export async function animationsSettled(page: Page, deadlineMs = 30_000): Promise<void> {
  const unfinished = await page.evaluate((deadline) => {
    const waited = document.getAnimations()
      .filter((a) => a.playState === "running" && Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity));
    const name = (a: Animation) => {
      const target = (a.effect as KeyframeEffect | null)?.target;
      const what = a instanceof CSSAnimation ? a.animationName : a instanceof CSSTransition ? a.transitionProperty : a.id || "script";
      return `${what} on ${target ? target.tagName.toLowerCase() + (target.id ? `#${target.id}` : "") + (target.className ? `.${String(target.className).split(" ").join(".")}` : "") : "no element"}`;
    };
    const all = Promise.all(waited.map((a) => a.finished.catch(() => undefined))).then(() => []);
    const late = new Promise<string[]>((resolve) => setTimeout(() => resolve(waited.filter((a) => a.playState === "running").map(name)), deadline));
    return Promise.race([all, late]);
  }, deadlineMs);
  if (unfinished.length > 0) throw new Error(`animations still running after ${deadlineMs} ms: ${unfinished.join(", ")}`);
}

/**
 * The serious and critical axe violations of the page as it is, within `include` and outside
 * `exclude`. A run during which the page changed (an answer landing, a toast sliding in) measured
 * a page that no longer exists, so it is run again once the new state has settled; the first run
 * over an unchanging page is the answer, findings or not.
 */
export async function seriousViolations(page: Page, scope: { include?: string; exclude?: string } = {}): Promise<AxeViolation[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  for (let attempt = 1; ; attempt++) {
    await animationsSettled(page);
    const run = await page.evaluate(async ({ include, exclude, deadline }) => {
      const axe = (window as unknown as { axe: { run: (ctx: unknown, o: unknown) => Promise<{ violations: AxeViolation[] }> } }).axe;
      const context = include || exclude ? { ...(include ? { include: [[include]] } : {}), ...(exclude ? { exclude: [[exclude]] } : {}) } : document;
      const running = () => new Set(document.getAnimations().filter((a) => a.playState === "running"));
      // Something may have begun between the wait for animations and this run (a toast sliding
      // in): axe would measure its colours on the way. Wait again instead.
      const finite = [...running()].filter((a) => Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity));
      if (finite.length > 0) return { violations: [], changed: true };
      let changed = false;
      const observer = new MutationObserver(() => { changed = true; });
      observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
      const before = running();
      const late = new Promise<null>((resolve) => setTimeout(() => resolve(null), deadline));
      const answer = await Promise.race([axe.run(context, { resultTypes: ["violations"] }), late]);
      observer.disconnect();
      if (answer === null) return null;
      return { violations: answer.violations, changed: changed || [...running()].some((a) => !before.has(a)) };
    }, { include: scope.include ?? null, exclude: scope.exclude ?? null, deadline: 60_000 });
    if (run === null) throw new Error("axe did not finish its run within 60 s");
    if (!run.changed) return run.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    if (attempt === 5) throw new Error("the page kept changing through five axe runs");
  }
}

/**
 * The serious and critical axe findings on the page as it is (or within the element `include`
 * selects), each with up to three of its elements.
 */
export async function seriousFindings(page: Page, include?: string): Promise<string[]> {
  return (await seriousViolations(page, { include })).map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")}`);
}

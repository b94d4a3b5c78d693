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
export async function animationsSettled(page: Page): Promise<void> {
  await page.evaluate(() => Promise.all(document.getAnimations()
    .filter((a) => a.playState === "running" && Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity))
    .map((a) => a.finished.catch(() => undefined))));
}

/** The serious and critical axe violations of the page as it is, within `include` and outside `exclude`. */
export async function seriousViolations(page: Page, scope: { include?: string; exclude?: string } = {}): Promise<AxeViolation[]> {
  await animationsSettled(page);
  await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async ({ include, exclude }) => {
    const run = (window as unknown as { axe: { run: (ctx: unknown, o: unknown) => Promise<{ violations: AxeViolation[] }> } }).axe;
    const context = include || exclude ? { ...(include ? { include: [[include]] } : {}), ...(exclude ? { exclude: [[exclude]] } : {}) } : document;
    return (await run.run(context, { resultTypes: ["violations"] })).violations;
  }, { include: scope.include ?? null, exclude: scope.exclude ?? null });
  return violations.filter((v) => v.impact === "serious" || v.impact === "critical");
}

/**
 * The serious and critical axe findings on the page as it is (or within the element `include`
 * selects), each with up to three of its elements.
 */
export async function seriousFindings(page: Page, include?: string): Promise<string[]> {
  return (await seriousViolations(page, { include })).map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")}`);
}

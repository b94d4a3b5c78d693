// Where the panel's click-to-painted time goes, case by case: the renderer's own split
// (script, style, layout) and the script's hot spots from the sampling profiler, summed over
// a few clicks after warm-ups. Builds unminified so functions keep their names. Run from web/:
//   npx tsx calendar/panel/bench/panel-profile.ts [--rounds N] [--top N]
import type { CDPSession } from "playwright-core";
import { clickToPainted, DETAILS_READY, EDIT_BUTTON, EDIT_READY, HEAVY, openPanelSession } from "./session";

function arg(name: string, fallback: number): number {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
}
const ROUNDS = arg("rounds", 5);
const TOP = arg("top", 20);

interface ProfileNode {
  id: number;
  parent?: number;
  children?: number[];
  callFrame: { functionName: string; url: string; lineNumber: number };
}
interface Profile {
  nodes: ProfileNode[];
  samples: number[];
  timeDeltas: number[];
}

const metricNames = ["TaskDuration", "ScriptDuration", "RecalcStyleDuration", "LayoutDuration"] as const;

async function metrics(cdp: CDPSession): Promise<Record<string, number>> {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
}

/** Self and inclusive sampled time per function (ms), a recursing function counted once per sample. */
function hotSpots(profiles: Profile[]) {
  const self = new Map<string, number>();
  const total = new Map<string, number>();
  const add = (m: Map<string, number>, k: string, t: number) => m.set(k, (m.get(k) ?? 0) + t);
  for (const p of profiles) {
    const byId = new Map(p.nodes.map((n) => [n.id, n]));
    const parentOf = new Map<number, number>();
    for (const n of p.nodes) for (const c of n.children ?? []) parentOf.set(c, n.id);
    const key = (n: ProfileNode) => `${n.callFrame.functionName || "(anonymous)"} ${n.callFrame.url.split("/").pop() ?? ""}:${n.callFrame.lineNumber}`;
    p.samples.forEach((id, i) => {
      const t = (p.timeDeltas[i] ?? 0) / 1000;
      const node = byId.get(id);
      if (!node) return;
      add(self, key(node), t);
      const seen = new Set<string>();
      for (let n: ProfileNode | undefined = node; n; n = byId.get(parentOf.get(n.id) ?? -1)) {
        const k = key(n);
        if (!seen.has(k)) add(total, k, t);
        seen.add(k);
      }
    });
  }
  return { self, total };
}

async function main() {
  const { page, cases, close, closePanel } = await openPanelSession({ minify: false });
  try {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
    const heavy = cases.find((c) => c.title === HEAVY)!;
    const runs: { label: string; open: () => Promise<void>; click: string; ready: string }[] = [
      ...cases.map((c) => ({ label: `open, ${c.label}`, open: async () => {}, click: c.click, ready: DETAILS_READY })),
      {
        label: `into edit mode, ${heavy.label}`,
        open: async () => {
          await page.locator(heavy.click).click();
          await page.locator(DETAILS_READY).first().waitFor();
        },
        click: EDIT_BUTTON,
        ready: EDIT_READY,
      },
    ];
    for (const run of runs) {
      const profiles: Profile[] = [];
      const spent: Record<string, number> = {};
      const times: number[] = [];
      for (let i = 0; i < ROUNDS + 2; i++) {
        await run.open();
        const before = await metrics(cdp);
        if (i >= 2) await cdp.send("Profiler.start");
        times.push(await clickToPainted(page, run.click, run.ready));
        if (i >= 2) {
          profiles.push((await cdp.send("Profiler.stop")).profile as unknown as Profile);
          const after = await metrics(cdp);
          for (const name of metricNames) spent[name] = (spent[name] ?? 0) + ((after[name] ?? 0) - (before[name] ?? 0)) * 1000;
        }
        await closePanel();
      }
      const n = profiles.length;
      console.log(`\n== ${run.label}: clicks ${times.slice(2).map((t) => t.toFixed(0)).join(" ")} ms (profiler on)`);
      console.log("renderer, per click (ms): " + metricNames.map((m) => `${m.replace("Duration", "")} ${((spent[m] ?? 0) / n).toFixed(1)}`).join(", "));
      const { self, total } = hotSpots(profiles);
      console.log("script self time per click (ms):");
      for (const [k, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP)) console.log(`  ${(t / n).toFixed(1).padStart(8)}  ${k}`);
      console.log("script total time per click, callees included (ms):");
      for (const [k, t] of [...total].sort((a, b) => b[1] - a[1]).slice(0, TOP * 2)) console.log(`  ${(t / n).toFixed(1).padStart(8)}  ${k}`);
    }
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

// Profiles one benchmark case in Debian's Chromium: records a timeline trace of the page
// load and scroll, then prints where the main thread spent its time (by trace event and, for
// script, by function) and the breakdown of every task longer than 50 ms. Run from web/
// after grid-bench.ts has built the page (or with --build, and --no-minify for readable names;
// --invalidations records what invalidated style and layout, for the trace file):
//   npx tsx calendar/views/bench/grid-profile.ts --lib pellory --view month --n 5000
// With --paging K it traces K presses (--key, ArrowRight unless given) on the paging page instead
// (--n events a week, 200 unless given; --long sets the task length worth listing, 50 ms unless given):
//   npx tsx calendar/views/bench/grid-profile.ts --paging 10 --n 200 --long 20 --build --no-minify
import { writeFileSync } from "node:fs";
import { buildBenchPage, openBenchBrowser, serveBenchPage } from "./serve";

function arg(name: string, fallback: string): string {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? (process.argv[i + 1] ?? fallback) : fallback;
}

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { data?: Record<string, unknown> };
}

function label(e: TraceEvent): string {
  const d = e.args?.data;
  if (!d) return e.name;
  if (e.name === "FunctionCall" || e.name === "EventDispatch" || e.name === "TimerFire") {
    const what = (d.functionName as string | undefined) || (d.type as string | undefined) || "";
    return what ? `${e.name} ${what}` : e.name;
  }
  return e.name;
}

async function main() {
  const lib = arg("lib", "pellory");
  const view = arg("view", "month");
  // --paging K: K presses of --key (ArrowRight unless given) on the paging page with --n events a week.
  const paging = Number(arg("paging", "0"));
  const pagingKey = arg("key", "ArrowRight");
  const longMs = Number(arg("long", "50"));
  const n = arg("n", paging > 0 ? "200" : view === "month" ? "5000" : "2000");
  if (process.argv.includes("--build")) await buildBenchPage({ minify: !process.argv.includes("--no-minify") });
  const server = await serveBenchPage();
  const { browser, context } = await openBenchBrowser();
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const chunks: TraceEvent[] = [];
    cdp.on("Tracing.dataCollected", (m) => chunks.push(...(m.value as unknown as TraceEvent[])));
    const categories =
      "devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink.user_timing,disabled-by-default-v8.cpu_profiler" +
      (process.argv.includes("--invalidations") ? ",disabled-by-default-devtools.timeline.invalidationTracking" : "");
    let result: { firstRenderMs: number; frames: number[] };
    if (paging > 0) {
      // The paging page at rest, then the presses alone are traced.
      await page.goto(`${server.pagingUrl}?n=${n}`);
      await page.waitForFunction(() => window.__paging?.ready === true, undefined, { timeout: 60_000 });
      await page.waitForTimeout(1000);
      await cdp.send("Tracing.start", { categories, transferMode: "ReportEvents" });
      for (let i = 0; i < paging; i++) {
        const before = await page.evaluate(() => window.__paging?.records.length ?? 0);
        await page.keyboard.press(pagingKey);
        await page.waitForFunction((k) => (window.__paging?.records.length ?? 0) > k, before, { timeout: 60_000 });
      }
      const ms = await page.evaluate(() => (window.__paging?.records ?? []).map((r) => r.ms));
      result = { firstRenderMs: NaN, frames: ms };
    } else {
      await cdp.send("Tracing.start", { categories, transferMode: "ReportEvents" });
      await page.goto(`${server.url}?lib=${lib}&view=${view}&n=${n}`);
      await page.waitForFunction(() => window.__bench?.done === true, undefined, { timeout: 120_000 });
      result = await page.evaluate(() => window.__bench!);
    }
    const finished = new Promise<void>((resolve) => cdp.once("Tracing.tracingComplete", () => resolve()));
    await cdp.send("Tracing.end");
    await finished;
    const tracePath = paging > 0 ? `/tmp/grid-profile-paging-${n}.json` : `/tmp/grid-profile-${lib}-${view}.json`;
    writeFileSync(tracePath, JSON.stringify({ traceEvents: chunks }));
    if (paging > 0) console.log(`presses, ms: ${result.frames.map((f) => f.toFixed(0)).join(" ")}`);
    else console.log(`first render ${result.firstRenderMs.toFixed(1)} ms; frames ${result.frames.map((f) => f.toFixed(0)).join(" ")}`);
    console.log(`trace written to ${tracePath}`);

    // The renderer's main thread is the one that runs the page's tasks.
    const main = chunks.find((e) => e.name === "thread_name" && (e.args as { name?: string } | undefined)?.name === "CrRendererMain");
    const onMain = chunks.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.dur !== undefined);
    onMain.sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));

    // Self time per event label: each event's duration minus its direct children's.
    const self = new Map<string, number>();
    const stack: TraceEvent[] = [];
    const childTime = new Map<TraceEvent, number>();
    for (const e of onMain) {
      while (stack.length && (stack[stack.length - 1] as TraceEvent).ts + ((stack[stack.length - 1] as TraceEvent).dur ?? 0) <= e.ts) stack.pop();
      const parent = stack[stack.length - 1];
      if (parent) childTime.set(parent, (childTime.get(parent) ?? 0) + (e.dur ?? 0));
      stack.push(e);
    }
    for (const e of onMain) {
      const s = (e.dur ?? 0) - (childTime.get(e) ?? 0);
      self.set(e.name, (self.get(e.name) ?? 0) + s);
    }
    console.log("\nmain-thread self time by event (ms):");
    for (const [name, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${(t / 1000).toFixed(1).padStart(9)}  ${name}`);

    const tasks = onMain.filter((e) => (e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask") && (e.dur ?? 0) > longMs * 1000);
    console.log(`\ntasks over ${longMs} ms: ${tasks.length}`);
    const t0 = onMain[0]?.ts ?? 0;
    for (const task of tasks) {
      const end = task.ts + (task.dur ?? 0);
      const inside = onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts < end);
      const byName = new Map<string, number>();
      for (const e of inside) {
        const s = (e.dur ?? 0) - (childTime.get(e) ?? 0);
        const key = label(e);
        byName.set(key, (byName.get(key) ?? 0) + s);
      }
      const parts = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([k, v]) => `${k} ${(v / 1000).toFixed(0)}`);
      console.log(`  at ${((task.ts - t0) / 1000).toFixed(0)} ms, ${((task.dur ?? 0) / 1000).toFixed(0)} ms: ${parts.join(", ")}`);
    }

    // Script hot spots from the sampling profiler's trace chunks.
    const nodes = new Map<number, { name: string; url: string; line: number; parent?: number }>();
    const hits = new Map<number, number>();
    for (const e of chunks) {
      if (e.name !== "ProfileChunk") continue;
      const d = (e.args?.data ?? {}) as {
        cpuProfile?: { nodes?: Array<{ id: number; parent?: number; callFrame: { functionName: string; url: string; lineNumber: number } }>; samples?: number[] };
        timeDeltas?: number[];
      };
      for (const node of d.cpuProfile?.nodes ?? []) {
        nodes.set(node.id, { name: node.callFrame.functionName || "(anonymous)", url: node.callFrame.url, line: node.callFrame.lineNumber, ...(node.parent !== undefined ? { parent: node.parent } : {}) });
      }
      const samples = d.cpuProfile?.samples ?? [];
      const deltas = d.timeDeltas ?? [];
      samples.forEach((id, i) => hits.set(id, (hits.get(id) ?? 0) + (deltas[i] ?? 0)));
    }
    const keyOf = (node: { name: string; url: string; line: number }) => `${node.name} ${(node.url ?? "").split("/").pop() ?? ""}:${node.line}`;
    const byFunction = new Map<string, number>();
    const inclusive = new Map<string, number>();
    for (const [id, t] of hits) {
      const node = nodes.get(id);
      if (!node) continue;
      byFunction.set(keyOf(node), (byFunction.get(keyOf(node)) ?? 0) + t);
      // Each function on the sampled stack gets the sample once, however deep it recurses.
      const seen = new Set<string>();
      for (let n: typeof node | undefined = node; n; n = n.parent !== undefined ? nodes.get(n.parent) : undefined) {
        const k = keyOf(n);
        if (seen.has(k)) continue;
        seen.add(k);
        inclusive.set(k, (inclusive.get(k) ?? 0) + t);
      }
    }
    const top = Number(arg("top", "25"));
    console.log("\nscript self time by function (ms, sampled):");
    for (const [k, t] of [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`  ${(t / 1000).toFixed(1).padStart(9)}  ${k}`);
    console.log("\nscript total time by function, callees included (ms, sampled):");
    for (const [k, t] of [...inclusive].sort((a, b) => b[1] - a[1]).slice(0, top * 2)) console.log(`  ${(t / 1000).toFixed(1).padStart(9)}  ${k}`);
    await page.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();

// The memory figures of the Chromium benchmarks: the page's JS heap and DOM counters after two
// collections, and the renderer processes' proportional set size.
import { readFileSync } from "node:fs";
import type { CDPSession } from "playwright-core";

export interface MemoryFigures {
  heapMB: number;
  nodes: number;
  listeners: number;
  documents: number;
  pssMB: number;
}

function pssKiB(pid: number): number {
  try {
    const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

/** `page` is the page's session with the heap profiler enabled, `browser` the browser's own. */
export async function measureMemory(page: CDPSession, browser: CDPSession): Promise<MemoryFigures> {
  await page.send("HeapProfiler.collectGarbage");
  await page.send("HeapProfiler.collectGarbage");
  const heap = await page.send("Runtime.getHeapUsage");
  const dom = await page.send("Memory.getDOMCounters");
  const info = (await browser.send("SystemInfo.getProcessInfo")) as { processInfo: { type: string; id: number }[] };
  const pss = info.processInfo.filter((p) => p.type === "renderer").reduce((a, p) => a + pssKiB(p.id), 0);
  return { heapMB: heap.usedSize / 1048576, nodes: dom.nodes, listeners: dom.jsEventListeners, documents: dom.documents, pssMB: pss / 1024 };
}

export const memoryHeader = "when   | JS heap MB |   nodes | listeners | documents | renderer PSS MB";

export function memoryRow(name: string, m: MemoryFigures): string {
  return `${name.padEnd(6)} | ${m.heapMB.toFixed(1).padStart(10)} | ${String(m.nodes).padStart(7)} | ${String(m.listeners).padStart(9)} | ${String(m.documents).padStart(9)} | ${m.pssMB.toFixed(1).padStart(7)}`;
}

// Search in the whole app against the stand-in, in Debian's Chromium: the stand-in filled through
// its write path (`write.create`, fifty to a request) with 10,000 stored events, 500 of them
// weekly series, then 50 queries typed into "/search", from texts nothing holds to words in
// hundreds of events. For each query the page records when the request for the full text left and
// when its answer's body was in (the stand-in's answer), when the status line and list for that
// text were in the page, and when the frame that first shows them was painted (a task posted from
// that frame's animation callbacks, which runs after its paint); the keystroke time is the last
// key's keydown. It also prints the earlier measure of painted, the next frame's animation
// callbacks, a frame later. The same queries are also sent from Node, timed over loopback HTTP.
// Run from web/:
//   npx tsx calendar/search/bench/search-bench.ts [--rounds N] [--events N] [--series N]
import { percentile } from "../../views/bench/stats";
import { startAppBench } from "../../../e2e/support/benchPage";

const outDir = "/tmp/pellory-search-bench";
const TODAY = "2026-03-04";

function arg(name: string, fallback: number): number {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
}
const ROUNDS = arg("--rounds", 1);
const EVENTS = arg("--events", 10_000);
const SERIES = arg("--series", 500);

/** A small seeded generator, so every run stores the same events. */
function random(seed: number): () => number {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Topic words from common to rare (each about 0.72 times as often as the one before), so the
// queries below range from hundreds of hits to one or two. Weekly series take the eight common
// ones: a series alone gives dozens of hits.
const TOPICS = ["review", "planning", "sync", "lunch", "training", "budget", "interview", "workshop", "retro", "dentist",
  "onboarding", "roadmap", "offsite", "audit", "demo", "recital", "vet", "haircut", "inventory", "escrow",
  "marathon", "pottery", "notary", "glazier", "harpsichord", "origami", "falconry", "yodel", "zither", "quokka"];
const KINDS = ["meeting", "call", "session", "appointment", "check-in"];
/** Days before and after the seed's today that the stand-in searches without a range. */
const SEARCHED = { before: 90, after: 365 };

interface Draft { title: string; description: string; start: { instant: string; timeZone: string }; end: { instant: string; timeZone: string }; rrule?: string }

function draftOf(i: number, next: () => number, isSeries: boolean): { draft: Draft; day: number } {
  const weights = TOPICS.map((_, k) => (isSeries && k >= 8 ? 0 : 0.72 ** k));
  let pick = next() * weights.reduce((a, b) => a + b, 0);
  let topic = 0;
  while (pick > weights[topic]! && topic < TOPICS.length - 1) pick -= weights[topic++]!;
  // Over the days searched and a month either side.
  const day = Math.floor(next() * (SEARCHED.before + SEARCHED.after + 60)) - SEARCHED.before - 30;
  const minutes = 7 * 60 + Math.floor(next() * 40) * 15;
  const start = Date.parse(`${TODAY}T00:00:00.000Z`) + day * 86_400_000 + (minutes + 360) * 60_000;
  const length = (1 + Math.floor(next() * 4)) * 30 * 60_000;
  return {
    day,
    draft: {
      title: `${TOPICS[topic]} ${KINDS[i % KINDS.length]}${isSeries ? " (weekly)" : ""}`,
      description: `Notes for item ${String(i).padStart(5, "0")}: agenda, links and a room.`,
      start: { instant: new Date(start).toISOString(), timeZone: "America/Chicago" },
      end: { instant: new Date(start + length).toISOString(), timeZone: "America/Chicago" },
      ...(isSeries ? { rrule: "FREQ=WEEKLY" } : {}),
    },
  };
}

/** Texts nothing holds, ten items by their number (one event each), and every topic word. */
function queriesFor(items: { draft: Draft; day: number }[]): string[] {
  const absent = ["xylophone", "kumquat", "zeppelin", "qwerty", "nebula", "glockenspiel", "tundra", "wombat", "fjord", "saxophone"];
  const single = items.flatMap((it, i) => (!it.draft.rrule && it.day > -SEARCHED.before + 2 && it.day < SEARCHED.after - 2 ? [i] : []));
  const numbered = Array.from({ length: 10 }, (_, k) => `item ${String(single[Math.floor((k * single.length) / 10)]!).padStart(5, "0")}`);
  return [...absent, ...numbered, ...[...TOPICS].reverse()];
}

async function main() {
  const { api, browser, post, close } = await startAppBench({ outDir, today: TODAY });
  try {
    await post("/__test/reset", { today: TODAY });
    const seed = await (await fetch(`${api}/__test/seed`)).json();
    const { token } = await post("/__test/session", { email: "alex@pellory.test" });
    const calendars = [seed.calendars.work, seed.calendars.personal, seed.calendars.family];

    // The fill: every stored event goes through the write path, as the app's own creations do.
    const next = random(30);
    const seriesEvery = Math.max(1, Math.floor(EVENTS / SERIES));
    const items = Array.from({ length: EVENTS }, (_, n) => draftOf(n, next, n % seriesEvery === 0 && n / seriesEvery < SERIES));
    const QUERIES = queriesFor(items);
    const fillStart = performance.now();
    const fillTimes: number[] = [];
    for (let i = 0; i < EVENTS; i += 50) {
      const calls = items.slice(i, i + 50).map(({ draft }, k) => ({
        principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: calendars[(i + k) % calendars.length], draft,
      }));
      const t0 = performance.now();
      const r = await fetch(`${api}/api/trpc/${calls.map(() => "write.create").join(",")}?batch=1`, {
        method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
        body: JSON.stringify(Object.fromEntries(calls.map((c, k) => [String(k), c]))),
      });
      if (!r.ok) throw new Error(`fill: ${r.status} ${await r.text()}`);
      fillTimes.push((performance.now() - t0) / calls.length);
    }
    const fillSeconds = (performance.now() - fillStart) / 1000;

    const search = async (text: string) => {
      const input = JSON.stringify({ principalId: seed.users.alex.id, query: text, limit: 50 });
      const t0 = performance.now();
      const r = await fetch(`${api}/api/trpc/search.events?input=${encodeURIComponent(input)}`, { headers: { authorization: `Bearer ${token}` } });
      const body = await r.json();
      return { ms: performance.now() - t0, hits: (body.result.data as unknown[]).length };
    };
    const node: number[] = [];
    const hitsOf = new Map<string, number>();
    for (const q of QUERIES) await search(q); // warm-up
    for (let round = 0; round < ROUNDS; round++) {
      for (const q of QUERIES) {
        const { ms, hits } = await search(q);
        node.push(ms);
        hitsOf.set(q, hits);
      }
    }

    const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "America/Chicago", locale: "en-US" })).newPage();
    await page.clock.setFixedTime(new Date(`${TODAY}T15:00:00Z`));
    // Per text: when its request left and when its answer's body was in; and the last keydown.
    await page.addInitScript(() => {
      const w = window as unknown as { __search: Record<string, { sent: number; answered: number }>; __lastKey: number };
      w.__search = {};
      w.__lastKey = 0;
      document.addEventListener("keydown", () => { w.__lastKey = performance.now(); }, { capture: true });
      const plain = window.fetch.bind(window);
      window.fetch = async (resource, init) => {
        const url = typeof resource === "string" ? resource : resource instanceof URL ? resource.href : resource.url;
        if (!url.includes("search.events")) return plain(resource, init);
        // A batch may carry several texts (a fast typist's last two).
        let texts: string[] = [];
        try {
          const calls = JSON.parse(new URL(url).searchParams.get("input") ?? "{}") as Record<string, { query?: unknown }>;
          texts = Object.values(calls).flatMap((c) => (typeof c?.query === "string" ? [c.query] : []));
        } catch { /* not ours to read */ }
        const sent = performance.now();
        const res = await plain(resource, init);
        const body = await res.arrayBuffer();
        const answered = performance.now();
        for (const text of texts) w.__search[text] = { sent, answered };
        return new Response(body, { status: res.status, statusText: res.statusText, headers: res.headers });
      };
    });
    await page.goto(`${api}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent("/search")}`);
    const field = page.getByRole("searchbox", { name: "Search events" });
    await field.waitFor({ timeout: 60_000 });

    const answer: number[] = [];
    const keystroke: number[] = [];
    const answerNextFrame: number[] = [];
    const keystrokeNextFrame: number[] = [];
    const keyToSent: number[] = [];
    const answerToCommit: number[] = [];
    const typed = async (text: string) => {
      await field.fill("");
      await page.getByRole("status").filter({ hasText: "Type to search titles and notes." }).first().waitFor();
      await page.evaluate((t) => {
        const w = window as unknown as { __painted?: Promise<{ committed: number; painted: number; nextFrame: number }> };
        // The status line names the text once its answer is shown; the list is drawn in the same commit.
        // The frame after that commit runs its animation callbacks, then lays out and paints: a task
        // posted from those callbacks runs once the frame is painted. The next frame's callbacks
        // (the earlier way of timing it) come a whole frame later.
        // No named functions in here: the script runner would wrap them in a helper the page lacks.
        w.__painted = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            const status = document.querySelector('[role="status"]')?.textContent ?? "";
            if (!status.endsWith(`“${t}”.`)) return;
            observer.disconnect();
            const committed = performance.now();
            let painted = 0;
            let nextFrame = 0;
            requestAnimationFrame(() => {
              const channel = new MessageChannel();
              channel.port1.onmessage = () => {
                painted = performance.now();
                if (nextFrame > 0) resolve({ committed, painted, nextFrame });
              };
              channel.port2.postMessage(null);
              requestAnimationFrame(() => {
                nextFrame = performance.now();
                if (painted > 0) resolve({ committed, painted, nextFrame });
              });
            });
          });
          observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        });
      }, text);
      await page.keyboard.type(text);
      return page.evaluate(async (t) => {
        const w = window as unknown as {
          __painted: Promise<{ committed: number; painted: number; nextFrame: number }>; __lastKey: number;
          __search: Record<string, { sent: number; answered: number }>;
        };
        const times = await w.__painted;
        const shown = document.querySelectorAll('[data-testid="search-results"] li').length;
        return { ...times, lastKey: w.__lastKey, request: w.__search[t] ?? null, shown };
      }, text);
    };
    // One untimed pass first: the page's code and the fonts are loaded, and these texts are then cached, so the timed
    // rounds below use other texts' cache only for their prefixes (each query's full text is asked for once per round).
    await typed("warm-up");
    const pageAnswer: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      // Each round asks for its texts afresh: the page's cache is for the session's earlier answers.
      if (round > 0) await page.reload();
      for (const q of QUERIES) {
        const r = await typed(q);
        if (!r.request) throw new Error(`no request seen for “${q}”`);
        if (r.shown !== Math.min(50, hitsOf.get(q) ?? -1)) throw new Error(`“${q}”: ${r.shown} shown, ${hitsOf.get(q)} answered`);
        pageAnswer.push(r.request.answered - r.request.sent);
        answer.push(r.painted - r.request.answered);
        keystroke.push(r.painted - r.lastKey);
        answerNextFrame.push(r.nextFrame - r.request.answered);
        keystrokeNextFrame.push(r.nextFrame - r.lastKey);
        keyToSent.push(r.request.sent - r.lastKey);
        answerToCommit.push(r.committed - r.request.answered);
      }
    }

    const hits = [...hitsOf.values()];
    const bucket = (lo: number, hi: number) => hits.filter((h) => h >= lo && h <= hi).length;
    console.log(`Search, Chromium ${browser.version()}, ${EVENTS} events stored beside the seed's (${SERIES} weekly series), ${QUERIES.length} queries x ${ROUNDS} round(s) (ms)`);
    console.log(`fill through write.create: ${fillSeconds.toFixed(1)} s, per write: median ${percentile(fillTimes, 50).toFixed(2)}, `
      + `first request ${fillTimes[0]!.toFixed(2)}, last request ${fillTimes[fillTimes.length - 1]!.toFixed(2)}`);
    console.log(`hits per query: ${QUERIES.map((q) => `${q} ${hitsOf.get(q)}`).join(", ")}`);
    console.log(`hits per query: none ${bucket(0, 0)}, 1 ${bucket(1, 1)}, 2-10 ${bucket(2, 10)}, 11-49 ${bucket(11, 49)}, 50 (more than 50 match) ${bucket(50, 50)}`);
    console.log("measure".padEnd(60) + "p50".padStart(10) + "p95".padStart(10) + "target".padStart(10));
    const rows: [string, number[], string][] = [
      ["stand-in answer, from Node over loopback HTTP", node, "16.7"],
      ["stand-in answer, request to body in the page", pageAnswer, "16.7"],
      ["answer to painted list", answer, "16.7"],
      ["keystroke to painted list", keystroke, "50"],
      ["  keystroke to request sent", keyToSent, ""],
      ["  answer to list in the page (React commit)", answerToCommit, ""],
      ["  answer to the next frame after the paint (earlier way)", answerNextFrame, ""],
      ["  keystroke to the next frame after the paint (earlier way)", keystrokeNextFrame, ""],
    ];
    for (const [label, values, target] of rows) {
      console.log(label.padEnd(60) + percentile(values, 50).toFixed(1).padStart(10) + percentile(values, 95).toFixed(1).padStart(10) + target.padStart(10));
    }
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

// Keystroke to preview in the quick-add input, and its parse beside the date parser's own parse
// of the same text, in Debian's Chromium. Each line is typed key by key; a key's time runs from
// the keydown event's time stamp to the preview being laid out after the input event. Run from web/:
//   npx tsx calendar/quickadd/bench/quickadd-bench.ts [--rounds N]
import { percentile, serveBenchPage } from "../../../e2e/support/benchPage";

const roundsArg = process.argv.indexOf("--rounds");
const ROUNDS = roundsArg > 0 ? Number(process.argv[roundsArg + 1]) : 5;
const outDir = "/tmp/pellory-quickadd-bench";

const lines = [
  "Dentist thu 9:30 zoho",
  "Standup #Work 9am",
  "Offsite jul 3 - jul 7",
  "Party 10pm to 1am",
  "Call mom",
  "Lunch with Sam at Joe's tomorrow 12:30",
  "Quarterly planning next tuesday 2pm to 4pm @work",
  "Flight to Denver mar 14 6:45am family",
];

const ms = (v: number) => `${v.toFixed(3)} ms`;

async function main() {
  const { address, browser, close } = await serveBenchPage(new URL("./index.html", import.meta.url), outDir);
  try {
    const page = await (await browser.newContext({ viewport: { width: 900, height: 200 }, timezoneId: "Europe/Berlin", locale: "en-US" })).newPage();
    await page.goto(new URL("calendar/quickadd/bench/index.html", address).href);
    const input = page.locator("#quick-add-input");
    await input.waitFor();
    await page.evaluate(() => {
      const w = window as unknown as { __keys: number[]; __down: number };
      w.__keys = [];
      document.addEventListener("keydown", (e) => { w.__down = e.timeStamp; }, true);
      // After the app's own listener on its root: the preview is rendered; reading its size lays it out.
      window.addEventListener("input", () => {
        void document.getElementById("quick-add-preview")?.getBoundingClientRect().height;
        w.__keys.push(performance.now() - w.__down);
      });
    });
    for (let round = 0; round < ROUNDS; round++) {
      for (const line of lines) {
        await input.fill("");
        await input.pressSequentially(line);
        const shown = await page.locator("#quick-add-preview").textContent();
        if (!shown) throw new Error(`no preview for ${line}`);
      }
    }
    const keys = (await page.evaluate(() => (window as unknown as { __keys: number[] }).__keys)).slice(lines[0]!.length);
    // The parse of every prefix a typist goes through, as each keystroke parses it.
    const prefixes = lines.flatMap((line) => [...line].map((_c, i) => line.slice(0, i + 1)));
    const parse = await page.evaluate(([texts, rounds]) => window.__parseBench(texts, rounds), [prefixes, ROUNDS * 20] as const);

    console.log(`keystroke to preview laid out (${keys.length} keys, first line's warm-up left out):`);
    console.log(`  median ${ms(percentile(keys, 50))}, p95 ${ms(percentile(keys, 95))}, max ${ms(Math.max(...keys))}; one frame is 16.7 ms`);
    const perKey = (round: number) => (round * 1000) / prefixes.length;
    console.log(`parse of the ${prefixes.length} prefixes typed on the way to the lines, ${ROUNDS * 20} rounds (µs per prefix):`);
    for (const [name, times] of [["quick add", parse.quickAdd], ["date parser alone", parse.chrono]] as const) {
      console.log(`  ${name.padEnd(18)} median ${perKey(percentile(times, 50)).toFixed(1)}, p95 ${perKey(percentile(times, 95)).toFixed(1)}`);
    }
    console.log(`  ratio of medians ${(percentile(parse.quickAdd, 50) / percentile(parse.chrono, 50)).toFixed(2)}x (goal: within 2x)`);
  } finally {
    await close();
  }
}

await main();

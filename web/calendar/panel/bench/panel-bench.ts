// Click to painted for the event panel in Debian's Chromium, in the whole app against the
// stand-in: a seeded event, one with 300 guests and a 64 KiB HTML description, and switching
// that one into edit mode; beside DOMParser alone on the same description (the floor). A time
// runs from the click to the second animation frame after the panel's heading (or the edit
// form's title field, or its last guest chip) is in the page; typing, from the key press to
// the second frame after the input event. Run from web/:
//   npx tsx calendar/panel/bench/panel-bench.ts [--rounds N]
import { percentile } from "../../views/bench/stats";
import { clickToPainted, DETAILS_READY, EDIT_BUTTON, EDIT_READY, HEAVY, keyToPainted, lastChip, openPanelSession } from "./session";

const roundsArg = process.argv.indexOf("--rounds");
const ROUNDS = roundsArg > 0 ? Number(process.argv[roundsArg + 1]) : 15;

async function main() {
  const { browser, page, description, lastGuest, cases, close, closePanel } = await openPanelSession();
  try {
    const figures: [string, number[]][] = [];
    for (const { label, title, click } of cases) {
      const times: number[] = [];
      for (let i = 0; i < ROUNDS + 2; i++) {
        const t = await clickToPainted(page, click, DETAILS_READY);
        if (i >= 2) times.push(t);
        await closePanel();
      }
      figures.push([`open, ${label}`, times]);
      if (title === HEAVY) {
        const edit: number[] = [];
        const chips: number[] = [];
        const typing: number[] = [];
        for (let i = 0; i < ROUNDS + 2; i++) {
          await page.locator(click).click();
          await page.locator(DETAILS_READY).first().waitFor();
          const t = await clickToPainted(page, EDIT_BUTTON, EDIT_READY);
          if (i >= 2) edit.push(t);
          await closePanel();
          // The same switch timed until the last guest's chip is drawn too, then a letter typed into the title.
          await page.locator(click).click();
          await page.locator(DETAILS_READY).first().waitFor();
          const c = await clickToPainted(page, EDIT_BUTTON, lastChip(lastGuest));
          if (i >= 2) chips.push(c);
          // The title takes focus in an effect after the form's commit, which can now come after
          // the chips' frame; a key pressed before that would go to the calendar behind.
          await page.waitForFunction((field) => document.activeElement?.matches(field) === true, EDIT_READY);
          const k = await keyToPainted(page, "a");
          if (i >= 2) typing.push(k);
          await closePanel();
        }
        figures.push([`into edit mode, ${label}`, edit]);
        figures.push(["  ... until every guest chip is drawn", chips]);
        figures.push(["  ... then a letter typed into the title", typing]);
      }
    }
    const floor = await page.evaluate((html) => {
      const times: number[] = [];
      for (let i = 0; i < 30; i++) {
        const t0 = performance.now();
        const doc = new DOMParser().parseFromString(html, "text/html");
        void doc.body.textContent;
        times.push(performance.now() - t0);
      }
      return times;
    }, description);
    figures.push(["DOMParser alone on that description", floor]);

    console.log(`Event panel, Chromium ${browser.version()}, ${ROUNDS} rounds after 2 warm-ups (ms)`);
    console.log("case".padEnd(48) + "median".padStart(10) + "p95".padStart(10));
    for (const [label, times] of figures) {
      console.log(label.padEnd(48) + percentile(times, 50).toFixed(1).padStart(10) + percentile(times, 95).toFixed(1).padStart(10));
    }
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

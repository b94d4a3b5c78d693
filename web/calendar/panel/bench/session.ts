// The app built and served against a stand-in of its own on free loopback ports, signed in
// in Debian's Chromium, with a heavy event (300 guests, about 64 KiB of provider HTML) added
// to the seeded week: what the panel benchmark and the panel profile both measure on.
import type { Browser, Page } from "playwright-core";
import { startAppBench } from "../../../e2e/support/benchPage";

const outDir = "/tmp/pellory-panel-bench";
export const HEAVY = "Heavy review";
/** The details' heading, drawn in the same commit as the rows, guests and description. */
export const DETAILS_READY = "[data-event-panel] h3:first-of-type";
export const EDIT_BUTTON = '[data-event-panel] button[aria-label="Edit event"]';
export const EDIT_READY = '[data-event-panel] form[aria-label="Edit event"] input';

/** A description of about 64 KiB of provider HTML: paragraphs, lists, links and inline styles. */
export function heavyDescription(): string {
  const parts: string[] = [];
  for (let i = 0; ; i++) {
    const piece = `<p style="margin:0">Item ${i}: <b>decision</b> on <a href="https://example.com/doc/${i}">the document ${i}</a>, `
      + `see https://example.com/notes/${i}?section=${i % 7}.</p><ul><li>owner ${i % 13}</li><li>due in ${i % 5} days</li></ul>`;
    if (parts.join("").length + piece.length > 65_000) break;
    parts.push(piece);
  }
  return parts.join("");
}

/** Time from a click on `click` until `ready` matches and two frames have passed. */
export async function clickToPainted(page: Page, click: string, ready: string): Promise<number> {
  return page.evaluate(({ click, ready }) => new Promise<number>((resolve, reject) => {
    const target = document.querySelector<HTMLElement>(click);
    if (!target) return reject(new Error(`nothing at ${click}`));
    // No named functions in here: the script runner would wrap them in a helper the page lacks.
    const t0 = performance.now();
    const observer = new MutationObserver(() => {
      if (!document.querySelector(ready)) return;
      observer.disconnect();
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    target.click();
  }), { click, ready });
}

/** The last guest's chip in the edit form: there once every chip is. */
export const lastChip = (email: string) => `[data-event-panel] form[aria-label="Edit event"] button[aria-label="Remove ${email}"]`;

/** Time from pressing `key` in the focused field until its input event's render is painted. */
export async function keyToPainted(page: Page, key: string): Promise<number> {
  await page.evaluate(() => {
    const w = window as unknown as { __typed?: Promise<number> };
    w.__typed = new Promise<number>((resolve) => {
      let t0 = 0;
      document.addEventListener("keydown", () => { t0 = performance.now(); }, { capture: true, once: true });
      document.addEventListener("input", () => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0))), { capture: true, once: true });
    });
  });
  await page.keyboard.press(key);
  return page.evaluate(() => (window as unknown as { __typed: Promise<number> }).__typed);
}

export interface PanelSession {
  browser: Browser;
  page: Page;
  description: string;
  /** The heavy event's last guest. */
  lastGuest: string;
  /** The cases: a label and the selector of the event's button in the week. */
  cases: { label: string; title: string; click: string }[];
  close: () => Promise<void>;
  closePanel: () => Promise<void>;
}

export async function openPanelSession(options: { minify?: boolean } = {}): Promise<PanelSession> {
  const { api, browser, post, close } = await startAppBench({ outDir, today: "2026-03-04", minify: options.minify });
  try {
    await post("/__test/reset", { today: "2026-03-04" });
    const seed = await (await fetch(`${api}/__test/seed`)).json();
    const { token } = await post("/__test/session", { email: "alex@pellory.test" });
    const description = heavyDescription();
    const attendees = Array.from({ length: 300 }, (_, i) => ({ email: `guest${i}@example.com`, name: `Guest Number ${i}` }));
    await post("/api/trpc/write.create", {
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.work,
      draft: { title: HEAVY, start: { instant: "2026-03-06T15:00:00.000Z", timeZone: "America/Chicago" }, end: { instant: "2026-03-06T16:00:00.000Z", timeZone: "America/Chicago" }, description, attendees },
    }, token);

    const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "America/Chicago", locale: "en-US" })).newPage();
    await page.clock.setFixedTime(new Date("2026-03-04T15:00:00Z"));
    await page.goto(`${api}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent("/w/2026-03-04")}`);
    await page.getByTestId("calendar-view").waitFor({ timeout: 30_000 });

    const pill = (title: string) => page.locator('[data-pane="current"] [data-event-id]', { hasText: title }).first();
    const selectorOf = async (title: string) => `[data-pane="current"] [data-event-id="${await pill(title).getAttribute("data-event-id")}"] button`;
    const cases = [
      { label: "seeded event (Quarterly planning)", title: "Quarterly planning" },
      { label: `300 guests, ${(description.length / 1024).toFixed(0)} KiB HTML`, title: HEAVY },
    ];
    const closePanel = async () => {
      await page.locator('[data-event-panel] button[aria-label="Close panel"]').click();
      await page.locator("[data-event-panel]").waitFor({ state: "detached" });
    };
    return {
      browser,
      page,
      description,
      lastGuest: attendees[attendees.length - 1]!.email,
      cases: await Promise.all(cases.map(async (c) => ({ ...c, click: await selectorOf(c.title) }))),
      close,
      closePanel,
    };
  } catch (e) {
    await close();
    throw e;
  }
}

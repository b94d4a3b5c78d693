import type { Page } from "@playwright/test";

type Seen = { wanted: string[]; seen: string[] };

/** Records which of these texts are added to this document; one observer per document, whatever is asked of it. */
function watchTexts(texts: readonly string[]): void {
  const w = window as unknown as { __seenTexts?: Seen };
  if (!w.__seenTexts) {
    const record: Seen = { wanted: [], seen: [] };
    w.__seenTexts = record;
    new MutationObserver((records) => {
      for (const r of records)
        for (const node of r.addedNodes)
          for (const text of record.wanted) if (!record.seen.includes(text) && node.textContent?.includes(text)) record.seen.push(text);
    }).observe(document, { childList: true, subtree: true });
  }
  for (const text of texts) if (!w.__seenTexts.wanted.includes(text)) w.__seenTexts.wanted.push(text);
}

/**
 * Records, in the page's current document and in each it opens from now on, which of these texts
 * have appeared in it. A toast goes after seconds, and on a loaded machine a check that samples the
 * page can miss it altogether; a test that waits for the record cannot.
 */
export async function recordTexts(page: Page, texts: readonly string[]): Promise<void> {
  await page.addInitScript(watchTexts, texts);
  await page.evaluate(watchTexts, texts);
}

/** The recorded texts of the page's current document, in the order they appeared. */
export function seenTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { __seenTexts?: Seen }).__seenTexts?.seen ?? []);
}

import type { Page } from "@playwright/test";

/**
 * Records, in each document the page opens from now on, which of these texts have appeared in it.
 * A toast goes after seconds, and on a loaded machine a check that samples the page can miss it
 * altogether; a test that waits for the record cannot.
 */
export async function recordTexts(page: Page, texts: readonly string[]): Promise<void> {
  await page.addInitScript((wanted) => {
    const seen: string[] = [];
    (window as unknown as { __seenTexts: string[] }).__seenTexts = seen;
    new MutationObserver((records) => {
      for (const record of records)
        for (const node of record.addedNodes)
          for (const text of wanted) if (!seen.includes(text) && node.textContent?.includes(text)) seen.push(text);
    }).observe(document, { childList: true, subtree: true });
  }, texts);
}

/** The recorded texts of the page's current document, in the order they appeared. */
export function seenTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { __seenTexts?: string[] }).__seenTexts ?? []);
}

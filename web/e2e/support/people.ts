import { expect, type Browser, type Locator, type Page } from "@playwright/test";
import { apiOrigin, control, firstLoad, service } from "./standIn";

// Two people in two browser contexts, and the stand-in read and driven as either of them.

export async function tokenOf(email: string): Promise<string> {
  return (await control("session", { email })).token as string;
}

export async function call(email: string, procedure: string, input?: unknown): Promise<{ status: number; data: any }> {
  const token = await tokenOf(email);
  const mutation = !procedure.endsWith(".list") && procedure !== "auth.me";
  const url = `${service}/api/trpc/${procedure}${mutation ? "" : `?input=${encodeURIComponent(JSON.stringify(input ?? null))}`}`;
  const answer = await fetch(url, {
    method: mutation ? "POST" : "GET",
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    ...(mutation ? { body: JSON.stringify(input ?? null) } : {}),
    signal: AbortSignal.timeout(30_000),
  });
  const body = await answer.json();
  return { status: answer.status, data: body.result?.data ?? body.error };
}

export async function newPage(browser: Browser, width = 1440, theme: "light" | "dark" = "light"): Promise<Page> {
  const context = await browser.newContext({ viewport: { width, height: 900 } });
  const page = await context.newPage();
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  return page;
}

/** A page signed in as `email` at `path`, once the shell shows. */
export async function signedIn(browser: Browser, email: string, path: string, width = 1440, theme: "light" | "dark" = "light"): Promise<Page> {
  const page = await newPage(browser, width, theme);
  await page.goto(`${apiOrigin}/__test/sign-in?email=${encodeURIComponent(email)}&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("app-header")).toBeVisible(firstLoad);
  return page;
}

/**
 * What the poller does on its next round, without waiting out its 30 s, until `shown` is
 * visible. The poller starts once the shell has mounted and read the host, which can come
 * after the page already shows a toast of its own; a round asked for before that is lost, so
 * rounds are asked for again until the page answers.
 */
export async function pollUntilShown(page: Page, shown: Locator): Promise<void> {
  await expect(async () => {
    await page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await expect(shown).toBeVisible({ timeout: 3_000 });
  }, `after a poll: ${shown}`).toPass({ timeout: 30_000 });
}

export async function lastMail(to: string): Promise<{ url: string; desktopUrl?: string }> {
  const { mail } = await control(`mail?to=${encodeURIComponent(to)}`);
  expect(mail.length, `mail to ${to}`).toBeGreaterThan(0);
  return mail[mail.length - 1];
}

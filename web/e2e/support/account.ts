import { expect, type Browser, type Locator, type Page } from "@playwright/test";
import { apiOrigin, control, service } from "./standIn";

export type Theme = "light" | "dark";

let serial = 0;

/** An address no account has yet, as a new user would bring. */
export function freshEmail(): string {
  serial += 1;
  return `robin.vale+${Date.now().toString(36)}${serial}@pellory.test`;
}

/** A page of its own, signed in as `email`, opened at `path` in a theme. */
export async function signedInPage(browser: Browser, email: string, path: string, theme: Theme = "light", width = 1280): Promise<Page> {
  const context = await browser.newContext({ viewport: { width, height: 900 } });
  const page = await context.newPage();
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.goto(`${apiOrigin}/__test/sign-in?email=${encodeURIComponent(email)}&redirect=${encodeURIComponent(path)}`);
  return page;
}

/** Reads from the service as the given user, the way the app does. */
export async function readAs(email: string, procedure: string, input?: unknown): Promise<any> {
  const { token } = await control("session", { email });
  const query = input === undefined ? "" : `?input=${encodeURIComponent(JSON.stringify(input))}`;
  const answer = await fetch(`${service}/api/trpc/${procedure}${query}`, {
    headers: { authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000),
  });
  expect(answer.status, procedure).toBe(200);
  return (await answer.json()).result.data;
}

export async function userIdOf(email: string): Promise<string> {
  return (await control("session", { email })).userId;
}

/** The stand-in's consent page, answered as the person in the browser would. */
export async function answerConsent(page: Page, decision: "Allow" | "Cancel", email?: string) {
  await expect(page.getByRole("button", { name: "Allow" })).toBeVisible();
  if (email !== undefined) await page.getByLabel("Account").fill(email);
  await page.getByRole("button", { name: decision }).click();
}

/** Presses a switch, checkbox or radio where a pointer does: on its drawn label around the hidden input. */
export async function pressToggle(control: Locator) {
  await control.locator("xpath=ancestor::label[1]").click();
}

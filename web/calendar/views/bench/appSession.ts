// What the whole-app benchmarks in Chromium share: the stand-in filled with N events in every
// week of the run, a page signed in on this week with the paging probe (appPagingProbe.js) and
// any other script put in before the app's own, and a press timed by the probe.
import { readFileSync } from "node:fs";
import type { BrowserContext, CDPSession, Page } from "playwright-core";
import type { AppBench } from "../../../e2e/support/benchPage";
import { addDays } from "../../layout/dates";
import { todayIn } from "../../time/instants";
import { rangeFor } from "../../time/views";
import { fillWeeks } from "./weekFill";

export const ZONE = "America/Chicago";
const probeSource = readFileSync(new URL("./appPagingProbe.js", import.meta.url), "utf8");

export const today = todayIn(ZONE);
export const monday = rangeFor("week", today).start;

/** The value after `--name` on the command line, or the fallback. */
export function option(name: string, fallback: string): string {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? (process.argv[i + 1] ?? fallback) : fallback;
}

export type Probe = { ms: number; before: string; after: string; key: string };

export interface AppPage {
  context: BrowserContext;
  page: Page;
  cdp: CDPSession;
}

/** The keys of one run: next ×n, previous ×n, four view switches ×5, then three weeks on and Today ×10. */
export function pressSequence(n: number): string[] {
  const keys: string[] = [];
  for (let i = 0; i < n; i++) keys.push("ArrowRight");
  for (let i = 0; i < n; i++) keys.push("ArrowLeft");
  for (let i = 0; i < 5; i++) keys.push("m", "w", "d", "w");
  for (let i = 0; i < 10; i++) keys.push("ArrowRight", "ArrowRight", "ArrowRight", "t");
  return keys;
}

/** The groups a run's presses are reported in, from its records in press order. */
export function pressGroups<T extends { key: string }>(records: readonly T[], n: number): [string, T[]][] {
  return [
    ["next week", records.slice(0, n)],
    ["previous week", records.slice(n, 2 * n)],
    ["view switch", records.slice(2 * n, 2 * n + 20)],
    ["Today", records.filter((r) => r.key === "t")],
  ];
}

/**
 * Resets the stand-in, fills `weeks` weeks from last week with `perWeek` events each on Alex's
 * three calendars, and opens this week signed in as Alex in a new context (`initScript` runs
 * before the probe and the app). The open is the probe's first record.
 */
export async function openFilledApp(bench: AppBench, perWeek: number, weeks: number, initScript = ""): Promise<AppPage> {
  const { api, browser, post } = bench;
  await post("/__test/reset", { today });
  const seed = await (await fetch(`${api}/__test/seed`)).json();
  const { token } = await post("/__test/session", { email: "alex@pellory.test" });
  const calendarIds = [seed.calendars.work, seed.calendars.personal, seed.calendars.family];
  await fillWeeks({ api, token, principalId: seed.users.alex.id, calendarIds, timeZone: ZONE, from: addDays(monday, -7), weeks, perWeek });
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: ZONE, locale: "en-US" });
  await context.addInitScript({ content: `${initScript}\n${probeSource}\nwindow.__appPaging.fromLoad();` });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${api}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(`/w/${today}`)}`);
  return { context, page, cdp };
}

/** Waits until the probe says the calendar settled and ends its record. */
export async function settledRecord(page: Page): Promise<Probe> {
  await page.waitForFunction(() => (window as unknown as { __appPaging: { settled(): boolean } }).__appPaging.settled(), undefined, {
    timeout: 120_000,
    polling: 50,
  });
  const record = await page.evaluate(() => (window as unknown as { __appPaging: { take(): Probe | null } }).__appPaging.take());
  if (!record) throw new Error("the probe recorded no frame");
  return record;
}

/** Presses a key and waits for the calendar to settle; a press that changes nothing stops the run. */
export async function pressKey(page: Page, key: string): Promise<Probe> {
  await page.evaluate((k) => (window as unknown as { __appPaging: { arm(k: string): void } }).__appPaging.arm(k), key);
  await page.keyboard.press(key);
  const record = await settledRecord(page);
  if (record.after === record.before) throw new Error(`${key} changed nothing on the calendar (${record.after})`);
  return record;
}

/** Takes the focus off whatever the page focused, so that the keys reach the calendar's shortcuts. */
export function blur(page: Page): Promise<void> {
  return page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
}

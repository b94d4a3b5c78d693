import { expect, test, type Page } from "./support/test";
import { liveOrigin } from "../playwright.config";

// Keeping the shown week current: the poller of the standard build, and the live-update client
// of a build carrying broker settings (the stand-in's broker over wss with a certificate made at start).
import { apiOrigin, firstLoad, service } from "./support/standIn";
const today = "2026-03-04";
const nowInstant = new Date("2026-03-04T15:00:00Z"); // 9:00 AM in Chicago

async function control(path: string, body?: unknown, method = body === undefined ? "GET" : "POST"): Promise<any> {
  const res = await fetch(`${service}/__test/${path}`, {
    method, headers: { "content-type": "application/json" }, ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    signal: AbortSignal.timeout(30_000),
  });
  expect(res.ok, `test control ${path}`).toBe(true);
  return res.json();
}

/** Every script the page loads. */
function watchScripts(page: Page): string[] {
  const scripts: string[] = [];
  page.on("request", (r) => { if (r.resourceType() === "script") scripts.push(new URL(r.url()).pathname); });
  return scripts;
}

/** How many events.week calls the stand-in has seen. */
async function weekCalls(): Promise<number> {
  const { requests } = await control("requests");
  return (requests as { procedures?: string[] }[]).flatMap((r) => r.procedures ?? []).filter((p) => p === "events.week").length;
}

/** The count once the page has gone quiet: the same on two looks a second apart. */
async function settledWeekCalls(page: Page): Promise<number> {
  await expect.poll(weekCalls, { message: "the shown week loaded" }).toBeGreaterThan(0);
  let last = -1;
  await expect.poll(async () => {
    await page.waitForLoadState("networkidle");
    const now = await weekCalls();
    const same = now === last;
    last = now;
    return same;
  }, { message: "the page to stop loading weeks", intervals: [1_000] }).toBe(true);
  return last;
}

async function openWeek(page: Page, origin?: string) {
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(`/w/${today}`)}`);
  if (origin) await page.goto(`${origin}/w/${today}`);
  await expect(page.getByTestId("calendar-view")).toBeVisible(firstLoad);
}

/** Headless Chromium shows every page; the page's own visibility is what the app reads, so it is set there. */
async function setHidden(page: Page, hidden: boolean) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

test.beforeEach(async () => { await control("reset", { today }); });

test("the standard build refetches the shown week every 30 s while visible, not while hidden, and never loads MQTT.js", async ({ page }) => {
  await page.clock.install({ time: nowInstant });
  const scripts = watchScripts(page);
  await openWeek(page);
  const settled = await settledWeekCalls(page);

  await page.clock.runFor(30_000);
  await expect.poll(weekCalls, { message: "a refetch at the 30 s tick" }).toBeGreaterThan(settled);
  const afterTick = await settledWeekCalls(page);

  await setHidden(page, true);
  await page.clock.runFor(90_000);
  await page.waitForLoadState("networkidle");
  expect(await weekCalls(), "no refetch while hidden").toBe(afterTick);

  await setHidden(page, false);
  await expect.poll(weekCalls, { message: "one refresh on becoming visible" }).toBeGreaterThan(afterTick);
  expect(scripts.filter((s) => /mqtt/i.test(s))).toEqual([]);
});

test.describe("with broker settings", () => {
  test.use({ ignoreHTTPSErrors: true });

  test("a change made over HTTP reaches the shown week through a live message", async ({ page }) => {
    const seed = await control("seed");
    const scripts = watchScripts(page);
    await openWeek(page, liveOrigin);
    await expect.poll(async () => (await control("live")).connections as unknown[], { message: "the page's subscription at the broker" })
      .toEqual([{ userId: seed.users.alex.id, subscriptions: [`pellory/dev/user/${seed.users.alex.id}`] }]);
    expect(scripts.some((s) => /mqtt/i.test(s)), "MQTT.js loaded in its own chunk").toBe(true);

    const { token } = await control("session", { email: "alex@pellory.test" });
    const before = await weekCalls();
    const res = await fetch(`${service}/api/trpc/write.create`, {
      method: "POST",
      headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
      body: JSON.stringify({
        principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.personal,
        draft: { title: "Pushed over the live channel", start: { instant: "2026-03-05T16:00:00.000Z", timeZone: "America/Chicago" }, end: { instant: "2026-03-05T17:00:00.000Z", timeZone: "America/Chicago" } },
      }),
    });
    expect(res.status).toBe(200);
    // Under the fallback poller's 30 s, so only the live message can have brought it.
    await expect(page.locator('[data-pane="current"] [data-event-id]', { hasText: "Pushed over the live channel" })).toBeVisible({ timeout: 20_000 });
    expect(await weekCalls()).toBeGreaterThan(before);
  });
});

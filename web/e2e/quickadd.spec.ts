import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";

// Quick add in the rail and on the quick-add page, against the stand-in's seeded calendars of
// Alex (America/Chicago), with the seed's and the page's today pinned to Wednesday, March 4, 2026.
import { apiOrigin, firstLoad, service } from "./support/standIn";
const today = "2026-03-04";
const nowInstant = new Date("2026-03-04T15:00:00Z"); // 9:00 AM in Chicago

async function control(route: string, body?: unknown): Promise<any> {
  const answer = await fetch(`${service}/__test/${route}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { "content-type": "application/json" },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    signal: AbortSignal.timeout(30_000),
  });
  expect(answer.ok, `test control ${route}`).toBe(true);
  return answer.json();
}

interface StoredEvent {
  title?: string;
  calendarId: string;
  start: string;
  end: string;
  allDay: boolean;
}

/** The events the stand-in stores for Alex from 1 March for 45 days, read with a token of its own. */
async function storedEvents(title: string): Promise<StoredEvent[]> {
  const { token, userId } = await control("session", { email: "alex@pellory.test" });
  const input = { principalId: userId, from: "2026-03-01T00:00:00.000Z", to: "2026-04-15T00:00:00.000Z" };
  const answer = await fetch(`${service}/api/trpc/events.week?input=${encodeURIComponent(JSON.stringify(input))}`, {
    headers: { authorization: `Bearer ${token}` },
    signal: AbortSignal.timeout(30_000),
  });
  expect(answer.ok, "events.week at the stand-in").toBe(true);
  const events = ((await answer.json()) as { result: { data: StoredEvent[] } }).result.data;
  return events.filter((e) => e.title === title);
}

async function openAs(page: Page, path: string, theme: "light" | "dark" = "light") {
  await page.clock.setFixedTime(nowInstant);
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
}

const quickAdd = (page: Page) => page.locator("#quick-add-input");
const preview = (page: Page) => page.locator("#quick-add-preview");
const pathAndSearch = (page: Page) => {
  const url = new URL(page.url());
  return `${url.pathname}${url.search}`;
};

async function settled(page: Page) {
  await expect.poll(() => page.evaluate(() => document.fonts.status === "loaded"
    && document.getAnimations().every((a) => a.playState !== "running")),
  { message: "the page settled (fonts loaded, no animation running)" }).toBe(true);
}

test.beforeEach(async () => {
  await control("reset", { today });
});

test.describe("quick add in the rail", () => {
  test("creates an event in the week shown and stays on it", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await expect(page.getByTestId("calendar-view")).toBeVisible(firstLoad);
    await quickAdd(page).fill("Coffee with Pat mar 5 3pm work");
    await expect(preview(page)).toContainText("Alex Morgan › Microsoft › Work");
    await quickAdd(page).press("Enter");
    await expect(quickAdd(page)).toHaveValue("");
    await expect.poll(async () => (await storedEvents("Coffee with Pat")).length, { message: "the event stored at the stand-in" }).toBe(1);
    const [stored] = await storedEvents("Coffee with Pat");
    const seed = await control("seed");
    expect(stored).toMatchObject({ calendarId: seed.calendars.work, start: "2026-03-05T21:00:00.000Z", end: "2026-03-05T22:00:00.000Z", allDay: false });
    expect(pathAndSearch(page)).toBe(`/w/${today}`);
    await expect(page.getByTestId("calendar-view").getByText("Coffee with Pat").first()).toBeVisible();
  });

  for (const [name, from, line, to] of [
    ["a week not shown goes to that week", `/w/${today}`, "Offsite mar 20", "/w/2026-03-20"],
    ["another month in the month view goes to that month", "/m/2026-03", "Review apr 10 2pm", "/m/2026-04"],
    ["a page without a calendar goes to the event's week", "/settings/account", "Physio mar 5 9:30", "/w/2026-03-05"],
  ] as const) {
    test(`creating from ${name}`, async ({ page }) => {
      await openAs(page, from);
      await expect(quickAdd(page)).toBeVisible();
      await quickAdd(page).fill(line);
      // Until the calendars have loaded, the line has no calendar and Enter does nothing.
      await expect(preview(page)).toContainText("Alex Morgan › Google › Personal");
      await quickAdd(page).press("Enter");
      await expect(page).toHaveURL((url) => url.pathname === to);
      const title = line.split(" ")[0]!;
      expect((await storedEvents(title)).length).toBe(1);
      // Among what is drawn: the grid's neighbouring panes are not, while the scroller rests.
      await expect(page.getByTestId("calendar-view").getByText(title, { exact: true }).filter({ visible: true }).first()).toBeVisible();
    });
  }

  test("Shift+Enter hands the line to the composer: the open event closes and the input clears", async ({ page }) => {
    await openAs(page, `/w/${today}?e=some-event`);
    await expect(quickAdd(page)).toBeVisible();
    await quickAdd(page).fill("Dinner mar 6 7pm");
    await expect(preview(page)).toContainText("Alex Morgan › Google › Personal");
    await quickAdd(page).press("Shift+Enter");
    await expect(quickAdd(page)).toHaveValue("");
    await expect(page).toHaveURL((url) => url.pathname === `/w/${today}` && !url.searchParams.has("e"));
    expect(await storedEvents("Dinner")).toEqual([]);
  });

  test("a failed create keeps the text", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await expect(quickAdd(page)).toBeVisible();
    await control("faults", { target: "write.create", code: "INTERNAL_SERVER_ERROR", times: 1 });
    await quickAdd(page).fill("Retro mar 6 4pm");
    await expect(preview(page)).toContainText("Alex Morgan › Google › Personal");
    await quickAdd(page).press("Enter");
    await expect(page.getByText("Couldn't create the event")).toBeVisible();
    await expect(quickAdd(page)).toHaveValue("Retro mar 6 4pm");
    expect(await storedEvents("Retro")).toEqual([]);
  });
});

test.describe("the quick-add page", () => {
  test("creates from the hud, and the calendar in another window shows it without a reload", async ({ page, context }) => {
    await openAs(page, `/w/${today}`);
    await expect(page.getByTestId("calendar-view")).toBeVisible(firstLoad);
    const hud = await context.newPage();
    await hud.clock.setFixedTime(nowInstant);
    await hud.goto("/quick-add");
    await expect(hud.getByRole("heading", { name: "Quick add" })).toBeAttached();
    await expect(quickAdd(hud)).toBeFocused();
    await quickAdd(hud).fill("Sync call mar 5 11am");
    await expect(preview(hud)).toContainText("Alex Morgan › Google › Personal");
    await expect(preview(hud)).toContainText("Press Enter to add.");
    await quickAdd(hud).press("Shift+Enter");
    await expect(quickAdd(hud)).toHaveValue("Sync call mar 5 11am");
    await quickAdd(hud).press("Enter");
    await expect(quickAdd(hud)).toHaveValue("");
    await expect(page.getByTestId("calendar-view").getByText("Sync call").first()).toBeVisible();
    expect((await storedEvents("Sync call")).length).toBe(1);
  });
});

test.describe("accessibility and looks", () => {
  for (const theme of ["light", "dark"] as const) {
    test(`the rail input with its preview and the quick-add page, ${theme} theme`, async ({ page }, info) => {
      await openAs(page, `/w/${today}`, theme);
      await expect(quickAdd(page)).toBeVisible();
      await quickAdd(page).fill("Lunch mar 5 1pm");
      await expect(preview(page)).toContainText("More options");
      await settled(page);
      await page.getByTestId("rail").screenshot({ path: info.outputPath(`rail-${theme}.png`) });
      expect(await seriousFindings(page, "[data-testid=rail] [data-testid=quick-add]"), `rail (${theme})`).toEqual([]);

      await page.goto("/quick-add");
      await expect(quickAdd(page)).toBeFocused();
      await quickAdd(page).fill("Standup tomorrow 9am #work");
      await expect(preview(page)).toContainText("Alex Morgan › Microsoft › Work");
      await settled(page);
      await page.screenshot({ path: info.outputPath(`quick-add-${theme}.png`) });
      expect(await seriousFindings(page), `quick-add page (${theme})`).toEqual([]);
    });
  }
});

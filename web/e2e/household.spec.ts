import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { apiOrigin, control, firstLoad, service, today } from "./support/standIn";

// The household view in Chromium against the stand-in. Alex helps Sam, so the seed's household has
// two people with calendars and lanes by person by default. The seed's today is Wednesday,
// March 4, 2026 (Chicago).

// Each test drives several pages and axe runs: three times the suite's deadline.
test.slow(() => true, "several pages and axe runs a test");

test.beforeEach(async () => {
  await control("reset", { today });
});

async function openAs(page: Page, path: string, { theme = "light", at = "2026-03-04T15:00:00Z" }: { theme?: "light" | "dark"; at?: string } = {}) {
  await page.clock.install({ time: new Date(at) });
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("household")).toBeVisible(firstLoad);
}

const grid = (page: Page) => page.locator('[data-pane="current"]');
const lane = (page: Page, name: string) => grid(page).locator("[data-column-header]", { hasText: name });

test("the household without a date goes to today's, the search kept", async ({ page }) => {
  await openAs(page, "/household?layout=week");
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?layout=week$`));
});

test("a date that is no date goes to today, the search kept and the entry replaced", async ({ page }) => {
  await openAs(page, "/household/notadate?layout=week");
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?layout=week$`));
  // Alex's weeks start on Sunday.
  await expect(page.getByRole("heading", { name: "Week of Sun, Mar 1, 2026" })).toBeVisible();
  // The replaced entry: going back leaves the household instead of landing on the bad address.
  const length = await page.evaluate(() => history.length);
  await page.getByRole("button", { name: "Next week" }).click();
  await expect(page).toHaveURL(/\/household\/2026-03-11\?layout=week$/);
  expect(await page.evaluate(() => history.length)).toBe(length + 1);
  await page.goBack();
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?layout=week$`));
});

test("layouts and lanes live in the address; steps are a day, or a week in the week layout", async ({ page }) => {
  await openAs(page, `/household/${today}`);
  await expect(page.getByRole("heading", { name: "Wednesday, March 4" })).toBeVisible();
  await expect(grid(page)).toHaveAttribute("aria-label", "Household lanes, Wednesday, March 4, 2026");
  await expect(lane(page, "Alex Morgan (you)")).toBeVisible();
  await expect(lane(page, "Sam Rivera")).toContainText("Sam – Work · Sam – Home");
  await expect(grid(page).getByText("Interview: backend engineer")).toBeVisible();

  await page.getByRole("radio", { name: "Calendars" }).click();
  await expect(page).toHaveURL(/\?by=calendar$/);
  await expect(lane(page, "Sam – Home")).toContainText("Sam Rivera");
  await expect(lane(page, "Personal")).toContainText("You");

  await page.getByRole("radio", { name: "Overlay" }).click();
  await expect(page).toHaveURL(/\?layout=overlay&by=calendar$|\?by=calendar&layout=overlay$/);
  await expect(page.getByRole("group", { name: "One lane per" })).toHaveCount(0);
  await page.getByRole("button", { name: "Next day" }).click();
  await expect(page).toHaveURL(/\/household\/2026-03-05\?/);
  await page.getByRole("radio", { name: "Week" }).click();
  await page.getByRole("button", { name: "Previous week" }).click();
  await expect(page).toHaveURL(/\/household\/2026-02-26\?/);
  await page.getByRole("button", { name: "Today" }).click();
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?`));
  await page.getByRole("radio", { name: "Lanes" }).click();
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?by=calendar$`));
});

test("kiosk mode: on and off, Escape, and nothing opens or is created", async ({ page }) => {
  await openAs(page, "/household/2026-03-02");
  await page.getByRole("button", { name: "Kiosk mode" }).click();
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?kiosk=1$`));
  const root = page.getByTestId("household");
  await expect(root).toHaveAttribute("data-kiosk", "true");
  await expect(page.getByTestId("kiosk-clock")).toHaveText("9:00 AM");
  const interview = grid(page).locator("[data-event-id]", { hasText: "Interview" }).first();
  await interview.click();
  await page.mouse.click(700, 800);
  await expect(page).toHaveURL(new RegExp(`/household/${today}\\?kiosk=1$`));
  await page.getByRole("button", { name: "Exit kiosk" }).click();
  await expect(page).toHaveURL(new RegExp(`/household/${today}$`));
  await page.getByRole("button", { name: "Kiosk mode" }).click();
  await expect(root).toHaveAttribute("data-kiosk", "true");
  await page.keyboard.press("Escape");
  await expect(page).toHaveURL(new RegExp(`/household/${today}$`));
  await expect(root).not.toHaveAttribute("data-kiosk");
});

test("a timed event of the week layout opens on its own day", async ({ page }) => {
  await openAs(page, `/household/2026-03-02?layout=week`);
  await grid(page).locator("[data-event-id]", { hasText: "Quarterly planning" }).first().click();
  await expect(page).toHaveURL(/\/d\/2026-03-05\?e=/);
  await expect(page.getByRole("complementary", { name: "Event details" }).getByRole("heading", { name: "Quarterly planning" })).toBeVisible();
});

test("creating in another owner's lane stores the event on that owner's calendar", async ({ page }) => {
  const seed = await control("seed");
  await openAs(page, `/household/${today}?by=calendar`);
  const header = lane(page, "Sam – Work");
  // The header row holds the corner cell first, then one header per column.
  const index = (await header.evaluate((el) => [...el.parentElement!.children].indexOf(el))) - 1;
  const column = grid(page).locator(`.pane-body > [data-column="${index}"]`);
  // The evening in the middle of the view: Sam's work calendar has nothing then on the seed's today,
  // and the page's toasts (the offline notice slides in whenever its worker is ready) sit at the
  // bottom right, over the low part of the last lanes.
  const scroller = page.getByTestId("time-grid");
  await scroller.evaluate((el) => {
    el.scrollTop = el.scrollHeight;
  });
  await expect.poll(() => scroller.evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 1), { message: "the grid scrolled to the evening" }).toBe(true);
  const box = (await column.boundingBox())!;
  const view = (await scroller.boundingBox())!;
  await page.mouse.click(box.x + box.width / 2, view.y + view.height * 0.6);
  await expect(page).toHaveURL(new RegExp(`/d/${today}\\?p=${seed.users.sam.id}`));
  const panel = page.getByRole("complementary", { name: "New event" });
  await panel.getByRole("textbox", { name: "Title" }).fill("Household test");
  // Ctrl+Enter saves, as a click on Create would.
  await panel.getByRole("textbox", { name: "Title" }).press("Control+Enter");
  await expect(panel).toBeHidden();
  const { token } = await control("session", { email: "alex@pellory.test" });
  const input = { principalId: seed.users.sam.id, query: "Household test" };
  const answer = await fetch(`${service}/api/trpc/search.events?input=${encodeURIComponent(JSON.stringify(input))}`, { headers: { authorization: `Bearer ${token}` } });
  const found = (await answer.json()).result.data as { calendarId: string }[];
  expect(found.map((v) => v.calendarId)).toEqual([seed.calendars["sam-work"]]);
});

test("with one person's calendar list failing, that person's events still show, in the household green", async ({ page, browser }) => {
  const seed = await control("seed");
  const samEvent = (p: Page) => grid(p).locator("[data-event-id]", { hasText: "Client visit" }).first().locator("[data-person-hue]");
  await openAs(page, `/household/${today}?layout=week`);
  // Sam's own hue first, so the green below is the fallback and not Sam's colour by chance.
  await expect(samEvent(page)).toHaveAttribute("data-person-hue", /.+/);
  expect(await samEvent(page).getAttribute("data-person-hue")).not.toBe("green");

  await control("faults", { target: "calendars.list", code: "FORBIDDEN", principalId: seed.users.sam.id });
  // A context of its own: the first page's saved query cache would bring Sam's list back.
  const other = await browser.newContext();
  const fresh = await other.newPage();
  await openAs(fresh, `/household/${today}?layout=week`);
  await expect(samEvent(fresh)).toHaveAttribute("data-person-hue", "green");
  // Alex's own list still loaded: Alex's events keep Alex's colour.
  const alexEvent = grid(fresh).locator("[data-event-id]", { hasText: "Interview: backend engineer" }).first().locator("[data-person-hue]");
  await expect(alexEvent).toHaveAttribute("data-person-hue", /.+/);
  expect(await alexEvent.getAttribute("data-person-hue")).not.toBe("green");
  // Asked for lanes by person (only one person has calendars now), Sam's lane says what is missing.
  await fresh.goto("/household/2026-03-06?by=person");
  await expect(lane(fresh, "Sam Rivera")).toContainText("No calendars");
  await expect(grid(fresh).locator("[data-event-id]", { hasText: "Client visit" }).first()).toBeVisible();
  await other.close();
});

for (const theme of ["light", "dark"] as const) {
  test(`three layouts, kiosk and dimmed pass axe (${theme})`, async ({ page }) => {
    // 22:30 in Chicago: kiosk mode dims.
    await openAs(page, `/household/${today}`, { theme, at: "2026-03-05T04:30:00Z" });
    for (const search of ["", "?layout=overlay", "?layout=week"]) {
      // The first layout is the address just opened.
      if (search) await page.goto(`/household/${today}${search}`);
      await expect(grid(page)).toBeVisible();
      expect(await seriousFindings(page), search || "lanes").toEqual([]);
      await page.screenshot({ path: test.info().outputPath(`household-${theme}${search.replace(/\W+/g, "-")}.png`) });
    }
    await page.goto("/household/2026-03-04?kiosk=1");
    const root = page.getByTestId("household");
    await expect(root).toHaveAttribute("data-kiosk-dimmed", "true");
    expect(await seriousFindings(page)).toEqual([]);
    await page.screenshot({ path: test.info().outputPath(`household-${theme}-dimmed.png`) });
    // A touch wakes the display for a minute.
    await page.mouse.click(700, 400);
    await expect(root).not.toHaveAttribute("data-kiosk-dimmed");
    expect(await seriousFindings(page)).toEqual([]);
  });
}

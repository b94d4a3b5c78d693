import { expect, test, type Page } from "./support/test";
import { seriousViolations as axeViolations } from "./support/axe";

// The stand-in at the build's API origin.
import { apiOrigin, service } from "./support/standIn";

interface Seed {
  today: string;
  userId: string;
  sets: { id: string; name: string }[];
}

async function seed(): Promise<Seed> {
  return (await (await fetch(`${service}/__test/seed`)).json()) as Seed;
}

async function signIn(page: Page, email: string, path: string) {
  await page.goto(`${apiOrigin}/__test/sign-in?email=${encodeURIComponent(email)}&redirect=${encodeURIComponent(path)}`);
}

/** Faults in the shell's own chrome; each routed page is checked by its own tests. */
async function seriousViolations(page: Page) {
  return (await axeViolations(page, { exclude: "[data-routed-page]" })).map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

function nextDay(date: string): string {
  const next = new Date(`${date}T12:00:00Z`);
  next.setUTCDate(next.getUTCDate() + 1);
  return next.toISOString().slice(0, 10);
}

const pathAndSearch = (page: Page) => {
  const url = new URL(page.url());
  return `${url.pathname}${url.search}`;
};

test.beforeEach(async () => {
  await fetch(`${service}/__test/reset`, { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });
});

test("the root opens this week in the app shell with header and rail", async ({ page }) => {
  await page.setViewportSize({ width: 1366, height: 860 });
  const { today } = await seed();
  await signIn(page, "alex@pellory.test", "/");
  await expect(page.getByTestId("app-header")).toBeVisible();
  expect(pathAndSearch(page)).toBe(`/w/${today}`);
  // "/" never stays in the history: going back leaves the app.
  expect(await page.evaluate(() => window.history.length)).toBeLessThanOrEqual(3);
  const header = page.getByTestId("app-header");
  await expect(header.getByRole("navigation", { name: "Dates" })).toBeVisible();
  await expect(header.getByRole("button", { name: "Previous week" })).toBeVisible();
  await expect(header.getByRole("button", { name: "Next week" })).toBeVisible();
  await expect(header.getByRole("heading", { level: 1 })).not.toBeEmpty();
  await expect(header.getByRole("radiogroup", { name: "View" })).toBeVisible();
  await expect(header.getByRole("button", { name: "Search and commands" })).toBeVisible();
  await expect(header.getByRole("button", { name: /^Inbox/ })).toBeVisible();
  await expect(header.getByRole("button", { name: "Settings" })).toBeVisible();
  await expect(header.getByRole("radiogroup", { name: "Whose calendars" }).getByRole("radio", { name: "Me" })).toBeChecked();
  await expect(header).toHaveAttribute("data-window-drag-region", "");

  const rail = page.getByRole("complementary", { name: "Calendars and sets" });
  await expect(rail.getByRole("heading", { name: "Sets" })).toBeVisible();
  await expect(rail.getByRole("link", { name: /^All/ })).toHaveAttribute("aria-current", "page");
  await expect(rail.getByRole("link", { name: /^Work/ })).toBeVisible();
  await expect(rail.getByRole("checkbox", { name: "Personal" })).toBeChecked();
  await expect(rail.getByRole("img", { name: "Read-only" }).first()).toBeVisible();
  await expect(rail.getByRole("link", { name: "Zoho Calendar: Needs reconnecting" })).toBeVisible();
  await expect(page.locator("main#main")).toBeVisible();

  await page.screenshot({ path: "test-results/shell-week.png" });
  expect(await seriousViolations(page)).toEqual([]);
});

test("header controls move the calendar and keep the set", async ({ page }) => {
  await page.setViewportSize({ width: 1366, height: 860 });
  const { today } = await seed();
  await signIn(page, "alex@pellory.test", `/d/${today}`);
  await expect(page.getByTestId("app-header")).toBeVisible();
  const rail = page.getByRole("complementary", { name: "Calendars and sets" });
  await rail.getByRole("link", { name: /^Work/ }).click();
  await expect(rail.getByRole("link", { name: /^Work/ })).toHaveAttribute("aria-current", "page");
  const setId = new URL(page.url()).searchParams.get("set");
  expect(setId).toBeTruthy();
  await page.getByRole("button", { name: "Next day" }).click();
  await expect(page).toHaveURL(new RegExp(`/d/${nextDay(today)}\\?set=${setId}$`));
  // The header's, not today's day in the rail's month panel.
  await page.getByTestId("app-header").getByRole("button", { name: "Today" }).click();
  await expect(page).toHaveURL(new RegExp(`/d/${today}\\?set=${setId}$`));
  await page.getByRole("radio", { name: /Month/ }).click();
  await expect(page).toHaveURL(new RegExp(`/m/${today.slice(0, 7)}\\?set=`));
  await expect(page.getByTestId("app-header").getByRole("button", { name: "Previous month" })).toBeVisible();
  await rail.getByText("Personal", { exact: true }).click();
  await expect(page.getByRole("checkbox", { name: "Personal" })).not.toBeChecked();
  const stored = await page.evaluate(() => localStorage.getItem("pellory.preferences"));
  expect(stored).toContain("hiddenCalendars");
  await page.getByRole("button", { name: "Settings" }).click();
  await expect(page).toHaveURL(/\/settings\/account/);
});

test("keyboard focus starts at the skip link and walks the header in reading order", async ({ page }) => {
  await page.setViewportSize({ width: 1366, height: 860 });
  const { today } = await seed();
  await signIn(page, "alex@pellory.test", `/w/${today}`);
  await expect(page.getByTestId("app-header")).toBeVisible();
  await page.locator("body").focus();
  const names: string[] = [];
  for (let i = 0; i < 8; i += 1) {
    await page.keyboard.press("Tab");
    names.push(await page.evaluate(() => {
      const el = document.activeElement as HTMLElement | null;
      return (el?.getAttribute("aria-label") ?? el?.innerText ?? "").trim();
    }));
  }
  // The whose-calendars switcher comes first in the header: its selected segment, then its menu button.
  expect(names.slice(0, 6)).toEqual(["Skip to calendar", "Me", "Switch whose calendars you see", "Previous week", "Today", "Next week"]);
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Enter");
  await expect(page.locator("main#main")).toBeFocused();
});

test("a narrow window opens the three-day view with the rail as a drawer", async ({ page }) => {
  await page.setViewportSize({ width: 600, height: 800 });
  const { today } = await seed();
  await signIn(page, "alex@pellory.test", "/");
  await expect(page.getByTestId("app-header")).toBeVisible();
  expect(pathAndSearch(page)).toBe(`/3d/${today}`);
  await expect(page.getByRole("complementary", { name: "Calendars and sets" })).toHaveCount(0);
  await page.getByRole("button", { name: "Show calendars" }).click();
  const drawer = page.getByRole("dialog", { name: "Calendars and sets" });
  await expect(drawer).toBeVisible();
  await expect(drawer.getByRole("heading", { name: "Calendars" })).toBeVisible();
  await page.screenshot({ path: "test-results/shell-drawer.png" });
  expect(await seriousViolations(page)).toEqual([]);
  // Changing the address closes the drawer.
  await drawer.getByRole("link", { name: /^Home/ }).click();
  await expect(drawer).toBeHidden();
  await expect(page.getByRole("button", { name: /^View: / })).toBeVisible();
});

test("a new account without connections lands on onboarding", async ({ page }) => {
  await signIn(page, "newcomer@example.com", "/");
  await expect(page).toHaveURL(/\/onboarding$/);
});

test.describe("addresses that are not pages", () => {
  test("an unknown path shows the not-found screen", async ({ page }) => {
    await page.goto("/no/such/page");
    await expect(page.getByRole("heading", { name: "Page not found" })).toBeVisible();
    await expect(page.getByText("That address isn't part of Pellory.")).toBeVisible();
    await expect(page.getByRole("link", { name: "Go to your calendar" })).toHaveAttribute("href", "/");
  });

  test("an unknown settings section goes to the account section", async ({ page }) => {
    await signIn(page, "alex@pellory.test", "/settings/nonsense?delete=1");
    await expect(page).toHaveURL(/\/settings\/account/);
  });

  test("the quick-add route shows its window, which asks a signed-out visitor to sign in", async ({ page }) => {
    await page.goto("/quick-add");
    await expect(page.getByTestId("quick-add-window")).toHaveText("Sign in to Pellory to add events.");
  });
});

test("an ended session on a shell page goes to sign-in with the page remembered", async ({ page }) => {
  const { today } = await seed();
  await signIn(page, "alex@pellory.test", `/w/${today}`);
  await expect(page.getByTestId("app-header")).toBeVisible();
  await page.context().clearCookies();
  await page.goto(`/a?date=${today}&q=1e3`);
  await expect(page.getByRole("heading", { name: "Sign in to Pellory" })).toBeVisible();
  expect(new URL(page.url()).searchParams.get("redirect")).toBe(`/a?date=${today}&q=1e3`);
});

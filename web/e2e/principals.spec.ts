import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { signedIn } from "./support/people";
import { control, today } from "./support/standIn";

// Whose calendars: the header switcher at both widths, its keys, links naming people the user
// can no longer see, the rail's People section and the settings cards.
const shots = process.env.PELLORY_E2E_SHOTS ?? null;
let seed: any;

test.beforeEach(async () => {
  await control("reset", {});
  seed = await control("seed");
});

// The confirmation dialogs, and not the offline notice among the toasts (an alert dialog too).
const confirmDialog = '[role="alertdialog"]:not([aria-label="Notifications"] [role="alertdialog"])';

async function noFindings(page: Page, what: string, include?: string) {
  expect(await seriousFindings(page, include), what).toEqual([]);
  if (shots) await page.screenshot({ path: `${shots}/${what.replace(/[^a-z0-9]+/gi, "-")}.png` });
}

for (const theme of ["light", "dark"] as const) {
  test(`switcher at 1024 and 1023 px, its menu and the rail section (${theme})`, async ({ browser }) => {
    // Alex helps Sam: Me, Sam and Household.
    const page = await signedIn(browser, "alex@pellory.test", `/w/${today}`, 1024, theme);
    const segments = page.getByRole("radiogroup", { name: "Whose calendars" });
    await expect(segments.getByRole("radio")).toHaveText(["Me", "Sam Rivera", /Household/]);
    await expect(segments.getByRole("radio", { name: "Me" })).toBeChecked();
    await page.getByRole("button", { name: "Switch whose calendars you see" }).click();
    const menu = page.getByRole("menu", { name: "Whose calendars" });
    await expect(menu.getByRole("menuitem")).toHaveText([/Me \(Alex Morgan\).*\(showing\).*Alt\+1/, /Sam Rivera.*Alt\+2/, /Household.*H/, /People and access…/]);
    await noFindings(page, `switcher menu ${theme}`);
    await page.keyboard.press("Escape");
    await expect(menu).toBeHidden();
    const rail = page.getByRole("region", { name: "People" }).or(page.locator("section[aria-labelledby=rail-people]"));
    await expect(rail.getByRole("list", { name: "Owners you help" }).getByRole("button", { name: "Sam Rivera's calendars" })).toBeVisible();
    await noFindings(page, `rail people ${theme}`, "section[aria-labelledby=rail-people]");

    await page.setViewportSize({ width: 1023, height: 900 });
    const narrow = page.getByRole("button", { name: "Whose calendars: Me. Switch" });
    await expect(narrow).toBeVisible();
    await expect(segments).toHaveCount(0);
    await narrow.click();
    await page.getByRole("menuitem", { name: /Sam Rivera/ }).click();
    await expect(page).toHaveURL(new RegExp(`/w/${today}\\?p=${seed.users.sam.id}$`));
    await expect(page.getByRole("button", { name: "Whose calendars: Sam Rivera. Switch" })).toBeVisible();
    await page.context().close();
  });
}

test("P opens the menu, Alt+digit switches, H goes to the household view and back to one's own", async ({ browser }) => {
  const page = await signedIn(browser, "alex@pellory.test", `/w/${today}?p=${seed.users.sam.id}`);
  await page.locator("body").press("p");
  const menu = page.getByRole("menu", { name: "Whose calendars" });
  await expect(menu).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(menu).toBeHidden();
  await page.keyboard.press("Alt+1");
  await expect(page).toHaveURL(new RegExp(`/w/${today}$`));
  await page.keyboard.press("Alt+2");
  await expect(page).toHaveURL(new RegExp(`\\?p=${seed.users.sam.id}$`));
  await page.keyboard.press("Alt+7");
  await expect(page).toHaveURL(new RegExp(`\\?p=${seed.users.sam.id}$`));
  await page.keyboard.press("h");
  await expect(page).toHaveURL(new RegExp(`/household/${today}`));
  await page.keyboard.press("h");
  await expect(page).toHaveURL(new RegExp(`/w/${today}$`));
  await page.context().close();
});

test("the palette's People group offers every other choice with its keys, the inbox and the activity log", async ({ browser }) => {
  const page = await signedIn(browser, "alex@pellory.test", `/w/${today}`);
  const palette = page.getByRole("dialog");
  const people = () => palette.locator('[cmdk-group]').filter({ has: page.locator('[cmdk-group-heading]', { hasText: /^People$/ }) }).locator("[cmdk-item]");
  await page.keyboard.press("Control+k");
  // The current choice (Me) is not offered.
  await expect(people()).toHaveText([/^Show Sam Rivera's calendars\s*Alt\s*2$/, /^Household view\s*H$/, /^Approvals and notifications\s*Ctrl\s*I$/, /^Activity log$/]);
  await people().filter({ hasText: "Show Sam Rivera's calendars" }).click();
  await expect(palette).toBeHidden();
  await expect(page).toHaveURL(new RegExp(`/w/${today}\\?p=${seed.users.sam.id}$`));

  // Left on its other tab, the inbox opens on approvals from the palette.
  const sections = page.getByRole("radiogroup", { name: "Inbox sections" });
  await page.keyboard.press("Control+i");
  await sections.getByRole("radio", { name: /Activity/ }).click();
  await expect(sections.getByRole("radio", { name: /Activity/ })).toBeChecked();
  await page.keyboard.press("Escape");
  await expect(sections).toBeHidden();
  await page.keyboard.press("Control+k");
  await expect(people()).toHaveText([/^Show my calendars\s*Alt\s*1$/, /^Household view\s*H$/, /Approvals and notifications/, /Activity log/]);
  await people().filter({ hasText: "Approvals and notifications" }).click();
  await expect(sections.getByRole("radio", { name: /Approvals/ })).toBeChecked();
  await page.keyboard.press("Escape");
  await expect(sections).toBeHidden();

  await page.keyboard.press("Control+k");
  await people().filter({ hasText: "Activity log" }).click();
  await expect(page).toHaveURL(/\/audit/);
  await page.context().close();
});

test("links naming oneself, a suspended owner or a stranger fall back to one's own calendars", async ({ browser }) => {
  // Casey's access to Alex is suspended by Alex.
  const casey = await signedIn(browser, "casey@pellory.test", `/w/${today}?p=${seed.users.alex.id}&set=x`);
  await expect(casey.getByText("Alex Morgan suspended your access")).toBeVisible();
  await expect(casey).toHaveURL(new RegExp(`/w/${today}$`));
  await casey.goto(`/w/${today}?p=${seed.users.casey.id}`);
  await expect(casey).toHaveURL(new RegExp(`/w/${today}$`));
  await casey.goto(`/w/${today}?p=${seed.users.sam.id}`);
  await expect(casey.getByText("Those calendars aren't shared with you anymore")).toBeVisible();
  await expect(casey).toHaveURL(new RegExp(`/w/${today}$`));
  await casey.context().close();
});

test("stopping helping while viewing the owner switches to one's own calendars before leaving", async ({ browser }) => {
  const page = await signedIn(browser, "alex@pellory.test", `/settings/people?p=${seed.users.sam.id}`);
  const card = page.getByRole("region", { name: "Calendars you help with" });
  await expect(card.getByRole("list", { name: "Calendars you help with" })).toBeVisible();
  await card.getByRole("button", { name: "Your access" }).click();
  await expect(card.getByRole("list", { name: "Your access to Sam Rivera's calendars" })).toBeVisible();
  await noFindings(page, "settings people cards");
  await card.getByRole("button", { name: "More for Sam Rivera" }).click();
  await page.getByRole("menuitem", { name: "Stop helping…" }).click();
  const dialog = page.getByRole("alertdialog", { name: "Stop helping Sam Rivera?" });
  await expect(dialog).toBeVisible();
  await noFindings(page, "stop helping dialog", confirmDialog);
  const leave = page.waitForRequest((r) => r.url().includes("delegations.leave")).then(() => page.url());
  await dialog.getByRole("button", { name: "Stop helping" }).click();
  expect(await leave).not.toContain("p=");
  await expect(page.getByText("You stopped helping Sam Rivera")).toBeVisible();
  await expect(card.getByText("Nobody has shared their calendars with you.", { exact: false })).toBeVisible();
  await page.context().close();
});

test("the owner's card: statuses, the revoke dialog and a cancelled invitation", async ({ browser }) => {
  const page = await signedIn(browser, "alex@pellory.test", "/settings/people");
  const card = page.getByRole("region", { name: "People who help you" });
  const rows = card.getByRole("list", { name: "People who help you" }).getByRole("listitem");
  await expect(rows.filter({ hasText: "Former EA" }).or(rows.filter({ hasText: "Casey" }))).toContainText("Suspended");
  await expect(rows.filter({ hasText: "priya@example.com" })).toContainText("Invited");
  await card.getByRole("button", { name: /^More for (Household|priya)/ }).click();
  await page.getByRole("menuitem", { name: "Cancel invitation…" }).click();
  const dialog = page.getByRole("alertdialog", { name: /^Cancel the invitation to .+\?$/ });
  await expect(dialog.getByRole("heading")).toHaveText(/^Cancel the invitation to .+\?$/);
  await noFindings(page, "cancel invitation dialog", confirmDialog);
  await dialog.getByRole("button", { name: "Cancel invitation" }).click();
  await expect(page.getByText("Cancelled the invitation to priya@example.com")).toBeVisible();
  await expect(rows.filter({ hasText: "priya@example.com" })).toHaveCount(0);
  await page.context().close();
});

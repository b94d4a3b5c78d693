import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { control } from "./support/standIn";
import { answerConsent, pressToggle, readAs, signedInPage, userIdOf, type Theme } from "./support/account";

// The settings page as the seeded Alex (and Jordan, Alex's delegate) against the stand-in.
const alex = "alex@pellory.test";
const shots = process.env.PELLORY_E2E_SHOTS ?? null;

async function noFindings(page: Page, what: string, theme: Theme, include?: string) {
  expect(await seriousFindings(page, include), `${what} in ${theme}`).toEqual([]);
  if (shots) await page.screenshot({ path: `${shots}/settings-${what.replaceAll(" ", "-")}-${theme}.png`, fullPage: true });
}

async function openSection(page: Page, label: string) {
  await expect(page.getByRole("heading", { level: 2, name: label })).toBeVisible();
}

function row(page: Page, name: string) {
  return page.getByRole("listitem").filter({ has: page.getByText(name, { exact: true }) });
}

async function connectionOf(provider: string) {
  return ((await readAs(alex, "connections.list")) as any[]).find((c) => c.provider === provider);
}

test.beforeEach(async () => {
  await control("reset", {});
});

for (const theme of ["light", "dark"] as const) {
  test(`the frame, the three sections, the disconnect dialog and the set form have no serious finding (${theme})`, async ({ browser }) => {
    test.slow(); // three sections, a dialog and a form, each checked with axe
    const page = await signedInPage(browser, alex, "/settings/connections", theme);
    await openSection(page, "Connections");
    const nav = page.getByRole("navigation", { name: "Settings" });
    await expect(nav.getByRole("link", { name: "Connections" })).toHaveAttribute("aria-current", "page");
    await expect(page.locator("#settings-heading")).toHaveText("Connections");
    await noFindings(page, "connections", theme);

    await row(page, "Microsoft").getByRole("button", { name: "Disconnect" }).click();
    await expect(page.getByRole("dialog", { name: "Disconnect Microsoft?" })).toBeVisible();
    await noFindings(page, "disconnect dialog", theme);
    await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();
    await expect(page.getByRole("dialog")).toHaveCount(0);

    await nav.getByRole("link", { name: "Calendars and colours" }).click();
    await openSection(page, "Calendars and colours");
    await expect(page.getByRole("switch", { name: "Show Personal in Pellory" })).toBeChecked();
    await noFindings(page, "calendars", theme);

    await nav.getByRole("link", { name: "Calendar sets" }).click();
    await openSection(page, "Calendar sets");
    await noFindings(page, "sets", theme);
    await page.getByRole("button", { name: "New set" }).click();
    await expect(page.getByRole("form", { name: "New set" })).toBeVisible();
    await noFindings(page, "set form", theme);
    await page.context().close();
  });
}

test("each connection row offers its own actions, and pause, resume, sync and reconnect reach the stand-in", async ({ browser }) => {
  const page = await signedInPage(browser, alex, "/settings/connections");
  await openSection(page, "Connections");
  const google = row(page, "Google");
  const zoho = row(page, "Zoho");
  await expect(google.getByText("Syncing")).toBeVisible();
  await expect(google.getByText("alex.morgan@gmail.example")).toBeVisible();
  await expect(google.getByRole("button")).toHaveText(["Sync now", "Pause", "Disconnect"]);
  await expect(zoho.getByText("Needs reconnecting")).toBeVisible();
  await expect(zoho.getByText(/ · Zoho data centre [A-Z]+$/)).toBeVisible();
  await expect(zoho.getByRole("link", { name: "Reconnect Zoho" })).toBeVisible();
  await expect(zoho.getByRole("button")).toHaveText(["Disconnect"]);

  await google.getByRole("button", { name: "Sync now" }).click();
  await expect(page.getByText(/^Syncing \d+ calendars$/)).toBeVisible();

  await google.getByRole("button", { name: "Pause" }).click();
  await expect(google.getByText("Paused")).toBeVisible();
  await expect(google.getByRole("button")).toHaveText(["Resume", "Disconnect"]);
  expect((await connectionOf("google")).status).toBe("paused");
  await google.getByRole("button", { name: "Resume" }).click();
  await expect(google.getByText("Syncing")).toBeVisible();
  expect((await connectionOf("google")).status).toBe("active");

  await zoho.getByRole("link", { name: "Reconnect Zoho" }).click();
  await answerConsent(page, "Allow");
  await openSection(page, "Connections");
  await expect(page.getByText("Zoho connected")).toBeVisible();
  await expect(page).toHaveURL(/\/settings\/connections$/);
  await expect(zoho.getByText("Syncing")).toBeVisible();
  const renewed = await connectionOf("zoho");
  expect(renewed.status).toBe("active");
  expect(renewed.lastError).toBeNull();
  await page.context().close();
});

test("a reconnect as another account leaves the connection as it was and says why", async ({ browser }) => {
  const page = await signedInPage(browser, alex, "/settings/connections");
  await openSection(page, "Connections");
  await row(page, "Zoho").getByRole("link", { name: "Reconnect Zoho" }).click();
  await answerConsent(page, "Allow", "someone.else@elsewhere.example");
  await openSection(page, "Connections");
  await expect(page.getByText("Zoho wasn't connected")).toBeVisible();
  await expect(page.getByText("That was a different account from the one being reconnected.")).toBeVisible();
  expect((await connectionOf("zoho")).status).toBe("needs_reauth");
  await page.context().close();
});

test("disconnect removes the account's calendars, events and grants at the stand-in", async ({ browser }) => {
  const seed = await control("seed");
  const alexId = seed.users.alex.id as string;
  const gone = [seed.calendars.work, seed.calendars.team] as string[];
  const page = await signedInPage(browser, alex, "/settings/connections");
  await openSection(page, "Connections");
  await row(page, "Microsoft").getByRole("button", { name: "Disconnect" }).click();
  const dialog = page.getByRole("dialog", { name: "Disconnect Microsoft?" });
  await expect(dialog).toContainText("alex.morgan@contoso.example");
  await expect(dialog).toContainText("Nothing is deleted at Microsoft: your calendars there stay as they are.");
  await dialog.getByRole("button", { name: "Disconnect" }).click();
  await expect(page.getByText("Pellory is deleting the calendars and events it copied from this account.")).toBeVisible();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await expect(row(page, "Microsoft")).toHaveCount(0);

  expect(((await readAs(alex, "connections.list")) as any[]).map((c) => c.provider).sort()).toEqual(["google", "zoho"]);
  const calendars = (await readAs(alex, "calendars.list", { principalId: alexId })) as any[];
  expect(calendars.filter((c) => gone.includes(c.id))).toEqual([]);
  const around = Date.parse(`${seed.today}T12:00:00Z`);
  const span = { from: new Date(around - 14 * 86_400_000).toISOString(), to: new Date(around + 14 * 86_400_000).toISOString() };
  const week = (await readAs(alex, "events.week", { principalId: alexId, ...span })) as any[];
  expect(week.length).toBeGreaterThan(0);
  expect(week.filter((v) => gone.includes(v.calendarId))).toEqual([]);
  const delegations = await readAs(alex, "delegations.list");
  const grants = delegations.asOwner.flatMap((d: any) => d.grants ?? []);
  expect(grants.length).toBeGreaterThan(0);
  expect(grants.filter((g: any) => gone.includes(g.calendarId))).toEqual([]);

  // The set that held only those calendars now says so.
  await page.getByRole("navigation", { name: "Settings" }).getByRole("link", { name: "Calendar sets" }).click();
  await expect(page.getByTestId(`set-${seed.sets.work}`)).toContainText("No calendars");
  await page.context().close();
});

test("sets: a new one, an edit and a delete, each read back from the stand-in", async ({ browser }) => {
  const alexId = await userIdOf(alex);
  const sets = async () => (await readAs(alex, "sets.list", { principalId: alexId })) as any[];
  const page = await signedInPage(browser, alex, "/settings/sets");
  await openSection(page, "Calendar sets");
  const seed = await control("seed");
  await expect(page.getByTestId(`set-${seed.sets.work}`)).toContainText("Work, Team rota");

  await page.getByRole("button", { name: "New set" }).click();
  const form = page.getByRole("form", { name: "New set" });
  // Keys 1 and 2 are the seeded sets'; the form proposes the lowest free one.
  await expect(form.getByRole("button", { name: /Key/ })).toContainText("3");
  await form.getByRole("button", { name: /Key/ }).click();
  await expect(page.getByRole("option", { name: /^1/ })).toHaveAttribute("aria-disabled", "true");
  await expect(page.getByRole("option", { name: /^1/ })).toContainText("In use");
  await page.getByRole("option", { name: "5", exact: true }).click();
  await expect(form.getByRole("button", { name: "Save set" })).toBeDisabled();
  await form.getByLabel("Name").fill("   ");
  await expect(form.getByRole("button", { name: "Save set" })).toBeDisabled();
  await form.getByLabel("Name").fill("  Errands ");
  await pressToggle(form.getByRole("checkbox", { name: /Side project/ }));
  await pressToggle(form.getByRole("checkbox", { name: /^Family/ }));
  await form.getByRole("button", { name: "Save set" }).click();
  await expect(page.getByText("Set saved")).toBeVisible();
  // Dismissed, so that the edit's own toast below is not this one still showing.
  await page.getByRole("region", { name: "Notifications" })
    .locator("div", { hasText: "Set saved", has: page.getByRole("button", { name: "Dismiss" }) }).last()
    .getByRole("button", { name: "Dismiss" }).click();
  await expect(page.getByText("Set saved")).toHaveCount(0);
  await expect(page.getByRole("form")).toHaveCount(0);
  let errands = (await sets()).find((s) => s.name === "Errands");
  expect(errands).toMatchObject({ hotkey: 5 });
  expect(errands.calendarIds).toEqual([seed.calendars.side, seed.calendars.family]);
  await expect(page.getByTestId(`set-${errands.id}`)).toContainText("Side project, Family");

  await page.getByTestId(`set-${errands.id}`).getByRole("button", { name: "Edit" }).click();
  const edit = page.getByRole("form", { name: "Edit Errands" });
  await edit.getByLabel("Name").fill("Errands and trips");
  await pressToggle(edit.getByRole("checkbox", { name: /^Personal/ }));
  await edit.getByRole("button", { name: "Save set" }).click();
  await expect(page.getByText("Set saved")).toBeVisible();
  errands = (await sets()).find((s) => s.id === errands.id);
  expect(errands).toMatchObject({ name: "Errands and trips", hotkey: 5 });
  expect(errands.calendarIds).toEqual([seed.calendars.side, seed.calendars.family, seed.calendars.personal]);

  await page.getByRole("button", { name: "Delete Errands and trips" }).click();
  await expect(page.getByTestId(`set-${errands.id}`)).toHaveCount(0);
  expect((await sets()).some((s) => s.id === errands.id)).toBe(false);
  await page.context().close();
});

test("a delegate sees only who manages the connections and calendars", async ({ browser }) => {
  const alexId = await userIdOf(alex);
  const page = await signedInPage(browser, "jordan@pellory.test", `/settings/connections?p=${alexId}`);
  await openSection(page, "Connections");
  await expect(page.getByText("Alex Morgan manages their own connections.")).toBeVisible();
  await expect(page.getByRole("button", { name: "Disconnect" })).toHaveCount(0);
  await page.getByRole("navigation", { name: "Settings" }).getByRole("link", { name: "Calendars and colours" }).click();
  await openSection(page, "Calendars and colours");
  await expect(page.getByText("Only Alex Morgan can change these calendars.")).toBeVisible();
  await expect(page.getByRole("switch")).toHaveCount(0);
  await page.context().close();
});

import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { answerConsent, freshEmail, pressToggle, readAs, signedInPage, userIdOf, type Theme } from "./support/account";

// A new user's first minutes against the stand-in: a name, a Google account through the
// stand-in's consent page, calendars and colours, and a first set, each step checked with axe.
const shots = process.env.PELLORY_E2E_SHOTS ?? null;

/**
 * A busy button announces itself by its id through the controls' live region, which keeps that
 * reference for seven seconds; once the step after it replaced the button, the reference points
 * at nothing until the region clears. Wait for that, so the check sees the page as it stays.
 */
async function announcerSettled(page: Page) {
  await page.waitForFunction(
    () => [...document.querySelectorAll('[aria-live] [role="img"][aria-labelledby]')].every((n) => document.getElementById(n.getAttribute("aria-labelledby") ?? "") !== null),
    undefined,
    { timeout: 30_000 },
  ).catch(() => { throw new Error("the live region still names a button that is gone"); });
}

async function checkStep(page: Page, theme: Theme, name: string) {
  await announcerSettled(page);
  expect(await seriousFindings(page), `${name} in ${theme}`).toEqual([]);
  if (shots) await page.screenshot({ path: `${shots}/onboarding-${name}-${theme}.png`, fullPage: true });
}

for (const theme of ["light", "dark"] as const) {
  test(`a new user goes from the profile to a first set (${theme})`, async ({ browser }) => {
    const email = freshEmail();
    const page = await signedInPage(browser, email, "/onboarding", theme);

    await expect(page.getByRole("heading", { name: "Welcome to Pellory" })).toBeVisible();
    await expect(page.getByLabel("Your name")).toHaveValue("Robin Vale");
    await expect(page.getByRole("button", { name: "Skip" })).toHaveCount(0);
    await checkStep(page, theme, "profile");
    await page.getByLabel("Your name").fill("  Robin V.  ");
    await page.getByRole("button", { name: "Continue" }).click();

    await expect(page.getByRole("heading", { name: "Connect your calendars" })).toBeVisible();
    await expect(page).toHaveURL(/\/onboarding\?step=connect$/);
    expect((await readAs(email, "auth.me")).user.name).toBe("Robin V.");
    const steps = page.getByRole("list", { name: "Setup steps" });
    await expect(steps.locator('[aria-current="step"]')).toHaveText(/Connect/);
    await expect(steps).toContainText("First set");
    await expect(page.getByRole("button", { name: "Continue" })).toBeDisabled();
    await checkStep(page, theme, "connect");

    await page.getByTestId("connect-google").getByRole("link", { name: "Connect Google" }).click();
    await expect(page).toHaveURL(/127\.0\.0\.1:8787\/.*oauth\/google\/consent\?state=/);
    await answerConsent(page, "Allow");

    // Back through the connections section, on to the calendars step of the new connection.
    await expect(page.getByRole("heading", { name: "Pick calendars and colours" })).toBeVisible();
    await expect(page.getByText("Google connected")).toBeVisible();
    const connections = await readAs(email, "connections.list");
    expect(connections).toHaveLength(1);
    const connectionId = connections[0].id as string;
    await expect(page).toHaveURL(new RegExp(`step=calendars&connection=${connectionId}`));
    await expect(page.getByTestId(`calendar-group-${connectionId}`).getByText("Just connected")).toBeVisible();
    await checkStep(page, theme, "calendars");

    const userId = await userIdOf(email);
    const before = (await readAs(email, "calendars.list", { principalId: userId })) as any[];
    const main = before.find((c) => c.isPrimary)!;
    const birthdays = before.find((c) => c.name === "Birthdays")!;
    await page.getByTestId(`calendar-row-${main.id}`).getByRole("button", { name: /^Colour of / }).click();
    // The swatch is the radio's label, which is what a pointer presses.
    await page.getByRole("dialog", { name: `Colour of ${main.name}` }).locator('label[data-cal-hue="green"]').click();
    await page.getByTestId(`calendar-row-${birthdays.id}`).getByRole("button", { name: "Make default" }).click();
    await pressToggle(page.getByRole("switch", { name: `Show ${main.name} in Pellory` }));
    await expect(page.getByTestId(`calendar-row-${birthdays.id}`).getByText("Default")).toBeVisible();
    // The three saves are optimistic: the page shows them before the stand-in has stored them all.
    await expect.poll(async () => {
      const after = (await readAs(email, "calendars.list", { principalId: userId })) as any[];
      const mainAfter = after.find((c) => c.id === main.id)!;
      return { newColour: mainAfter.color !== main.color, syncEnabled: mainAfter.syncEnabled, birthdaysDefault: after.find((c) => c.id === birthdays.id)!.isDefault };
    }, { message: "the stand-in stores the colour, the switch and the default" }).toEqual({ newColour: true, syncEnabled: false, birthdaysDefault: true });
    await expect(page.getByRole("button", { name: `Colour of ${main.name}: green` })).toBeVisible();

    await page.getByRole("button", { name: "Continue" }).click();
    await expect(page.getByRole("heading", { name: "Create your first calendar set" })).toBeVisible();
    await expect(page.getByLabel("Set name")).toHaveValue("Work");
    // The switched-off calendar starts unticked; the other one of the new account is ticked.
    await expect(page.getByRole("checkbox", { name: main.name })).not.toBeChecked();
    await expect(page.getByRole("checkbox", { name: "Birthdays" })).toBeChecked();
    await checkStep(page, theme, "set");
    await pressToggle(page.getByRole("checkbox", { name: main.name }));
    await page.getByRole("button", { name: "Create set and finish" }).click();

    await expect(page.getByText('Set "Work" created')).toBeVisible();
    await expect(page.getByText("Press 1 to show it, 0 for everything.")).toBeVisible();
    await expect(page).not.toHaveURL(/onboarding/);
    const sets = (await readAs(email, "sets.list", { principalId: userId })) as any[];
    expect(sets).toHaveLength(1);
    expect(sets[0]).toMatchObject({ name: "Work", hotkey: 1 });
    expect([...sets[0].calendarIds].sort()).toEqual([main.id, birthdays.id].sort());
    await page.context().close();
  });
}

test("Cancel on the consent page lands on the connect step with the danger toast", async ({ browser }) => {
  const email = freshEmail();
  const page = await signedInPage(browser, email, "/onboarding?step=connect");
  await page.getByTestId("connect-zoho").getByRole("link", { name: "Connect Zoho" }).click();
  await answerConsent(page, "Cancel");
  await expect(page.getByRole("heading", { name: "Connect your calendars" })).toBeVisible();
  await expect(page).toHaveURL(/\/onboarding\?step=connect$/);
  await expect(page.getByText("Zoho wasn't connected")).toBeVisible();
  await expect(page.getByText("You cancelled the permission screen, so nothing was connected.")).toBeVisible();
  expect(await readAs(email, "connections.list")).toEqual([]);
  await page.context().close();
});

test("a user with a name starts on the connect step", async ({ browser }) => {
  const page = await signedInPage(browser, "alex@pellory.test", "/onboarding");
  await expect(page.getByRole("heading", { name: "Connect your calendars" })).toBeVisible();
  await expect(page.getByRole("list", { name: "Setup steps" }).locator('[aria-current="step"]')).toHaveText(/Connect/);
  await expect(page.getByRole("list", { name: "Setup steps" })).toContainText("Add to set");
  await expect(page.getByRole("list", { name: "Connected Google accounts" })).toContainText("alex.morgan@gmail.example");
  await expect(page.getByTestId("connect-google").getByRole("link", { name: "Connect another" })).toBeVisible();
  await page.context().close();
});

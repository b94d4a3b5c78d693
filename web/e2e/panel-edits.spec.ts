import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { control, openWeek as open, read, service, today } from "./support/standIn";

// Edits from the event panel that reach the stand-in: the scope question after a save, a change
// made elsewhere meanwhile, deleting, the copy actions and where focus goes on close. The seed's
// today is Wednesday, March 4, 2026 (Chicago).

const pill = (page: Page, title: string, date?: string) =>
  page.locator(`[data-pane="current"] ${date ? `[data-column][data-date="${date}"] ` : ""}[data-event-id]`, { hasText: title }).first();
const details = (page: Page) => page.getByRole("complementary", { name: "Event details" });
const toasts = (page: Page) => page.getByRole("region", { name: "Notifications" });
const alexId = async () => (await control("seed")).users.alex.id as string;

/** Changes an event over HTTP as another device of Alex's would. */
async function changeElsewhere(principalId: string, instanceId: string, patch: Record<string, unknown>) {
  const { token } = await control("session", { email: "alex@pellory.test" });
  const view = await read("events.get", { principalId, instanceId });
  const answer = await fetch(`${service}/api/trpc/write.update`, {
    method: "POST",
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    body: JSON.stringify({ principalId, clientRequestId: crypto.randomUUID(), eventId: view.eventId, instanceId: null, scope: "series", baseEtag: view.etag, patch }),
    signal: AbortSignal.timeout(30_000),
  });
  expect(answer.status, "the change made elsewhere").toBe(200);
}

async function openEvent(page: Page, title: string, date?: string): Promise<string> {
  const item = pill(page, title, date);
  const instanceId = (await item.getAttribute("data-event-id"))!;
  await item.click();
  await expect(details(page).getByRole("heading", { name: title })).toBeVisible();
  return instanceId;
}

test.beforeEach(async () => {
  await control("reset", { today });
});

test("a save from the form asks which events of a series change, and changes only those", async ({ page }) => {
  await open(page, "light");
  const principalId = await alexId();
  const instanceId = await openEvent(page, "Team stand-up", "2026-03-05");
  const tuesday = (await read("events.week", { principalId, from: "2026-03-03T06:00:00.000Z", to: "2026-03-04T06:00:00.000Z" }))
    .find((v: any) => v.title === "Team stand-up");
  await details(page).getByRole("button", { name: "Edit event" }).click();
  const form = page.getByRole("form", { name: "Edit event" });
  await form.getByRole("textbox", { name: "Title" }).fill("Stand-up, Thursday only");
  await form.getByRole("button", { name: "Save" }).click();

  const dialog = page.getByRole("dialog", { name: "Edit recurring event" });
  await expect(dialog.getByText('"Team stand-up" repeats. Which events should change?')).toBeVisible();
  await expect(dialog.getByRole("radio", { name: "This event" })).toBeChecked();
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(dialog).toBeHidden();
  await expect(toasts(page).getByText("Saved", { exact: true })).toBeVisible();

  await expect.poll(async () => (await read("events.get", { principalId, instanceId })).title, { message: "the Thursday's title at the stand-in" })
    .toBe("Stand-up, Thursday only");
  expect((await read("events.get", { principalId, instanceId: tuesday.instanceId })).title).toBe("Team stand-up");
});

for (const choice of ["Keep mine", "Take theirs"] as const) {
  test(`a change made elsewhere while editing shows the banner, and "${choice}" decides what the stand-in keeps`, async ({ page }) => {
    await open(page, "light");
    const principalId = await alexId();
    const instanceId = await openEvent(page, "Quarterly planning");
    await details(page).getByRole("button", { name: "Edit event" }).click();
    const form = page.getByRole("form", { name: "Edit event" });
    await form.getByRole("textbox", { name: "Title" }).fill("Planning, my title");
    await changeElsewhere(principalId, instanceId, { title: "Planning, their title" });
    await form.getByRole("button", { name: "Save" }).click();

    const banner = page.getByRole("alert").filter({ hasText: "Changed on the server." });
    await expect(banner).toContainText('Someone changed "Quarterly planning" after you opened it.');
    expect(await seriousFindings(page)).toEqual([]);
    await banner.getByRole("button", { name: choice }).click();
    await expect(banner).toBeHidden();

    const kept = choice === "Keep mine" ? "Planning, my title" : "Planning, their title";
    await expect.poll(async () => (await read("events.get", { principalId, instanceId })).title, { message: "the title the stand-in keeps" }).toBe(kept);
    await expect(details(page).getByRole("heading", { name: kept })).toBeVisible();
  });
}

// However edit mode is entered, the keys typed right after go into the title, not to the
// calendar's shortcuts behind the panel. A press with no pointer (a plain click event, as
// assistive technology sends) is the sharp case: focus given after the form's commit waits a
// frame for it.
const editPresses: [string, (page: Page) => Promise<void>][] = [
  ["a mouse click on Edit", (page) => details(page).getByRole("button", { name: "Edit event" }).click()],
  ["Enter on Edit", async (page) => {
    await details(page).getByRole("button", { name: "Edit event" }).focus();
    await page.keyboard.press("Enter");
  }],
  ["a click on Edit with no pointer", (page) => details(page).getByRole("button", { name: "Edit event" }).dispatchEvent("click")],
  ["the E key on the event", async (page) => {
    await pill(page, "Quarterly planning").getByRole("button").first().focus();
    await page.keyboard.press("e");
  }],
];
for (const [how, press] of editPresses) {
  test(`keys typed right after ${how} land in the title`, async ({ page }) => {
    await open(page, "light");
    await openEvent(page, "Quarterly planning");
    await press(page);
    await page.keyboard.type(", moved");
    const title = page.getByRole("form", { name: "Edit event" }).getByRole("textbox", { name: "Title" });
    await expect(title).toHaveValue("Quarterly planning, moved");
    await expect(title).toBeFocused();
  });
}

test("Delete in the panel's menu removes the event at the stand-in and closes the panel", async ({ page }) => {
  await open(page, "light");
  const principalId = await alexId();
  const instanceId = await openEvent(page, "Lunch with Sam");
  await details(page).getByRole("button", { name: "More actions" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  await expect(details(page)).toBeHidden();
  await expect(page).not.toHaveURL(/[?&]e=/);
  await expect(toasts(page).getByText("Deleted", { exact: true })).toBeVisible();
  const week = await read("events.week", { principalId, from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" });
  expect(week.filter((v: any) => v.instanceId === instanceId)).toEqual([]);
});

test.describe("copying", () => {
  const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

  test("with the clipboard allowed, Copy link and Copy meeting link put their addresses on it", async ({ page, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await open(page, "light");
    const instanceId = await openEvent(page, "Design review");
    await details(page).getByRole("button", { name: "More actions" }).click();
    await page.getByRole("menuitem", { name: "Copy link" }).click();
    await expect(toasts(page).getByText("Link copied", { exact: true })).toBeVisible();
    // In a browser the link is the page's own address, with the open event in it.
    expect(await clipboard(page)).toBe(page.url());
    expect(new URL(await clipboard(page)).searchParams.get("e")).toBe(instanceId);

    await details(page).getByRole("button", { name: "Copy meeting link" }).click();
    await expect(toasts(page).getByText("Meeting link copied", { exact: true })).toBeVisible();
    expect(await clipboard(page)).toBe("https://zoom.us/j/98765432100");
  });

  test("with the clipboard refused, both say they could not copy", async ({ page, context }) => {
    await open(page, "light");
    const cdp = await context.newCDPSession(page);
    // The page's own browser context: a permission set without one would go to the default context.
    const { targetInfo } = await cdp.send("Target.getTargetInfo");
    await cdp.send("Browser.setPermission", { permission: { name: "clipboard-write" }, setting: "denied", browserContextId: targetInfo.browserContextId! });
    await openEvent(page, "Design review");
    await details(page).getByRole("button", { name: "Copy meeting link" }).click();
    await expect(toasts(page).getByText("Couldn't copy the link", { exact: true })).toBeVisible();
    await expect(toasts(page).getByText("Meeting link copied", { exact: true })).toHaveCount(0);
    await details(page).getByRole("button", { name: "More actions" }).click();
    await page.getByRole("menuitem", { name: "Copy link" }).click();
    await expect(toasts(page).getByText("Couldn't copy the link", { exact: true })).toHaveCount(2);
    await expect(toasts(page).getByText("Link copied", { exact: true })).toHaveCount(0);
  });
});

test("closing the panel gives focus back to the event that opened it", async ({ page }) => {
  await open(page, "light");
  const item = pill(page, "Quarterly planning");
  const button = item.getByRole("button").first();
  await button.focus();
  await page.keyboard.press("Enter");
  await expect(details(page).getByRole("heading", { name: "Quarterly planning" })).toBeVisible();
  await details(page).getByRole("button", { name: "Close panel" }).focus();
  await page.keyboard.press("Enter");
  await expect(details(page)).toBeHidden();
  await expect(button).toBeFocused();
});

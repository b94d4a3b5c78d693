import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { control, openWeek as open, read, service, today } from "./support/standIn";

// The event panel and form against the stand-in: open an event, read its details, edit it, and
// duplicate it into a new one, each read back from the service. The seed's today is Wednesday,
// March 4, 2026 (Chicago); "Quarterly planning" is on the Thursday after.

const planning = (page: Page) => page.locator('[data-pane="current"] [data-event-id]', { hasText: "Quarterly planning" }).first();
const week = async (principalId: string) => read("events.week", { principalId, from: "2026-03-02T06:00:00.000Z", to: "2026-03-09T06:00:00.000Z" });

test.beforeEach(async () => {
  await control("reset", { today });
});

for (const theme of ["light", "dark"] as const) {
  test(`shows an event's details and saves an edit (${theme})`, async ({ page }) => {
    await open(page, theme);
    const principalId = (await control("seed")).users.alex.id as string;
    const instanceId = (await planning(page).getAttribute("data-event-id"))!;
    await planning(page).click();
    await expect(page).toHaveURL(new RegExp(`[?&]e=${instanceId}`));
    const panel = page.getByRole("complementary", { name: "Event details" });
    await expect(panel.getByRole("heading", { name: "Quarterly planning" })).toBeVisible();
    await expect(panel.getByText("Room 4B")).toBeVisible();
    await expect(panel.getByText("3 guests", { exact: true })).toBeVisible();
    await expect(panel.getByText("1 accepted · 1 declined · 1 awaiting")).toBeVisible();
    await expect(panel.getByRole("link", { name: "Join Google Meet" })).toHaveAttribute("href", "https://meet.google.com/abc-defg-hij");
    const inText = panel.getByRole("link", { name: "meet.google.com/abc-defg-hij" });
    await expect(inText).toHaveAttribute("title", "https://meet.google.com/abc-defg-hij");
    expect(await seriousFindings(page)).toEqual([]);
    await page.screenshot({ path: test.info().outputPath(`panel-${theme}.png`) });

    await panel.getByRole("button", { name: "Edit", exact: true }).click();
    const form = page.getByRole("form", { name: "Edit event" });
    await expect(form.getByText("Alex Morgan › Microsoft › Work")).toBeVisible();
    const title = form.getByRole("textbox", { name: "Title" });
    await title.fill("");
    await form.getByRole("button", { name: "Save" }).click();
    await expect(form.getByText("Add a title.")).toBeVisible();
    await expect(title).toBeFocused();
    expect(await seriousFindings(page)).toEqual([]);
    await title.fill("Planning Q2");
    await title.press("Control+Enter");
    await expect(page.getByRole("form", { name: "Edit event" })).toBeHidden();
    await expect(panel.getByRole("heading", { name: "Planning Q2" })).toBeVisible();
    const stored = await read("events.get", { principalId, instanceId });
    expect(stored).toMatchObject({ title: "Planning Q2", location: "Room 4B" });

    await panel.getByRole("button", { name: "Close panel" }).click();
    await expect(panel).toBeHidden();
    await expect(page).not.toHaveURL(/[?&]e=/);
  });
}

test("duplicates an event into the new-event form and creates it", async ({ page }) => {
  await open(page, "light");
  const principalId = (await control("seed")).users.alex.id as string;
  await planning(page).click();
  const details = page.getByRole("complementary", { name: "Event details" });
  await details.getByRole("button", { name: "Duplicate" }).click();
  const panel = page.getByRole("complementary", { name: "New event" });
  const form = panel.getByRole("form", { name: "New event" });
  await expect(form.getByRole("textbox", { name: "Title" })).toHaveValue("Quarterly planning");
  await expect(page).not.toHaveURL(/[?&]e=/);
  expect(await seriousFindings(page)).toEqual([]);
  await form.getByRole("textbox", { name: "Title" }).fill("Quarterly planning, again");
  await form.getByRole("button", { name: "Create" }).click();
  await expect(panel).toBeHidden();
  const copies = (await week(principalId)).filter((v: any) => v.title === "Quarterly planning, again");
  expect(copies).toHaveLength(1);
  const original = (await week(principalId)).find((v: any) => v.title === "Quarterly planning");
  expect(copies[0]).toMatchObject({ start: original.start, end: original.end, location: "Room 4B", calendarId: original.calendarId });
  // The other guests come along; the service adds the organizer itself.
  expect(copies[0].attendees.map((a: any) => a.email)).toEqual(expect.arrayContaining(["lee@contoso.example", "sam.rivera@gmail.example"]));
});

test("an unsafe link in a description stays text", async ({ page }) => {
  await open(page, "light");
  const principalId = (await control("seed")).users.alex.id as string;
  const instanceId = (await planning(page).getAttribute("data-event-id"))!;
  const { token } = await control("session", { email: "alex@pellory.test" });
  const view = await read("events.get", { principalId, instanceId });
  const answer = await fetch(`${service}/api/trpc/write.update`, {
    method: "POST",
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    body: JSON.stringify({
      principalId, clientRequestId: crypto.randomUUID(), eventId: view.eventId, instanceId: null, scope: "series", baseEtag: view.etag,
      patch: { description: '<p>Notes</p><a href="javascript:alert(1)">click</a> https://user:pw@example.com/x <img src=x onerror="window.__hit=1">' },
    }),
  });
  expect(answer.status).toBe(200);
  await page.reload();
  await planning(page).click();
  const panel = page.getByRole("complementary", { name: "Event details" });
  await expect(panel.getByText("https://user:pw@example.com/x", { exact: false })).toBeVisible();
  await expect(panel.getByRole("link", { name: "click" })).toHaveCount(0);
  await expect(panel.locator('a[href^="javascript"], a[href*="user:pw"]')).toHaveCount(0);
  expect(await page.evaluate(() => (window as { __hit?: number }).__hit)).toBeUndefined();
});

import { expect, test, type Browser, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { apiOrigin, control, firstLoad, read, service, today } from "./support/standIn";

// Proposals between two users against the stand-in: Jordan proposes on Alex's work calendar, Alex decides.
const shots = process.env.PELLORY_E2E_SHOTS ?? null;
let seed: any;
// Two signed-in windows and several axe runs a test: three times the suite's deadline.
test.slow(() => true, "two signed-in windows and axe runs a test");

test.beforeEach(async () => {
  await control("reset", { today });
  seed = await control("seed");
});

async function signedIn(browser: Browser, email: string, path: string, theme: "light" | "dark" = "light"): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  await page.clock.setFixedTime(new Date("2026-03-04T15:00:00Z"));
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.goto(`${apiOrigin}/__test/sign-in?email=${encodeURIComponent(email)}&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("app-shell")).toBeVisible(firstLoad);
  return page;
}

async function proposalsOfAlex(): Promise<any[]> {
  return (await read("proposals.list", { principalId: seed.users.alex.id, limit: 100 })).items;
}
async function stateOf(title: string): Promise<any> {
  return (await proposalsOfAlex()).find((v) => v.targetTitle === title)?.proposal;
}
async function eventsTitled(title: string): Promise<any[]> {
  const views = await read("events.week", { principalId: seed.users.alex.id, from: "2026-03-01T06:00:00.000Z", to: "2026-03-15T05:00:00.000Z" });
  return views.filter((v: any) => v.title === title);
}
async function shot(page: Page, name: string) {
  if (shots) await page.screenshot({ path: `${shots}/${name}.png` });
}
function card(page: Page, name: RegExp) {
  return page.getByRole("article", { name });
}

/** A write by Alex that changes an event under a proposal, so approving it later cannot apply. */
async function alexRetitles(title: string, to: string) {
  const [ev] = await eventsTitled(title);
  const { token } = await control("session", { email: "alex@pellory.test" });
  const answer = await fetch(`${service}/api/trpc/write.update`, {
    method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000),
    body: JSON.stringify({ principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), eventId: ev.eventId, instanceId: null, scope: "series", baseEtag: null, patch: { title: to } }),
  });
  expect(answer.status).toBe(200);
}

for (const theme of ["light", "dark"] as const) {
  test(`the owner approves from the popover and the stand-in writes it (${theme})`, async ({ browser }) => {
    const page = await signedIn(browser, "alex@pellory.test", `/w/${today}`, theme);
    await page.getByRole("button", { name: /^Inbox/ }).click();
    const popover = page.getByRole("dialog", { name: "Inbox" });
    const move = card(popover, /Jordan wants to move Design review/);
    await expect(move).toBeVisible();
    await expect(popover.getByRole("button", { name: "Approve all 2" })).toBeVisible();
    expect(await seriousFindings(page, "[role=dialog]")).toEqual([]);
    await shot(page, `inbox-popover-approvals-${theme}`);
    await popover.getByRole("radio", { name: /^Activity/ }).click();
    await expect(popover.getByRole("button", { name: /Jordan Lee proposed moving “Design review”, unread/ })).toBeVisible();
    expect(await seriousFindings(page, "[role=dialog]")).toEqual([]);
    await shot(page, `inbox-popover-activity-${theme}`);
    await popover.getByRole("radio", { name: /^Approvals/ }).click();

    await move.getByRole("button", { name: "Approve", exact: true }).click();
    await expect(page.getByText("Approved “Design review”", { exact: true })).toBeVisible();
    await expect.poll(async () => (await stateOf("Design review")).state).toBe("applied");
    const [ev] = await eventsTitled("Design review");
    expect(ev.start).toBe("2026-03-05T20:00:00.000Z");
  });
}

for (const theme of ["light", "dark"] as const) {
  test(`the inbox page, the decline form, edit and approve, and the event panel's proposal and history pass axe (${theme})`, async ({ browser }) => {
    const page = await signedIn(browser, "alex@pellory.test", "/inbox", theme);
    const vendor = card(page, /Jordan wants to add Vendor call – Fabrikam/);
    await expect(vendor).toBeVisible();
    await expect(page.getByRole("heading", { name: "Recently decided" })).toBeVisible();
    expect(await seriousFindings(page, "main"), "inbox page").toEqual([]);
    await shot(page, `inbox-page-${theme}`);

    await vendor.getByRole("button", { name: "Decline…" }).click();
    await expect(vendor.getByRole("textbox", { name: "Note to Jordan (optional)" })).toBeFocused();
    expect(await seriousFindings(page, "main"), "decline form").toEqual([]);
    await shot(page, `decline-form-${theme}`);
    await vendor.getByRole("button", { name: "Cancel" }).click();

    await vendor.getByRole("button", { name: "Edit & approve" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit and approve" });
    await expect(dialog.getByRole("textbox", { name: "Title" })).toBeFocused();
    expect(await seriousFindings(page, "[role=dialog]"), "edit and approve").toEqual([]);
    await shot(page, `edit-and-approve-${theme}`);
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect(dialog).toBeHidden();

    // The proposed event carries its proposal; an event Jordan added has a history.
    const views = await read("events.week", { principalId: seed.users.alex.id, from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" });
    const proposed = views.find((v: any) => v.title === "Vendor call – Fabrikam");
    const added = views.find((v: any) => v.title === "Customer call – Northwind");
    const panel = page.getByRole("complementary", { name: "Event details" });
    await page.goto(`/w/${today}?e=${proposed.instanceId}`);
    await expect(panel.getByRole("region", { name: "Proposal" }).getByRole("button", { name: "Decline…" })).toBeVisible();
    expect(await seriousFindings(page, "[data-event-panel]"), "event panel proposal").toEqual([]);
    await shot(page, `event-panel-proposal-${theme}`);
    await page.goto(`/w/${today}?e=${added.instanceId}`);
    const history = panel.getByRole("region", { name: "History" });
    await expect(history.getByRole("link", { name: "Full history" })).toBeVisible();
    await expect(history.getByText("Jordan Lee added “Customer call – Northwind”", { exact: true })).toBeVisible();
    expect(await seriousFindings(page, "[data-event-panel]"), "event panel history").toEqual([]);
    await shot(page, `event-panel-history-${theme}`);
  });
}

test("the owner declines with a note on the page; the delegate sees the note and withdraws the other", async ({ browser }) => {
  const vendor = await stateOf("Vendor call – Fabrikam");
  const page = await signedIn(browser, "alex@pellory.test", `/inbox/${vendor.id}`);
  await expect(page.getByRole("heading", { level: 1, name: "Inbox" })).toBeVisible();
  const c = card(page, /Jordan wants to add Vendor call – Fabrikam/);
  await expect(c).toHaveAttribute("data-highlighted", "true");
  await c.getByRole("button", { name: "Decline…" }).click();
  const note = c.getByRole("textbox", { name: "Note to Jordan (optional)" });
  await expect(note).toBeFocused();
  await note.fill("  Not this week  ");
  expect(await seriousFindings(page, `[data-proposal-id="${vendor.id}"]`)).toEqual([]);
  await shot(page, "decline-form");
  await c.getByRole("button", { name: "Decline", exact: true }).click();
  await expect(page.getByText("Jordan is told, with your note.")).toBeVisible();
  const stored = await stateOf("Vendor call – Fabrikam");
  expect([stored.state, stored.decisionNote]).toEqual(["rejected", "Not this week"]);

  const jordan = await signedIn(browser, "jordan@pellory.test", `/inbox?p=${seed.users.alex.id}`);
  await expect(jordan.getByRole("list", { name: "Waiting for Alex Morgan" })).toBeVisible();
  await expect(jordan.getByText(/Declined.*Vendor call – Fabrikam.*“Not this week”/)).toBeVisible();
  const mine = card(jordan, /You proposed to move Design review/);
  await expect(mine.getByText("Waiting for Alex Morgan")).toBeVisible();
  await mine.getByRole("button", { name: "Withdraw" }).click();
  await expect(jordan.getByText("Withdrew “Design review”")).toBeVisible();
  expect((await stateOf("Design review")).state).toBe("withdrawn");
});

test("edit and approve writes the owner's version", async ({ browser }) => {
  const vendor = await stateOf("Vendor call – Fabrikam");
  const page = await signedIn(browser, "alex@pellory.test", "/inbox");
  const c = card(page, /Jordan wants to add Vendor call – Fabrikam/);
  await c.getByRole("button", { name: "Edit & approve" }).click();
  const dialog = page.getByRole("dialog", { name: "Edit and approve" });
  await expect(dialog.getByText("Jordan's proposal on Work. Your version is what gets written.")).toBeVisible();
  const title = dialog.getByRole("textbox", { name: "Title" });
  await expect(title).toBeFocused();
  expect(await seriousFindings(page, "[role=dialog]")).toEqual([]);
  await shot(page, "edit-and-approve");
  await title.fill("");
  await dialog.getByRole("button", { name: "Approve" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Add a title.");
  await title.fill("Fabrikam pricing");
  await dialog.getByRole("button", { name: "Approve" }).click();
  await expect(dialog).toBeHidden();
  await expect.poll(async () => (await eventsTitled("Fabrikam pricing")).length).toBe(1);
  expect((await proposalsOfAlex()).find((v) => v.proposal.id === vendor.id).proposal.state).toBe("applied");
});

test("approve all with one stale proposal approves the other and keeps the stale one", async ({ browser }) => {
  await alexRetitles("Design review", "Design review v2");
  const page = await signedIn(browser, "alex@pellory.test", "/inbox");
  await page.getByRole("button", { name: "Approve all 2" }).click();
  await expect(page.getByText("1 could not be approved (changed or expired). It stays in the list.")).toBeVisible();
  await expect(card(page, /Jordan wants to move Design review v2/)).toBeVisible();
  const states = (await proposalsOfAlex()).map((v) => v.proposal.state).sort();
  expect(states).toEqual(["applied", "applied", "pending", "rejected"]);
});

test("mark all read on an owner's calendars marks only the notifications shown", async ({ browser }) => {
  const page = await signedIn(browser, "jordan@pellory.test", `/inbox?p=${seed.users.alex.id}`);
  await page.getByRole("radio", { name: /^Activity/ }).click();
  const marking = page.waitForRequest((r) => r.url().includes("notifications.markRead"));
  await page.getByRole("button", { name: "Mark all read" }).click();
  const body = JSON.parse((await marking).postData() ?? "{}");
  const input = body["0"] ?? body;
  expect(input.ids?.length).toBe(1);
  expect(input.all).toBeUndefined();
  await expect(page.getByRole("button", { name: "Mark all read" })).toBeDisabled();
});

test("an owner with nobody helping is offered Invite someone, which opens the invite dialog", async ({ browser }) => {
  const page = await signedIn(browser, "jordan@pellory.test", `/w/${today}`);
  await page.getByRole("button", { name: /^Inbox/ }).click();
  const popover = page.getByRole("dialog", { name: "Inbox" });
  await expect(popover.getByText("Invite someone to help with your calendars; changes they propose appear here.")).toBeVisible();
  await popover.getByRole("button", { name: "Invite someone" }).click();
  await expect(page.getByRole("dialog", { name: "Invite someone to help" })).toBeVisible();
  await expect(popover).toBeHidden();
});

test("a proposal that is gone says so", async ({ browser }) => {
  const page = await signedIn(browser, "alex@pellory.test", "/inbox/0190a3c4-1a2b-7c3d-8e4f-5a6b7c8d9e0f");
  await expect(page.getByText("That proposal isn't available anymore.")).toBeVisible();
});

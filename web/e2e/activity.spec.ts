import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { apiOrigin, control, firstLoad, read, service, today } from "./support/standIn";

// The activity page against the stand-in: filters in the address, undo from the log, and the export.
const shots = process.env.PELLORY_E2E_SHOTS ?? null;
let seed: any;
// A signed-in page, a write and axe in both themes a test: three times the suite's deadline.
test.slow(() => true, "a signed-in page, a write and axe runs a test");

test.beforeEach(async () => {
  await control("reset", { today });
  seed = await control("seed");
});

/** Signed in as Alex; with `fixedClock` the page's clock stands at the seed's today, else it runs with the stand-in's. */
async function signedIn(page: Page, path: string, theme: "light" | "dark" = "light", fixedClock = false) {
  if (fixedClock) await page.clock.setFixedTime(new Date("2026-03-04T15:00:00Z"));
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("app-shell")).toBeVisible(firstLoad);
}

async function eventsTitled(title: string): Promise<any[]> {
  const views = await read("events.week", { principalId: seed.users.alex.id, from: "2026-03-01T06:00:00.000Z", to: "2026-03-15T05:00:00.000Z" });
  return views.filter((v: any) => v.title === title);
}

/** Alex's own writes to one event, one after another, each leaving an entry in the log. */
async function alexUpdates(eventId: string, patches: Record<string, unknown>[]) {
  const { token } = await control("session", { email: "alex@pellory.test" });
  for (const patch of patches) {
    const answer = await fetch(`${service}/api/trpc/write.update`, {
      method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000),
      body: JSON.stringify({ principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), eventId, instanceId: null, scope: "series", baseEtag: null, patch }),
    });
    expect(answer.status, `write ${JSON.stringify(patch)}`).toBe(200);
  }
}

for (const theme of ["light", "dark"] as const) {
  test(`filters write the address, and a change is undone from the log (${theme})`, async ({ page }) => {
    const [ev] = await eventsTitled("Design review");
    await alexUpdates(ev.eventId, [{ title: "Design review (moved)" }]);

    await signedIn(page, "/audit", theme);
    await expect(page.getByRole("heading", { level: 1, name: "Activity log" })).toBeVisible();
    await expect(page.getByRole("heading", { level: 2, name: "Today" })).toBeVisible();
    expect(await seriousFindings(page, "main")).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/activity-${theme}.png` });

    await page.getByRole("button", { name: /What$/ }).click();
    await page.getByRole("option", { name: "Events", exact: true }).click();
    await expect.poll(() => new URL(page.url()).searchParams.get("what")).toBe("events");
    await page.getByRole("button", { name: /When$/ }).click();
    await page.getByRole("option", { name: "Last 7 days", exact: true }).click();
    await expect.poll(() => new URL(page.url()).searchParams.get("since")).toBe("7d");
    await page.getByRole("button", { name: /When$/ }).click();
    await page.getByRole("option", { name: "Last 30 days", exact: true }).click();
    // The default drops its key.
    await expect.poll(() => new URL(page.url()).searchParams.has("since")).toBe(false);

    const undo = page.getByRole("button", { name: "Undo: You edited “Design review”" });
    await undo.click();
    await expect(page.getByText("Undone", { exact: true }).first()).toBeVisible();
    await expect.poll(async () => (await eventsTitled("Design review")).length).toBe(1);
  });
}

test("export asks for the period and downloads without leaving the page", async ({ page }) => {
  await signedIn(page, "/audit?since=7d", "light", true);
  const asked = page.waitForRequest((r) => r.url().includes("audit.export"));
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Export CSV" }).click();
  const body = JSON.parse((await asked).postData() ?? "{}");
  const input = body["0"] ?? body;
  expect(input).toEqual({ principalId: seed.users.alex.id, format: "csv", from: "2026-02-25T15:00:00.000Z", to: "2026-03-04T15:01:00.000Z" });
  expect((await download).suggestedFilename()).toMatch(/^pellory-activity-2026-02-25-2026-03-04\.csv$/);
  await expect(page.getByText("Activity log exported")).toBeVisible();
  expect(new URL(page.url()).pathname).toBe("/audit");
});

test("Show older entries brings the next page of the log under the first", async ({ page }) => {
  // More entries in the period than one page of 50 holds: 55 edits today after the seed's 11 of the last 30 days.
  const [ev] = await eventsTitled("Design review");
  await alexUpdates(ev.eventId, Array.from({ length: 55 }, (_, i) => ({ location: `Room ${i + 1}` })));
  await signedIn(page, "/audit");
  const edits = page.getByRole("button", { name: "Undo: You edited “Design review”" });
  const older = page.getByRole("button", { name: "Show older entries" });
  await expect(older).toBeVisible();
  await expect(edits).toHaveCount(50);
  await expect(page.getByRole("heading", { level: 2, name: "Yesterday" })).toHaveCount(0);
  // Jordan's addition of yesterday lies beyond the first page.
  const jordanAdded = page.getByText("Jordan Lee added “Customer call – Northwind”", { exact: true });
  await expect(jordanAdded).toHaveCount(0);

  const next = page.waitForRequest((r) => r.url().includes("audit.list") && r.url().includes("cursor"));
  await older.click();
  await next;
  await expect(edits).toHaveCount(55);
  await expect(page.getByRole("heading", { level: 2, name: "Yesterday" })).toBeVisible();
  await expect(jordanAdded).toBeVisible();
  // The last page is in: nothing older to show.
  await expect(older).toHaveCount(0);
});

import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { control, openWeek as open, read, service, today } from "./support/standIn";

// Changing a repeating event from the week view: the scope question, the toast and its Undo, each
// read back from the stand-in. The seed's and the page's today is Wednesday, March 4, 2026 (Chicago).
const HOUR = 3_600_000;

/** The stand-up on Thursday, March 5, as drawn in the current pane. */
async function thursdayStandUp(page: Page): Promise<string> {
  const item = page.locator('[data-pane="current"] [data-column][data-date="2026-03-05"] [data-event-id]', { hasText: "Team stand-up" }).first();
  await expect(item).toBeVisible();
  return (await item.getAttribute("data-event-id"))!;
}

/**
 * Drops an item at a new time through the surface's move callback, the one the grid's gestures call;
 * it is reached through the grid context that the drawn item sits in.
 */
async function dropAt(page: Page, instanceId: string, range: { start: string; end: string; allDay: boolean }) {
  await callGrid(page, "move", instanceId, range);
}

/** Calls one of the grid context's edit callbacks, as the grid's pointer and keyboard layer does. */
async function callGrid(page: Page, name: "move" | "create", instanceId: string | null, range: { start: string; end: string; allDay: boolean }) {
  await page.evaluate(({ name: callback, id, next }) => {
    const el = (id && document.querySelector(`[data-pane="current"] [data-event-id="${id}"]`)) || document.querySelector('[data-pane="current"] [data-event-id]')!;
    const key = Object.keys(el).find((k) => k.startsWith("__reactFiber$"))!;
    type Grid = { move: (id: string, r: unknown) => void; create: (r: unknown) => void; announce: unknown };
    type Fiber = { return: Fiber | null; memoizedProps?: { value?: Partial<Grid> } };
    for (let f: Fiber | null = (el as unknown as Record<string, Fiber>)[key]!; f; f = f.return) {
      const value = f.memoizedProps?.value;
      if (value && typeof value.move === "function" && typeof value.create === "function" && value.announce) {
        if (callback === "move") value.move(id!, next);
        else value.create(next);
        return;
      }
    }
    throw new Error("no grid context above the item");
  }, { name, id: instanceId, next: range });
}


/** The stand-up as the service holds it on a day (midnight to midnight in Chicago, standard time). */
async function standUpOn(principalId: string, date: string): Promise<{ start: string; end: string; instanceId: string }> {
  const from = `${date}T06:00:00.000Z`;
  const to = new Date(Date.parse(from) + 24 * HOUR).toISOString();
  const all = await read("events.week", { principalId, from, to });
  return all.find((v: any) => v.title === "Team stand-up");
}

const toasts = (page: Page) => page.getByRole("region", { name: "Notifications" });
const alexId = async () => (await control("seed")).users.alex.id as string;

test.beforeEach(async () => {
  await control("reset", { today });
});

for (const [scope, label] of [["instance", "This event"], ["following", "This and following events"], ["series", "All events"]] as const) {
  test(`moves an occurrence with "${label}", and Undo puts it back`, async ({ page }) => {
    await open(page, "light");
    const principalId = await alexId();
    const instanceId = await thursdayStandUp(page);
    const before = await read("events.get", { principalId, instanceId });
    const tuesday = await standUpOn(principalId, "2026-03-03");
    const nextMonday = await standUpOn(principalId, "2026-03-09");
    const later = { start: new Date(Date.parse(before.start) + HOUR).toISOString(), end: new Date(Date.parse(before.end) + HOUR).toISOString(), allDay: false };

    await dropAt(page, instanceId, later);
    const dialog = page.getByRole("dialog", { name: "Move recurring event" });
    await expect(dialog).toBeVisible();
    await expect(dialog.getByText('"Team stand-up" repeats. Which events should change?')).toBeVisible();
    const group = dialog.getByRole("radiogroup", { name: "Apply to" });
    await expect(group.getByRole("radio")).toHaveCount(3);
    await expect(group.getByRole("radio", { name: "This event" })).toBeChecked();
    await group.getByText(label).click();
    await dialog.getByRole("button", { name: "Move" }).click();
    await expect(dialog).toBeHidden();

    const moved = toasts(page).getByText("Moved", { exact: true });
    await expect(moved).toBeVisible();
    await expect.poll(async () => (await standUpOn(principalId, "2026-03-05")).start).toBe(later.start);
    // The later Monday moves along unless only this event changed; the Tuesday before only with the whole series.
    const hourLater = (t: string) => new Date(Date.parse(t) + HOUR).toISOString();
    expect((await standUpOn(principalId, "2026-03-09")).start).toBe(scope === "instance" ? nextMonday.start : hourLater(nextMonday.start));
    expect((await standUpOn(principalId, "2026-03-03")).start).toBe(scope === "series" ? hourLater(tuesday.start) : tuesday.start);

    const undo = toasts(page).getByRole("button", { name: "Undo" });
    if (scope === "following") {
      await expect(undo).toHaveCount(0);
      return;
    }
    await undo.click();
    await expect(toasts(page).getByText("Undone", { exact: true })).toBeVisible();
    await expect.poll(async () => (await read("events.get", { principalId, instanceId })).start).toBe(before.start);
    // The same occurrences at their old times; only their versions are new.
    const same = (v: { instanceId: string; start: string; end: string }) => ({ instanceId: v.instanceId, start: v.start, end: v.end });
    expect(same(await standUpOn(principalId, "2026-03-09"))).toEqual(same(nextMonday));
    expect(same(await standUpOn(principalId, "2026-03-03"))).toEqual(same(tuesday));
    const block = page.locator(`[data-pane="current"] [data-column][data-date="2026-03-05"] [data-event-id="${instanceId}"]`);
    await expect(block).toContainText("9:30");
  });
}

test("dismissing the scope question leaves the event where it was", async ({ page }) => {
  await open(page, "light");
  const principalId = await alexId();
  const instanceId = await thursdayStandUp(page);
  const before = await read("events.get", { principalId, instanceId });
  await dropAt(page, instanceId, { start: new Date(Date.parse(before.start) + HOUR).toISOString(), end: new Date(Date.parse(before.end) + HOUR).toISOString(), allDay: false });
  const dialog = page.getByRole("dialog", { name: "Move recurring event" });
  await expect(dialog).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
  const writes = (await control("writes")).writes;
  expect(writes).toEqual([]);
  await expect(toasts(page).getByText("Moved", { exact: true })).toHaveCount(0);
  expect((await read("events.get", { principalId, instanceId })).start).toBe(before.start);
});

test("a drop on an event that a refresh took away sends nothing", async ({ page }) => {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await open(page, "light");
  const principalId = await alexId();
  const focus = page.locator('[data-pane="current"] [data-event-id]', { hasText: "Focus time" }).first();
  await expect(focus).toBeVisible();
  const instanceId = (await focus.getAttribute("data-event-id"))!;
  const view = await read("events.get", { principalId, instanceId });
  // Someone deletes it on the service; the next load of the week no longer has it.
  const { token } = await control("session", { email: "alex@pellory.test" });
  const removed = await fetch(`${service}/api/trpc/write.delete`, {
    method: "POST", headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
    body: JSON.stringify({ principalId, clientRequestId: crypto.randomUUID(), eventId: view.eventId, instanceId: null, scope: "series", baseEtag: null }),
  });
  expect(removed.status).toBe(200);
  await page.reload();
  await expect(page.getByTestId("calendar-view")).toBeVisible();
  await expect(page.locator('[data-pane="current"] [data-event-id]', { hasText: "Design review" }).first()).toBeVisible();
  await expect(page.locator(`[data-event-id="${instanceId}"]`)).toHaveCount(0);
  const before = (await control("writes")).writes.length;
  await dropAt(page, instanceId, { start: new Date(Date.parse(view.start) + HOUR).toISOString(), end: new Date(Date.parse(view.end) + HOUR).toISOString(), allDay: false });
  await expect(page.getByRole("status").filter({ hasText: "Moved Event to" })).toHaveCount(1);
  expect((await control("writes")).writes.length).toBe(before);
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await expect(toasts(page).getByText("Couldn't", { exact: false })).toHaveCount(0);
  expect(errors).toEqual([]);
});

test("a creation in the grid closes the open event and starts a new-event draft", async ({ page }) => {
  await open(page, "light");
  const instanceId = await thursdayStandUp(page);
  await page.locator(`[data-pane="current"] [data-event-id="${instanceId}"] button`).first().click();
  await expect(page).toHaveURL(new RegExp(`[?&]e=${instanceId}`));
  await callGrid(page, "create", null, { start: "2026-03-06T20:00:00.000Z", end: "2026-03-06T20:30:00.000Z", allDay: false });
  await expect(page).not.toHaveURL(/[?&]e=/);
  await expect(page.getByRole("status").filter({ hasText: "New event, 2:00 PM to 2:30 PM, Friday, March 6" })).toHaveCount(1);
  expect((await control("writes")).writes).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the scope dialog and the undo toast have no serious accessibility finding (${theme})`, async ({ page }) => {
    // Two axe runs over the whole week page.
    test.slow();
    await open(page, theme);
    const instanceId = await thursdayStandUp(page);
    const before = await read("events.get", { principalId: await alexId(), instanceId });
    await dropAt(page, instanceId, { start: new Date(Date.parse(before.start) + HOUR).toISOString(), end: new Date(Date.parse(before.end) + HOUR).toISOString(), allDay: false });
    const dialog = page.getByRole("dialog", { name: "Move recurring event" });
    await expect(dialog).toBeVisible();
    // Keyboard use: the first scope has focus, arrows change it.
    await expect(dialog.getByRole("radio", { name: "This event" })).toBeFocused();
    await page.keyboard.press("ArrowDown");
    await expect(dialog.getByRole("radio", { name: "This and following events" })).toBeChecked();
    await page.keyboard.press("ArrowUp");
    expect(await seriousFindings(page)).toEqual([]);
    await page.screenshot({ path: test.info().outputPath(`scope-dialog-${theme}.png`) });
    await dialog.getByRole("button", { name: "Move" }).click();
    await expect(toasts(page).getByRole("button", { name: "Undo" })).toBeVisible();
    expect(await seriousFindings(page)).toEqual([]);
    await page.screenshot({ path: test.info().outputPath(`undo-toast-${theme}.png`) });
  });
}

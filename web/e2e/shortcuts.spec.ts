import { expect, test, type Page } from "./support/test";
import { control, openWeek, read, service, today } from "./support/standIn";

// The app's key bindings against the stand-in, in Chromium on Linux (so the command key is Ctrl).
// The seed's today is Wednesday, March 4, 2026, 9:00 in Chicago; its sets are Work (key 1) and
// Home (key 2).

const planning = (page: Page) => page.locator('[data-pane="current"] [data-event-id]', { hasText: "Quarterly planning" }).first();
const standUp = (page: Page) => page.locator('[data-pane="current"] [data-event-id]', { hasText: "Team stand-up" }).first();
const details = (page: Page) => page.getByRole("complementary", { name: "Event details" });
const palette = (page: Page) => page.getByRole("dialog", { name: "Command palette" });
const pathAndSearch = (page: Page) => {
  const url = new URL(page.url());
  return `${url.pathname}${url.search}`;
};

/** Keys pressed on the page itself, away from any field or grid. */
async function onBackground(page: Page) {
  await page.locator("#main").focus();
}

async function clearFaults() {
  const answer = await fetch(`${service}/__test/faults`, { method: "DELETE", signal: AbortSignal.timeout(30_000) });
  expect(answer.ok, "faults cleared").toBe(true);
}

async function alexId(): Promise<string> {
  return (await control("seed")).users.alex.id as string;
}

test.beforeEach(async () => {
  await control("reset", { today });
  await clearFaults();
});

test.describe("navigation and view keys", () => {
  const cases: [string, string, string, RegExp][] = [
    ["T goes to today", `/w/2026-03-18`, "t", /^\/w\/2026-03-04$/],
    ["T keeps the view", `/d/2026-03-18`, "T", /^\/d\/2026-03-04$/],
    ["ArrowLeft is one period back", `/w/${today}`, "ArrowLeft", /^\/w\/2026-02-25$/],
    ["ArrowRight is one period forward", `/w/${today}`, "ArrowRight", /^\/w\/2026-03-11$/],
    ["ArrowRight in the month view", `/m/2026-03`, "ArrowRight", /^\/m\/2026-04$/],
    ["D is the day view", `/w/${today}`, "d", /^\/d\/2026-03-04$/],
    ["W is the week view", `/d/${today}`, "w", /^\/w\/2026-03-04$/],
    ["M is the month view", `/w/${today}`, "m", /^\/m\/2026-03$/],
    ["A is the agenda", `/w/${today}`, "a", /^\/a\?date=2026-03-04$/],
    ["navigation keeps the search", `/w/${today}?set=SET`, "ArrowRight", /^\/w\/2026-03-11\?set=SET$/],
  ];
  for (const [name, from, key, to] of cases) {
    test(name, async ({ page }) => {
      const setId = (await control("seed")).sets.work as string;
      await openWeek(page, "light", from.replace("SET", setId));
      await onBackground(page);
      await page.keyboard.press(key);
      await expect.poll(() => pathAndSearch(page)).toMatch(new RegExp(to.source.replace("SET", setId)));
    });
  }

  test("holding a key down fires its shortcut once", async ({ page }) => {
    await openWeek(page, "light");
    await onBackground(page);
    await page.keyboard.down("ArrowRight");
    await page.keyboard.down("ArrowRight");
    await page.keyboard.down("ArrowRight");
    await page.keyboard.up("ArrowRight");
    await expect.poll(() => pathAndSearch(page)).toBe("/w/2026-03-11");
    // A second, separate press still works, so the first really was only one step.
    await page.keyboard.press("ArrowRight");
    await expect.poll(() => pathAndSearch(page)).toBe("/w/2026-03-18");
  });

  test("typing t in the quick-add input stays on the page; T on the background goes to today", async ({ page }) => {
    await openWeek(page, "light", "/w/2026-03-18");
    const input = page.locator("#quick-add-input");
    await input.click();
    await page.keyboard.type("tt");
    await expect(input).toHaveValue("tt");
    expect(pathAndSearch(page)).toBe("/w/2026-03-18");
    await onBackground(page);
    await page.keyboard.press("t");
    await expect.poll(() => pathAndSearch(page)).toBe("/w/2026-03-04");
  });

  test("ArrowLeft in the calendar grid moves within the grid, not to the previous period", async ({ page }) => {
    await openWeek(page, "light");
    const cell = page.locator('[data-pane="current"] [data-cal-grid] [tabindex="0"], [data-cal-grid] [data-pane="current"] [tabindex="0"]').first();
    await cell.focus();
    const before = await page.evaluate(() => document.activeElement?.outerHTML);
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => page.evaluate(() => document.activeElement?.outerHTML)).not.toBe(before);
    expect(pathAndSearch(page)).toBe(`/w/${today}`);
  });
});

test.describe("set keys", () => {
  test("a digit picks the set with that key, 0 shows all, an unused digit changes nothing", async ({ page }) => {
    const sets = (await control("seed")).sets as { work: string; home: string };
    await openWeek(page, "light");
    // The keys know the sets once they have loaded, as the rail shows them.
    await expect(page.getByTestId("rail").getByRole("link", { name: /^Home/ })).toBeVisible();
    await onBackground(page);
    await page.keyboard.press("2");
    await expect.poll(() => pathAndSearch(page)).toBe(`/w/${today}?set=${sets.home}`);
    await page.keyboard.press("1");
    await expect.poll(() => pathAndSearch(page)).toBe(`/w/${today}?set=${sets.work}`);
    await page.keyboard.press("5");
    await page.keyboard.press("0");
    await expect.poll(() => pathAndSearch(page)).toBe(`/w/${today}`);
  });

  test("away from the calendar a set key goes to the last calendar location", async ({ page }) => {
    const sets = (await control("seed")).sets as { work: string };
    await openWeek(page, "light");
    // The keys know the sets once they have loaded: a key pressed before that does nothing.
    await expect(page.getByTestId("rail").getByRole("link", { name: /^Work/ })).toBeVisible();
    await page.getByRole("button", { name: "Next week" }).click();
    await expect.poll(() => pathAndSearch(page)).toBe("/w/2026-03-11");
    await page.getByRole("button", { name: "Settings" }).click();
    await expect.poll(() => pathAndSearch(page)).toBe("/settings/account");
    await onBackground(page);
    await page.keyboard.press("1");
    await expect.poll(() => pathAndSearch(page)).toBe(`/w/2026-03-11?set=${sets.work}`);
  });
});

test.describe("command keys", () => {
  test("Ctrl+K toggles the palette from a field and from inside another dialog; Command+K does nothing", async ({ page }) => {
    await openWeek(page, "light");
    await page.locator("#quick-add-input").click();
    await page.keyboard.press("Meta+k");
    await expect(palette(page)).toHaveCount(0);
    await page.keyboard.press("Control+k");
    await expect(palette(page)).toBeVisible();
    await expect(palette(page).getByRole("combobox")).toBeFocused();
    // From the palette's own field, inside its dialog, the same key closes it.
    await page.keyboard.press("Control+k");
    await expect(palette(page)).toHaveCount(0);

    // Inside the scope question of a recurring event (another dialog).
    await standUp(page).click();
    await expect(details(page)).toBeVisible();
    await page.locator("#main").focus();
    await page.keyboard.press("Delete");
    const scope = page.getByRole("dialog", { name: /recurring event/ });
    await expect(scope).toBeVisible();
    await page.keyboard.press("Control+k");
    await expect(palette(page)).toBeVisible();
  });

  test("Ctrl+, opens the account settings even from a field, and ? the shortcuts section", async ({ page }) => {
    await openWeek(page, "light");
    await page.locator("#quick-add-input").click();
    await page.keyboard.press("Control+,");
    await expect.poll(() => pathAndSearch(page)).toBe("/settings/account");
    await openWeek(page, "light");
    await onBackground(page);
    await page.keyboard.press("?");
    await expect.poll(() => pathAndSearch(page)).toBe("/settings/shortcuts");
  });

  test("Ctrl+Space focuses the rail's quick-add input, from a field too", async ({ page }) => {
    await openWeek(page, "light");
    await onBackground(page);
    await page.keyboard.press("Control+Space");
    await expect(page.locator("#quick-add-input")).toBeFocused();
    await page.locator("#main").focus();
    await page.keyboard.press("Control+Shift+Space");
    await expect(page.locator("#quick-add-input")).toBeFocused();
  });

  test("Ctrl+Space on a narrow window opens the rail drawer and focuses its input", async ({ page }) => {
    await openWeek(page, "light");
    await page.setViewportSize({ width: 900, height: 800 });
    await expect(page.locator("#quick-add-input")).toHaveCount(0);
    await onBackground(page);
    await page.keyboard.press("Control+Space");
    const drawer = page.getByRole("dialog", { name: "Calendars and sets" });
    await expect(drawer).toBeVisible();
    await expect(drawer.locator("#quick-add-input")).toBeFocused();
  });
});

test.describe("event keys", () => {
  async function storedCreated(principalId: string, title: string) {
    const week = await read("events.week", { principalId, from: "2026-02-20T06:00:00.000Z", to: "2026-03-20T06:00:00.000Z" });
    return (week as { title: string; start: string; end: string; allDay: boolean }[]).filter((e) => e.title === title);
  }

  test("N opens a half-hour draft at today's next half hour, created as drafted", async ({ page }) => {
    const principalId = await alexId();
    await openWeek(page, "light");
    await onBackground(page);
    await page.keyboard.press("n");
    const form = page.getByRole("form", { name: "New event" });
    await form.getByRole("textbox", { name: "Title" }).fill("Drafted by key");
    await form.getByRole("button", { name: "Create" }).click();
    await expect.poll(() => storedCreated(principalId, "Drafted by key")).toEqual([
      expect.objectContaining({ start: "2026-03-04T15:30:00.000Z", end: "2026-03-04T16:00:00.000Z", allDay: false }),
    ]);
  });

  test("N on a week without today drafts on its first day at nine, and closes the open event first", async ({ page }) => {
    const principalId = await alexId();
    await openWeek(page, "light");
    await page.getByRole("button", { name: "Previous week" }).click();
    await expect.poll(() => pathAndSearch(page)).toBe("/w/2026-02-25");
    await page.locator('[data-pane="current"] [data-event-id]').first().click();
    await expect.poll(() => new URL(page.url()).searchParams.has("e")).toBe(true);
    await onBackground(page);
    await page.keyboard.press("n");
    await expect.poll(() => new URL(page.url()).searchParams.has("e"), { message: "the open event closed" }).toBe(false);
    const form = page.getByRole("form", { name: "New event" });
    await form.getByRole("textbox", { name: "Title" }).fill("Past week draft");
    await form.getByRole("button", { name: "Create" }).click();
    // Alex's weeks start on Sunday: February 22, 9:00 in Chicago.
    await expect.poll(() => storedCreated(principalId, "Past week draft")).toEqual([
      expect.objectContaining({ start: "2026-02-22T15:00:00.000Z", end: "2026-02-22T15:30:00.000Z" }),
    ]);
  });

  test("E puts the open event into edit mode, and Escape closes the panel", async ({ page }) => {
    await openWeek(page, "light");
    await planning(page).click();
    await expect(details(page)).toBeVisible();
    await onBackground(page);
    await page.keyboard.press("e");
    const form = page.getByRole("form", { name: "Edit event" });
    await expect(form.getByRole("textbox", { name: "Title" })).toHaveValue("Quarterly planning");
    // Escape in the form's field belongs to the field; from the page it closes the panel.
    await onBackground(page);
    await page.keyboard.press("Escape");
    await expect(details(page)).toHaveCount(0);
    expect(new URL(page.url()).searchParams.has("e")).toBe(false);
  });

  test("Delete removes the open event and closes the panel; Ctrl+Z brings it back", async ({ page }) => {
    const principalId = await alexId();
    await openWeek(page, "light");
    const instanceId = (await planning(page).getAttribute("data-event-id"))!;
    await planning(page).click();
    await expect(details(page)).toBeVisible();
    await onBackground(page);
    await page.keyboard.press("Delete");
    await expect(details(page)).toHaveCount(0);
    await expect.poll(async () => (await storedCreated(principalId, "Quarterly planning")).length).toBe(0);
    expect(new URL(page.url()).searchParams.has("e")).toBe(false);
    await onBackground(page);
    await page.keyboard.press("Control+z");
    await expect.poll(async () => (await storedCreated(principalId, "Quarterly planning")).length).toBe(1);
    expect(instanceId).not.toBe("");
  });

  test("a cancelled scope question or a failed delete leaves the panel open", async ({ page }) => {
    const principalId = await alexId();
    await openWeek(page, "light");
    await standUp(page).click();
    await expect(details(page)).toBeVisible();
    const open = new URL(page.url()).searchParams.get("e");
    await onBackground(page);
    await page.keyboard.press("Backspace");
    const scope = page.getByRole("dialog", { name: /recurring event/ });
    await expect(scope).toBeVisible();
    // Escape inside the dialog dismisses the dialog, not the panel.
    await page.keyboard.press("Escape");
    await expect(scope).toHaveCount(0);
    await expect(details(page)).toBeVisible();
    expect(new URL(page.url()).searchParams.get("e")).toBe(open);

    await control("faults", { target: "write.delete", code: "INTERNAL_SERVER_ERROR" });
    await planning(page).click();
    await expect(details(page).getByRole("heading", { name: "Quarterly planning" })).toBeVisible();
    const planningId = new URL(page.url()).searchParams.get("e");
    await onBackground(page);
    await page.keyboard.press("Delete");
    await expect(page.getByText(/Couldn.t delete/).first()).toBeVisible();
    await expect(details(page)).toBeVisible();
    expect(new URL(page.url()).searchParams.get("e")).toBe(planningId);
    expect((await storedCreated(principalId, "Quarterly planning")).length).toBe(1);
  });

  test("E and Delete do nothing on an event that does not allow them", async ({ page }) => {
    const principalId = await alexId();
    await openWeek(page, "light", "/w/2026-03-16");
    // The holiday calendar is read-only.
    const holiday = page.locator('[data-pane="current"] [data-event-id]', { hasText: "Founders’ Day" }).first();
    await holiday.click();
    await expect(details(page).getByRole("button", { name: "Edit event" })).toBeDisabled();
    await onBackground(page);
    await page.keyboard.press("e");
    await page.keyboard.press("Delete");
    await expect(page.getByRole("form", { name: "Edit event" })).toHaveCount(0);
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await expect(details(page)).toBeVisible();
    const stored = await read("events.week", { principalId, from: "2026-03-15T05:00:00.000Z", to: "2026-03-22T05:00:00.000Z" });
    expect((stored as { title: string }[]).some((e) => e.title === "Founders’ Day (observed)")).toBe(true);
  });
});

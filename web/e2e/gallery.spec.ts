import { expect, test, type Page } from "./support/test";
import { galleryOrigin } from "../playwright.config";
import { seriousViolations } from "./support/axe";

async function openGallery(page: Page, query = "") {
  await page.goto(`${galleryOrigin}/gallery.html${query}`);
  await expect(page.getByTestId("buttons")).toBeVisible();
}

const readout = (page: Page, id: string) => page.getByTestId(id);

test.describe("gallery controls by keyboard alone", () => {
  test.beforeEach(async ({ page }) => openGallery(page, "?theme=light"));

  test("buttons press with Enter and Space", async ({ page }) => {
    await page.getByRole("button", { name: "New event" }).focus();
    await page.keyboard.press("Enter");
    await page.keyboard.press("Space");
    await expect(readout(page, "button-presses")).toHaveText("Pressed 2 times");
    // Tab moves on to the next button, which presses too.
    await page.keyboard.press("Tab");
    await expect(page.getByRole("button", { name: "Secondary" })).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(readout(page, "button-presses")).toHaveText("Pressed 3 times");
  });

  test("icon button shows its tooltip and shortcut on keyboard focus", async ({ page }) => {
    await page.getByRole("button", { name: "Link button" }).focus();
    await page.keyboard.press("Tab"); // Small
    await page.keyboard.press("Tab"); // Medium
    await page.keyboard.press("Tab"); // Large
    await page.keyboard.press("Tab"); // Save
    await page.keyboard.press("Tab"); // Search (Disabled is skipped)
    await expect(page.getByRole("button", { name: "Search" })).toBeFocused();
    const tip = page.getByRole("tooltip");
    await expect(tip).toContainText("Search events");
    await expect(tip.locator("kbd")).toHaveText("/");
  });

  test("checkbox and switch toggle with Space", async ({ page }) => {
    await page.getByRole("checkbox", { name: "Show declined events" }).focus();
    await page.keyboard.press("Space");
    await expect(readout(page, "checkbox-value")).toHaveText("checked");
    await page.getByRole("switch", { name: "Sync in the background" }).focus();
    await page.keyboard.press("Space");
    await expect(readout(page, "switch-value")).toHaveText("off");
  });

  test("segmented control moves with arrows and cannot be emptied", async ({ page }) => {
    const week = page.getByRole("radio", { name: /Week/ }).first();
    await week.focus();
    await page.keyboard.press("Space"); // pressing the selected segment keeps it
    await expect(readout(page, "segment-value")).toHaveText("week");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Space");
    await expect(readout(page, "segment-value")).toHaveText("month");
  });

  test("tabs follow the arrow keys", async ({ page }) => {
    await page.getByRole("tab", { name: "General" }).focus();
    await page.keyboard.press("ArrowRight");
    await expect(readout(page, "tab-value")).toHaveText("calendars");
    await expect(page.getByRole("tabpanel", { name: "Calendars" })).toContainText("Calendars panel.");
  });

  test("select opens, moves and chooses by keyboard", async ({ page }) => {
    const trigger = page.getByTestId("inputs").getByRole("button").first();
    await expect(trigger).toContainText("Work");
    await trigger.focus();
    await page.keyboard.press("Enter");
    const list = page.getByRole("listbox");
    await expect(list).toBeVisible();
    await expect(list.getByRole("option", { name: /Archive/ })).toHaveAttribute("aria-disabled", "true");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect(list).toBeHidden();
    await expect(readout(page, "select-value")).toHaveText("home");
    await expect(trigger).toContainText("Home");
    await expect(trigger).toBeFocused();
  });

  test("text field takes typing", async ({ page }) => {
    await page.getByRole("textbox", { name: "Search" }).focus();
    await page.keyboard.type("standup");
    await expect(readout(page, "text-value")).toHaveText("standup");
  });

  test("menu opens, walks its items and submenu, and runs an action", async ({ page }) => {
    const trigger = page.getByRole("button", { name: "Event actions" });
    await trigger.focus();
    await page.keyboard.press("Enter");
    const menu = page.getByRole("menu").first();
    await expect(menu).toBeVisible();
    await expect(menu.getByRole("menuitem", { name: /Delete/ })).toBeVisible();
    await page.keyboard.press("ArrowDown"); // Duplicate
    await page.keyboard.press("Enter");
    await expect(readout(page, "menu-value")).toHaveText("duplicate");
    await expect(trigger).toBeFocused();

    await page.keyboard.press("Enter");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown"); // Move to
    await page.keyboard.press("ArrowRight");
    await expect(page.getByRole("menuitem", { name: "Home" })).toBeVisible();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect(readout(page, "menu-value")).toHaveText("move-home");
  });

  test("popover dialog opens and Escape returns focus", async ({ page }) => {
    const trigger = page.getByRole("button", { name: "Details" });
    await trigger.focus();
    await page.keyboard.press("Enter");
    await expect(page.getByRole("dialog", { name: "Event details" })).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await expect(trigger).toBeFocused();
  });

  test("modal dialog traps focus, confirms and closes", async ({ page }) => {
    const trigger = page.getByRole("button", { name: "Open dialog" });
    await trigger.focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Delete this event?" });
    await expect(dialog).toBeVisible();
    await expect(dialog.getByRole("button", { name: "Close" })).toBeVisible();
    // Focus stays inside the dialog however often Tab is pressed.
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press("Tab");
      expect(await dialog.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    }
    await page.keyboard.press("Escape");
    await expect(dialog).toHaveCount(0);
    await expect(trigger).toBeFocused();

    await page.keyboard.press("Enter");
    await page.getByRole("dialog").getByRole("button", { name: "Delete" }).focus();
    await page.keyboard.press("Enter");
    await expect(readout(page, "dialog-value")).toHaveText("Confirmed 1");
    await expect(page.getByRole("dialog")).toHaveCount(0);
  });

  test("hue picker moves with arrows", async ({ page }) => {
    await page.getByRole("radio", { name: "blue" }).focus();
    await page.keyboard.press("ArrowRight");
    await expect(readout(page, "hue-value")).toHaveText("indigo");
  });

  test("event pills press by keyboard and read their status", async ({ page }) => {
    const events = page.getByTestId("events");
    await events.getByRole("button", { name: /Stand-up/ }).focus();
    await page.keyboard.press("Enter");
    await expect(readout(page, "pill-value")).toHaveText("Stand-up");
    await expect(events.getByRole("button", { name: "Busy, 12:00. Free/busy only" })).toBeVisible();
    await expect(events.getByRole("button", { name: "Offsite, 9:00 – 10:00. Declined" })).toBeVisible();
    await expect(events.getByRole("button", { name: "Dentist, 14:00 – 15:00. Proposed by Sam Rivera, awaiting approval" })).toBeVisible();
    await expect(events.getByRole("button", { name: "Budget sync, 16:00 – 17:00. Tentative. Read-only" })).toBeVisible();
    await expect(events.getByRole("button", { name: /Design review/ })).toHaveAttribute("aria-current", "true");
  });

  test("date field edits by segments and by its calendar", async ({ page }) => {
    const forms = page.getByTestId("forms");
    const month = forms.getByRole("spinbutton", { name: /month/i }).first();
    await month.focus();
    await page.keyboard.press("ArrowUp");
    await expect(readout(page, "date-value")).toHaveText("2026-10-28");
    await forms.getByRole("button", { name: /Choose a date/ }).focus();
    await page.keyboard.press("Enter");
    const calendar = page.getByRole("dialog");
    await expect(calendar.getByRole("button", { name: "Previous month" })).toBeVisible();
    await expect(calendar.getByRole("button", { name: "Next month" })).toBeVisible();
    // The week starts on Monday here.
    await expect(calendar.locator("th").first()).toHaveText(/^M/);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await expect(readout(page, "date-value")).toHaveText("2026-10-29");
  });

  test("time field steps by keyboard", async ({ page }) => {
    const hour = page.getByTestId("forms").getByRole("spinbutton", { name: /hour/i });
    await hour.focus();
    await page.keyboard.press("ArrowUp");
    await expect(readout(page, "time-value")).toHaveText("10:30");
  });

  test("time-zone field filters typed text with spaces as underscores", async ({ page }) => {
    const input = page.getByRole("combobox", { name: "Time zone" });
    await input.focus();
    const list = page.getByRole("listbox");
    await expect(list).toBeVisible(); // opens on focus
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("new york");
    await expect(list.getByRole("option")).toHaveCount(1);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect(readout(page, "zone-value")).toHaveText("America/New_York");
    await expect(input).toHaveValue("America/New York");
  });

  test("guests field adds, rejects, deduplicates and removes", async ({ page }) => {
    const input = page.getByRole("textbox", { name: "Guests" });
    await input.focus();
    await page.keyboard.type("bob@example.com;carol@example.com");
    await page.keyboard.press("Enter");
    await expect(readout(page, "guests-value")).toHaveText("ada@example.com, bob@example.com, carol@example.com");
    await expect(input).toHaveValue("");
    await page.keyboard.type("ADA@example.com,");
    await expect(readout(page, "guests-value")).toHaveText("ada@example.com, bob@example.com, carol@example.com");
    await page.keyboard.type("nobody");
    await page.keyboard.press("Enter");
    await expect(page.getByText('"nobody" is not an e-mail address.')).toBeVisible();
    await page.keyboard.type("x");
    await expect(page.getByText('"nobody" is not an e-mail address.')).toHaveCount(0);
    await page.getByRole("button", { name: "Remove bob@example.com" }).focus();
    await page.keyboard.press("Enter");
    await expect(readout(page, "guests-value")).toHaveText("ada@example.com, carol@example.com");
  });

  test("toasts: three at most, newest kept, action runs by keyboard", async ({ page }) => {
    const neutral = page.getByRole("button", { name: "Neutral toast" });
    await neutral.focus();
    for (let i = 0; i < 4; i++) await page.keyboard.press("Enter");
    const region = page.getByRole("region", { name: "Notifications" });
    const toasts = region.getByRole("alertdialog");
    await expect(toasts).toHaveCount(3);
    await expect(region).toContainText("Note 4");
    await expect(region).not.toContainText("Note 1");
    // Closing one brings back the hidden oldest but one.
    await region.getByRole("button", { name: "Dismiss" }).first().focus();
    await page.keyboard.press("Enter");
    await expect(toasts).toHaveCount(3);
    await expect(region).toContainText("Note 1");

    await page.getByRole("button", { name: "Toast with action" }).focus();
    await page.keyboard.press("Enter");
    await region.getByRole("button", { name: "Undo" }).focus();
    await page.keyboard.press("Enter");
    await expect(readout(page, "undo-value")).toHaveText("Undone 1");
    await expect(region.getByRole("button", { name: "Undo" })).toHaveCount(0);
  });
});

test.describe("themes and densities", () => {
  test("system theme follows the operating system without a reload", async ({ page }) => {
    await page.emulateMedia({ colorScheme: "dark" });
    await openGallery(page);
    const html = page.locator("html");
    await expect(html).toHaveAttribute("data-theme", "dark");
    const surface = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const dark = await surface();
    await page.emulateMedia({ colorScheme: "light" });
    await expect(html).toHaveAttribute("data-theme", "light");
    expect(await surface()).not.toBe(dark);
  });

  test("the toolbar switches theme and density", async ({ page }) => {
    await openGallery(page, "?theme=light");
    await page.getByRole("radio", { name: "Dark" }).focus();
    await page.keyboard.press("Space");
    await expect(page.locator("html")).toHaveAttribute("data-theme", "dark");
    await page.getByRole("radio", { name: "Touch" }).focus();
    await page.keyboard.press("Space");
    await expect(page.locator("html")).toHaveAttribute("data-density", "touch");
    const hour = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--hour-height").trim());
    expect(hour).toBe("80px");
  });

  test("densities set their metrics on local subtrees", async ({ page }) => {
    await openGallery(page, "?theme=light");
    const hours = await page.evaluate(() =>
      ["compact", "comfortable", "touch"].map((d) =>
        getComputedStyle(document.querySelector(`#root [data-density="${d}"]`)!).getPropertyValue("--hour-height").trim(),
      ),
    );
    expect(hours).toEqual(["48px", "64px", "80px"]);
  });

  test("reduced motion turns every duration to 0s", async ({ page }) => {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await openGallery(page, "?theme=light");
    const durations = await page.evaluate(() => {
      const s = getComputedStyle(document.documentElement);
      return ["--duration-micro", "--duration-panel", "--duration-view"].map((n) => s.getPropertyValue(n).trim());
    });
    expect(durations).toEqual(["0s", "0s", "0s"]);
  });

  test("the Inter variable font is bundled and used", async ({ page }) => {
    await openGallery(page, "?theme=light");
    await page.evaluate(() => document.fonts.ready);
    expect(await page.evaluate(() => document.fonts.check('16px "Inter Variable"'))).toBe(true);
    expect(await page.evaluate(() => getComputedStyle(document.body).fontFamily)).toContain("Inter Variable");
  });

  for (const theme of ["light", "dark"] as const) {
    test(`axe finds nothing serious or critical in the ${theme} theme`, async ({ page }, testInfo) => {
      await openGallery(page, `?theme=${theme}`);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: testInfo.outputPath(`gallery-${theme}.png`), fullPage: true });
      const violations = (await seriousViolations(page))
        .map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.slice(0, 5).map((n) => ({ target: n.target, summary: n.failureSummary })) }));
      expect(violations, JSON.stringify(violations, null, 2)).toEqual([]);
    });
  }
});

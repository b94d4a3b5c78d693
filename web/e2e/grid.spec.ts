import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";

// The grid views against the stand-in's seeded calendars of Alex (America/Chicago),
// with the seed's and the page's today pinned to Wednesday, March 4, 2026.
import { apiOrigin, firstLoad, service } from "./support/standIn";
const today = "2026-03-04";
const nowInstant = new Date("2026-03-04T15:00:00Z"); // 9:00 AM in Chicago

async function resetSeed(day = today) {
  const answer = await fetch(`${service}/__test/reset`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ today: day }),
    signal: AbortSignal.timeout(30_000),
  });
  expect(answer.ok).toBe(true);
}

async function openAs(page: Page, path: string, theme: "light" | "dark" = "light", email = "alex@pellory.test") {
  await page.clock.setFixedTime(nowInstant);
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=${encodeURIComponent(email)}&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("calendar-view")).toBeVisible(firstLoad);
}

const currentPane = (page: Page) => page.locator('[data-pane="current"]');

async function blockOf(page: Page, title: string) {
  const item = currentPane(page).locator("[data-event-id]", { hasText: title }).first();
  await expect(item).toBeVisible();
  return item;
}

async function columnOf(page: Page, date: string) {
  return currentPane(page).locator(`[data-column][data-date="${date}"]`);
}


test.beforeEach(async () => resetSeed());

test.describe("week view", () => {
  test("shows the seeded events of several calendars in their day columns and hours", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const pane = currentPane(page);
    await expect(pane).toHaveAttribute("data-range-start", "2026-03-01"); // Alex's weeks start on Sunday
    await expect(pane.locator('[data-column-header][data-date="2026-03-04"]')).toContainText("Wednesday, March 4");

    // Timed events of the Work and Personal calendars, each in its own day's column.
    const cases: { title: string; date: string; startHour: number; minutes: number }[] = [
      { title: "Gym", date: "2026-03-04", startHour: 7, minutes: 60 },
      { title: "Focus time", date: "2026-03-04", startHour: 13, minutes: 120 },
      { title: "Quarterly planning", date: "2026-03-05", startHour: 10, minutes: 120 },
      { title: "Dentist", date: "2026-03-07", startHour: 8.5, minutes: 45 },
    ];
    const hourHeight = 64;
    for (const c of cases) {
      const column = await columnOf(page, c.date);
      const block = column.locator("[data-event-id]", { hasText: c.title }).first();
      await expect(block).toBeVisible();
      const colBox = (await column.boundingBox())!;
      const box = (await block.boundingBox())!;
      expect(Math.abs(box.y - colBox.y - (c.startHour * hourHeight + 1))).toBeLessThan(2);
      expect(Math.abs(box.height - ((c.minutes / 60) * hourHeight - 2))).toBeLessThan(2);
    }
    // The team rota's week-long all-day event sits in the all-day row, from Monday on.
    const allDay = pane.getByTestId("all-day-row");
    const onCall = allDay.locator("[data-event-id]", { hasText: "On call" });
    await expect(onCall).toHaveAttribute("data-column", "1");
    // Personal, Work, Family (the school play on Friday evening) and Team rota together.
    const calendarsShown = await pane.locator("[data-calendar-id]").evaluateAll((els) => new Set(els.map((e) => e.getAttribute("data-calendar-id"))).size);
    expect(calendarsShown).toBeGreaterThanOrEqual(4);
    await expect((await columnOf(page, "2026-03-06")).locator("[data-event-id]", { hasText: "School play" })).toBeVisible();
  });

  test("overlapping events share the day side by side", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const planning = (await (await blockOf(page, "Quarterly planning")).boundingBox())!;
    const review = (await (await blockOf(page, "Design review")).boundingBox())!;
    expect(planning.x + planning.width).toBeLessThanOrEqual(review.x + 1);
  });

  test("opens an event by pointer and by keyboard, putting its id in the address", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const focus = await blockOf(page, "Focus time");
    const id = await focus.getAttribute("data-event-id");
    await focus.getByRole("button").click();
    await expect(page).toHaveURL(new RegExp(`[?&]e=${id}`));
    const gym = currentPane(page).locator('[data-date="2026-03-06"] [data-event-id]', { hasText: "Gym" });
    const gymId = await gym.getAttribute("data-event-id");
    await gym.getByRole("button").focus();
    await page.keyboard.press("Enter");
    await expect(page).toHaveURL(new RegExp(`[?&]e=${gymId}`));
  });

  test("the next week comes by horizontal scroll and stays aligned", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const grid = page.getByTestId("time-grid");
    await grid.evaluate((el) => el.scrollTo({ left: el.clientWidth * 2 }));
    await expect(page).toHaveURL(/\/w\/2026-03-11/);
    await expect(currentPane(page)).toHaveAttribute("data-range-start", "2026-03-08");
    const scroll = await grid.evaluate((el) => Math.round(el.scrollLeft / el.clientWidth));
    expect(scroll).toBe(1);
  });

  test("a proposed item reads as such", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const vendor = await blockOf(page, "Vendor call – Fabrikam");
    await expect(vendor.getByRole("button")).toHaveAccessibleName(/Proposed by Jordan Lee, awaiting approval/);
    await expect(vendor.getByRole("button")).toHaveAccessibleDescription(/Work calendar\. Alex Morgan\. Proposed by Jordan Lee, awaiting approval\./);
  });

  test("a delegate with free/busy access sees only busy blocks", async ({ page }) => {
    const seed = (await (await fetch(`${service}/__test/seed`)).json()) as { users: { alex: { id: string } } };
    await openAs(page, `/w/${today}?p=${seed.users.alex.id}`, "light", "jordan@pellory.test");
    const pane = currentPane(page);
    const gymCell = await columnOf(page, "2026-03-04");
    await expect(gymCell.locator("[data-event-id]").first()).toBeVisible();
    await expect(pane.getByText("Gym")).toHaveCount(0);
    const busy = pane.locator('[data-event-id] [data-visibility="busy"]').first();
    await expect(busy).toContainText("Busy");
    await expect(busy).toHaveAccessibleDescription(/Free\/busy only/);
  });
});

test.describe("daylight-saving weeks", () => {
  test("the spring-forward week keeps 24 aligned rows with a gap in Sunday's column", async ({ page }) => {
    await openAs(page, "/w/2026-03-08");
    const pane = currentPane(page);
    await expect(pane.getByTestId("clocks-badge")).toHaveText("Clocks +1h");
    const sunday = await columnOf(page, "2026-03-08");
    const gap = sunday.locator('[data-gap="skipped"]');
    await expect(gap).toHaveText("Clocks go forward");
    const colBox = (await sunday.boundingBox())!;
    const gapBox = (await gap.boundingBox())!;
    expect(Math.round(gapBox.y - colBox.y)).toBe(2 * 64);
    expect(Math.round(gapBox.height)).toBe(64);
    expect(Math.round(colBox.height)).toBe(24 * 64);
    // Family dinner at 6:30 PM Sunday lines up with the 6 PM label of the shared gutter.
    const dinner = (await sunday.locator("[data-event-id]", { hasText: "Family dinner" }).boundingBox())!;
    const label = (await pane.getByTestId("gutter").locator('[data-hour="18"]').boundingBox())!;
    expect(Math.abs(dinner.y - 1 - (label.y + label.height / 2) - 32)).toBeLessThan(2);
  });

  test("the fall-back week has 25 rows and absent gaps on the other days", async ({ page }) => {
    await resetSeed("2026-10-28");
    await openAs(page, "/w/2026-11-01");
    const pane = currentPane(page);
    await expect(pane.getByTestId("clocks-badge")).toHaveText("Clocks \u22121h");
    const repeated = pane.getByTestId("gutter").locator("[data-repeated]");
    await expect(repeated).toHaveCount(1);
    await expect(repeated).toContainText("1 AM");
    await expect(repeated).toContainText("CST");
    const monday = await columnOf(page, "2026-11-02");
    expect(Math.round((await monday.boundingBox())!.height)).toBe(25 * 64);
    await expect(monday.locator('[data-gap="absent"]')).toHaveCount(1);
    await expect((await columnOf(page, "2026-11-01")).locator("[data-gap]")).toHaveCount(0);
  });
});

test.describe("other views", () => {
  test("day and three-day views show their dates", async ({ page }) => {
    await openAs(page, `/d/${today}`);
    await expect(currentPane(page).locator("[data-column][data-date]")).toHaveCount(1);
    await blockOf(page, "Interview: backend engineer");
    await page.goto(`/3d/${today}`);
    await expect(currentPane(page).locator("[data-column][data-date]")).toHaveCount(3);
    await blockOf(page, "Lunch with Sam");
  });

  test("month view places chips on their days and counts hidden ones", async ({ page }) => {
    await openAs(page, "/m/2026-03");
    const grid = page.getByTestId("month-grid");
    await expect(grid).toHaveAttribute("aria-label", "March 2026");
    const cell = grid.locator('[role="group"][data-date="2026-03-05"]');
    await expect(cell).toHaveAttribute("aria-label", /Thursday, March 5, \d+ events/);
    const chip = grid.locator("[data-event-id]", { hasText: "Lunch with Sam" }).first();
    const cellBox = (await cell.boundingBox())!;
    const chipBox = chip.boundingBox();
    const more = cell.getByTestId("month-more");
    if (await more.count()) {
      await more.click();
      await expect(page.getByRole("dialog", { name: "Thursday, March 5" })).toBeVisible();
      await expect(page.getByRole("dialog").getByText("Lunch with Sam")).toBeVisible();
    } else {
      const box = (await chipBox)!;
      expect(box.x).toBeGreaterThanOrEqual(cellBox.x);
      expect(box.x).toBeLessThan(cellBox.x + cellBox.width);
    }
  });

  test("agenda lists the days with events and moves by keyboard", async ({ page }) => {
    await openAs(page, `/a?date=${today}`);
    const list = page.getByRole("list", { name: /^Agenda, / });
    await expect(list).toBeVisible();
    await expect(page.getByText("Wednesday, March 4, 2026")).toBeVisible();
    await expect(page.getByText("· Today")).toBeVisible();
    const first = page.locator("[data-agenda-row]").first();
    await first.focus();
    await page.keyboard.press("ArrowDown");
    await expect(page.locator("[data-agenda-row]").nth(1)).toBeFocused();
    await page.keyboard.press("End");
    await expect(page.locator("[data-agenda-row]:focus")).toHaveCount(1);
    await page.keyboard.press("Enter");
    await expect(page).toHaveURL(/[?&]e=/);
  });

  test("an invalid date is replaced by today's week, keeping the set", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const seed = (await (await fetch(`${service}/__test/seed`)).json()) as { sets: { work: string } };
    await page.goto(`/w/2026-02-30?set=${seed.sets.work}`);
    await expect(page).toHaveURL(new RegExp(`/w/${today}\\?set=${seed.sets.work}`));
  });
});

test.describe("accessibility and looks", () => {
  for (const theme of ["light", "dark"] as const) {
    test(`every view has no serious or critical axe violation, ${theme} theme`, async ({ page }, info) => {
      test.slow(); // five views, each loaded and checked in turn
      for (const [name, path] of [
        ["week", `/w/${today}`],
        ["day", `/d/${today}`],
        ["3day", `/3d/${today}`],
        ["month", "/m/2026-03"],
        ["agenda", `/a?date=${today}`],
      ] as const) {
        if (name === "week") await openAs(page, path, theme);
        else await page.goto(path);
        await expect(page.getByTestId("calendar-view")).toHaveAttribute("data-view", name);
        await expect.poll(() => page.evaluate(() => document.fonts.status === "loaded"
          && document.getAnimations().every((a) => a.playState !== "running")),
        { message: `the ${name} view settled (fonts loaded, no animation running)` }).toBe(true);
        await page.screenshot({ path: info.outputPath(`${name}-${theme}.png`) });
        expect(await seriousFindings(page), `${name} (${theme})`).toEqual([]);
      }
    });
  }
});

test.describe("the rail's month panel", () => {
  const panel = (page: Page) => page.getByTestId("mini-month");
  const dayIn = (page: Page, date: string) => panel(page).locator(`button[data-date="${date}"]`);
  const highlightedRows = (page: Page) =>
    panel(page).locator("tbody tr[data-highlighted]").evaluateAll((rows) => rows.map((r) => r.querySelector("button")?.getAttribute("data-date")));

  test("follows the shown week, marks days with events and moves the calendar to a chosen day", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await expect(panel(page).getByRole("heading")).toHaveText("March 2026");
    await expect(dayIn(page, today)).toHaveAttribute("data-today", "true");
    // Alex's weeks start on Sunday: the row of March 1–7 is the shown week.
    await expect.poll(() => highlightedRows(page)).toEqual(["2026-03-01"]);
    await expect(dayIn(page, "2026-03-05")).toHaveAttribute("data-marked", "true"); // Quarterly planning
    await expect(dayIn(page, today)).not.toHaveAttribute("data-marked", /.*/); // today's circle, no dot

    await dayIn(page, "2026-03-18").click();
    await expect(page).toHaveURL(/\/w\/2026-03-18/);
    await expect(currentPane(page)).toHaveAttribute("data-range-start", "2026-03-15");
    await expect.poll(() => highlightedRows(page)).toEqual(["2026-03-15"]);

    // Paging the panel leaves the calendar where it is; paging the calendar brings the panel back.
    await panel(page).getByRole("button", { name: "Next month" }).click();
    await expect(panel(page).getByRole("heading")).toHaveText("April 2026");
    await expect(page).toHaveURL(/\/w\/2026-03-18/);
    await page.getByRole("button", { name: "Next week" }).click();
    await expect(page).toHaveURL(/\/w\/2026-03-25/);
    await expect(panel(page).getByRole("heading")).toHaveText("March 2026");
  });

  test("moves by keys with one tab stop and selects with Enter; the month view keeps its view", async ({ page }) => {
    await openAs(page, "/m/2026-03");
    await expect.poll(() => highlightedRows(page)).toEqual([]); // no range selected in the month view
    await expect(panel(page).locator('button[data-date][tabindex="0"]')).toHaveCount(1);
    await dayIn(page, today).focus();
    await page.keyboard.press("ArrowDown");
    await expect(dayIn(page, "2026-03-11")).toBeFocused();
    await page.keyboard.press("PageDown");
    await expect(panel(page).getByRole("heading")).toHaveText("April 2026");
    await expect(dayIn(page, "2026-04-11")).toBeFocused();
    await page.keyboard.press("End");
    await expect(dayIn(page, "2026-04-11")).toBeFocused(); // Saturday ends a Sunday week
    await page.keyboard.press("Home");
    await expect(dayIn(page, "2026-04-05")).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(page).toHaveURL(/\/m\/2026-04/);
    await expect(page.getByTestId("calendar-view")).toHaveAttribute("data-view", "month");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press(" ");
    await expect(page).toHaveURL(/\/m\/2026-04/);
    await expect(panel(page).locator('button[data-date][tabindex="0"]')).toHaveAttribute("data-date", "2026-04-06");
  });

  for (const theme of ["light", "dark"] as const) {
    test(`has no serious or critical axe violation, ${theme} theme`, async ({ page }, info) => {
      await openAs(page, `/w/${today}`, theme);
      await expect(dayIn(page, "2026-03-05")).toHaveAttribute("data-marked", "true");
      await dayIn(page, today).focus();
      await page.keyboard.press("ArrowRight");
      await panel(page).screenshot({ path: info.outputPath(`mini-month-${theme}.png`) });
      expect(await seriousFindings(page), `mini month (${theme})`).toEqual([]);
    });
  }
});

test.describe("print", () => {
  const pageCount = (pdf: Buffer) => (pdf.toString("latin1").match(/\/Type\s*\/Page(?![a-z])/g) ?? []).length;

  // Records the surface's theme at each print event, after the surface has handled it.
  async function watchPrintTheme(page: Page) {
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { printThemes: string[] }).printThemes = seen;
      const theme = () => document.querySelector(".calendar-surface")?.getAttribute("data-theme") ?? "none";
      window.addEventListener("beforeprint", () => seen.push(`before:${theme()}`));
      window.addEventListener("afterprint", () => seen.push(`after:${theme()}`));
    });
  }

  test("the week prints its current pane alone on one light page, without the screen-only parts", async ({ page }, info) => {
    await openAs(page, `/w/${today}`, "dark");
    await blockOf(page, "Focus time");
    await expect(page.getByTestId("now-line")).toBeVisible();
    await watchPrintTheme(page);
    const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
    expect(pageCount(pdf)).toBe(1);
    expect(await page.evaluate(() => (window as unknown as { printThemes: string[] }).printThemes)).toEqual(["before:light", "after:none"]);

    await page.emulateMedia({ media: "print" });
    await expect(currentPane(page)).toBeVisible();
    await page.screenshot({ path: info.outputPath("week-print.png") });
    await expect(page.locator('[data-pane="previous"]')).toBeHidden();
    await expect(page.locator('[data-pane="next"]')).toBeHidden();
    await expect(page.getByTestId("now-line")).toBeHidden();
    await expect(page.getByTestId("now-label")).toBeHidden();
    await expect(page.getByTestId("rail")).toBeHidden();
    await expect(page.getByRole("navigation", { name: "Dates" })).toBeHidden();
    const looks = await currentPane(page).evaluate((pane) => {
      const body = pane.querySelector(".pane-body") as HTMLElement;
      const sticky = pane.querySelector(".sticky") as HTMLElement;
      const pill = pane.querySelector("[data-event-id] [data-status]") as HTMLElement;
      return {
        bodyHeight: body.getBoundingClientRect().height,
        stickyHeight: sticky.getBoundingClientRect().height,
        stickyPosition: getComputedStyle(sticky).position,
        pillShadow: getComputedStyle(pill).boxShadow,
        pillColours: getComputedStyle(pill).printColorAdjust,
        viewport: window.innerHeight,
      };
    });
    // The day's hours fill the page less the sticky rows and 120 px.
    expect(Math.abs(looks.bodyHeight - (looks.viewport - looks.stickyHeight - 120))).toBeLessThan(2);
    expect(looks.stickyPosition).toBe("static");
    expect(looks.pillShadow).toBe("none");
    expect(looks.pillColours).toBe("exact");
    // Blocks follow the printed hour height: Focus time (1 PM, two hours) keeps its place on the day.
    const column = await columnOf(page, today);
    const colBox = (await column.boundingBox())!;
    const focus = (await (await blockOf(page, "Focus time")).boundingBox())!;
    const hour = looks.bodyHeight / 24;
    expect(Math.abs(focus.y - colBox.y - (13 * hour + 1))).toBeLessThan(2);
    expect(Math.abs(focus.height - (2 * hour - 2))).toBeLessThan(2);
    // The resize handles, the item's two pseudo-elements under the pointer, are not printed.
    const focusItem = await blockOf(page, "Focus time");
    const handles = () =>
      focusItem.evaluate((el) => [getComputedStyle(el, "::before").content, getComputedStyle(el, "::after").content]);
    await focusItem.hover();
    expect(await handles()).toEqual(["none", "none"]);

    await page.emulateMedia({ media: "screen" });
    await expect(page.locator('[data-pane="next"]')).toBeAttached();
    await expect(page.getByTestId("now-line")).toBeVisible();
    await focusItem.hover();
    await expect.poll(handles).toEqual(['""', '""']);
  });

  test("the month prints on one page with unbroken weeks and no +more buttons", async ({ page }, info) => {
    await openAs(page, "/m/2026-03");
    await page.setViewportSize({ width: 1440, height: 560 }); // short weeks: some days overflow
    await expect(page.getByTestId("month-more").first()).toBeVisible();
    const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
    expect(pageCount(pdf)).toBe(1);
    await page.emulateMedia({ media: "print" });
    await page.screenshot({ path: info.outputPath("month-print.png") });
    for (const more of await page.getByTestId("month-more").all()) await expect(more).toBeHidden();
    const weeks = await page.locator(".month-week").evaluateAll((rows) => rows.map((r) => getComputedStyle(r).breakInside));
    expect(weeks.length).toBeGreaterThanOrEqual(4);
    expect(new Set(weeks)).toEqual(new Set(["avoid"]));
  });
});

test.describe("horizontal scrolling", () => {
  // Snapping is turned off so that where the notches leave the scroller does not depend on how fast the
  // machine delivers them (with snapping, slow notches each snap back to the middle pane).
  async function wheelOverGrid(page: Page, notches: number, deltaX: number) {
    await page.getByTestId("time-grid").evaluate((el) => {
      el.style.scrollSnapType = "none";
    });
    const box = (await page.getByTestId("time-grid").boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    // Sent without waiting for each other: one by one, a loaded machine can leave a pause between
    // two notches longer than the gap that ends a gesture, and the one gesture becomes two.
    await Promise.all(Array.from({ length: notches }, () => page.mouse.wheel(deltaX, 0)));
  }
  // "idle" once a gesture has settled and its quiet spell has passed.
  const settled = (page: Page) => expect(page.getByTestId("time-grid")).toHaveAttribute("data-gesture", "idle");

  test("one gesture of many notches pages one week, and a gesture back pages one week back", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await wheelOverGrid(page, 40, 120);
    await expect(page).toHaveURL(/\/w\/2026-03-11/);
    await settled(page);
    await expect(currentPane(page)).toHaveAttribute("data-range-start", "2026-03-08");
    await expect(page).toHaveURL(/\/w\/2026-03-11/);
    // The gesture has ended ("idle"): scrolling back is a new one.
    await wheelOverGrid(page, 40, -120);
    await expect(page).toHaveURL(/\/w\/2026-03-04/);
    await settled(page);
    await expect(currentPane(page)).toHaveAttribute("data-range-start", "2026-03-01");
  });

  test("the neighbour weeks skip rendering while the grid rests on its week, and render while scrolled to", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const grid = page.getByTestId("time-grid");
    const drawn = (pane: string) =>
      page.locator(`[data-pane="${pane}"] [data-testid="gutter"]`).evaluate((el) => el.checkVisibility({ contentVisibilityAuto: true }));
    await expect.poll(() => drawn("current"), { message: "the current week rendered" }).toBe(true);
    expect([await drawn("previous"), await drawn("next")]).toEqual([false, false]);
    // Left between two weeks (snapping off), the next week shows, also once the gesture is over.
    await grid.evaluate((el) => {
      el.style.scrollSnapType = "none";
      el.scrollLeft = el.clientWidth * 1.3;
    });
    await expect.poll(() => drawn("next"), { message: "the next week rendered while in view" }).toBe(true);
    await settled(page);
    expect(await drawn("next")).toBe(true);
    // Back on its week, the neighbours are skipped again.
    await grid.evaluate((el) => {
      el.scrollLeft = el.clientWidth;
    });
    await expect.poll(() => drawn("next"), { message: "the next week skipped again" }).toBe(false);
  });

  test("a scroll that ends short of half a pane pages nothing", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const grid = page.getByTestId("time-grid");
    // Without snapping the scroller stays where it was left: a third of a pane to the right. The
    // gesture's states are recorded as they come: on a loaded machine the whole gesture can be over
    // before a check of the attribute comes round.
    await grid.evaluate((el) => {
      const states: string[] = [];
      (window as unknown as { gestureStates: string[] }).gestureStates = states;
      new MutationObserver(() => states.push(el.getAttribute("data-gesture") ?? "")).observe(el, { attributeFilter: ["data-gesture"] });
      el.style.scrollSnapType = "none";
      el.scrollLeft = el.clientWidth * 1.3;
    });
    const states = () => page.evaluate(() => (window as unknown as { gestureStates: string[] }).gestureStates.join(" "));
    await expect.poll(states, { message: "the scroll began a gesture that has ended" }).toMatch(/active.* idle$/);
    await expect(page).toHaveURL(/\/w\/2026-03-04/);
    await expect(currentPane(page)).toHaveAttribute("data-range-start", "2026-03-01");
  });
});

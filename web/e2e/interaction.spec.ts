import { expect, test, type Locator, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";

// Dragging, stretching and nudging events in the grids against the stand-in's seed of Alex
// (America/Chicago, weeks from Sunday), with today pinned to Wednesday, March 4, 2026. Each
// change is read back from the stand-in, not only from the page.
import { apiOrigin, firstLoad, service } from "./support/standIn";
const today = "2026-03-04";
const nowInstant = new Date("2026-03-04T15:00:00Z");
const hourHeight = 64; // comfortable density

interface Stored {
  instanceId: string;
  title?: string;
  start: string;
  end: string;
  allDay: boolean;
}

let alexId = "";

test.beforeEach(async () => {
  const answer = await fetch(`${service}/__test/reset`, {
    method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ today }), signal: AbortSignal.timeout(30_000),
  });
  expect(answer.ok).toBe(true);
  const seed = (await (await fetch(`${service}/__test/seed`)).json()) as { users: { alex: { id: string } } };
  alexId = seed.users.alex.id;
});

/** Week slices the page has asked for and been answered since it last loaded. */
const weekCalls = new WeakMap<Page, { asked: number; answered: number }>();

function countWeekCalls(page: Page) {
  const calls = { asked: 0, answered: 0 };
  weekCalls.set(page, calls);
  const weeks = (url: string) => (new URL(url).pathname.match(/events\.week/g) ?? []).length;
  page.on("framenavigated", (frame) => {
    if (frame === page.mainFrame()) Object.assign(calls, { asked: 0, answered: 0 });
  });
  page.on("request", (r) => { calls.asked += weeks(r.url()); });
  for (const done of ["requestfinished", "requestfailed"] as const) page.on(done, (r) => { calls.answered += weeks(r.url()); });
}

async function openAs(page: Page, path: string, theme: "light" | "dark" = "light") {
  if (!weekCalls.has(page)) countWeekCalls(page);
  await page.clock.setFixedTime(nowInstant);
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=${encodeURIComponent("alex@pellory.test")}&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByTestId("calendar-view")).toBeVisible(firstLoad);
}

/** What the stand-in stores for an occurrence, asked over its API with the page's session. */
async function stored(page: Page, id: string): Promise<Stored | null> {
  return page.evaluate(async ({ apiOrigin, id, alexId }) => {
    for (const [from, to] of [["2026-02-22T06:00:00.000Z", "2026-03-08T06:00:00.000Z"], ["2026-03-08T05:00:00.000Z", "2026-03-22T05:00:00.000Z"]]) {
      const input = encodeURIComponent(JSON.stringify({ principalId: alexId, from, to }));
      const answer = await fetch(`${apiOrigin}/api/trpc/events.week?input=${input}`, { credentials: "include" });
      const body = (await answer.json()) as { result?: { data?: Stored[] } };
      const found = body.result?.data?.find((e) => e.instanceId === id);
      if (found) return found;
    }
    return null;
  }, { apiOrigin, id, alexId });
}

async function expectStored(page: Page, id: string, times: { start: string; end: string; allDay: boolean }) {
  await expect
    .poll(async () => {
      const e = await stored(page, id);
      return e ? { start: e.start.slice(0, times.allDay ? 10 : 19), end: e.end.slice(0, times.allDay ? 10 : 19), allDay: e.allDay } : null;
    }, { message: `the stand-in stores ${id} at ${times.start}` })
    .toEqual({ start: times.start.slice(0, times.allDay ? 10 : 19), end: times.end.slice(0, times.allDay ? 10 : 19), allDay: times.allDay });
}

const currentPane = (page: Page) => page.locator('[data-pane="current"]');
const grid = (page: Page) => page.getByTestId("time-grid");
const column = (page: Page, date: string) => currentPane(page).locator(`.pane-body > [data-column][data-date="${date}"]`);
const allDayRow = (page: Page) => currentPane(page).getByTestId("all-day-row");
const item = (page: Page, title: string) => currentPane(page).locator("[data-event-id]", { hasText: title }).first();
const announced = (page: Page) => page.locator('.calendar-surface > [role="status"][aria-live="polite"]');

/** Scrolls the grid so that an hour sits just under the sticky rows. */
async function scrollToHour(page: Page, hour: number) {
  // The weeks either side share the all-day row's height: one answered late would move the whole
  // body down a row after a test has measured where to press.
  await expect.poll(() => {
    const calls = weekCalls.get(page)!;
    return calls.answered >= 3 && calls.asked === calls.answered;
  }, { message: "the shown week and its neighbours loaded" }).toBe(true);
  // The grid makes its own first scroll once its content is laid out, a frame or more after it
  // appears (many on a loaded machine); scrolling before that would be undone.
  await expect.poll(() => grid(page).evaluate(async (el, top) => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    while (el.scrollHeight <= el.clientHeight) await frame();
    await frame();
    await frame();
    el.scrollTop = top;
    await frame();
    return el.scrollTop;
  }, hour * hourHeight), { message: `the grid scrolled to ${hour}:00` }).toBe(hour * hourHeight);
}

/** The point of a column at a wall time. */
async function pointAt(page: Page, date: string, hhmm: string): Promise<{ x: number; y: number }> {
  const [h, m] = hhmm.split(":").map(Number) as [number, number];
  const box = (await column(page, date).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + ((h * 60 + m) / 60) * hourHeight };
}

async function idOf(locator: Locator): Promise<string> {
  const id = await locator.getAttribute("data-event-id");
  expect(id).toBeTruthy();
  return id as string;
}

async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, steps = 12) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

test.describe("dragging in the week", () => {
  test("moves an event within its day, and the click after the release opens nothing", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const focus = item(page, "Focus time");
    const id = await idOf(focus);
    await drag(page, await pointAt(page, today, "13:30"), await pointAt(page, today, "15:35"));
    // 15:35 less the 30 minutes grabbed is 15:05, which snaps to 15:00.
    await expectStored(page, id, { start: "2026-03-04T21:00:00", end: "2026-03-04T23:00:00", allDay: false });
    await expect(page).not.toHaveURL(/[?&]e=/);
    await expect(announced(page)).toHaveText("Moved Focus time to 3:00 PM to 5:00 PM, Wednesday, March 4");
  });

  test("moves an event to another day at the same time", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const id = await idOf(item(page, "Focus time"));
    await drag(page, await pointAt(page, today, "13:30"), await pointAt(page, "2026-03-06", "13:30"));
    await expectStored(page, id, { start: "2026-03-06T19:00:00", end: "2026-03-06T21:00:00", allDay: false });
    await expect(column(page, "2026-03-06").locator(`[data-event-id="${id}"]`)).toBeVisible();
  });

  test("moves an event into the all-day row and back out into the body", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const id = await idOf(item(page, "Focus time"));
    const row = (await allDayRow(page).boundingBox())!;
    const target = await pointAt(page, "2026-03-05", "12:00");
    await drag(page, await pointAt(page, today, "13:30"), { x: target.x, y: row.y + row.height / 2 });
    await expectStored(page, id, { start: "2026-03-05", end: "2026-03-06", allDay: true });
    const chip = allDayRow(page).locator(`[data-event-id="${id}"]`);
    await expect(chip).toBeVisible();
    const chipBox = (await chip.boundingBox())!;
    // Out of the row at 14:20 on Friday: one hour from 14:15. The pointer jumps past the band's top
    // edge, where it would auto-scroll.
    const out = await pointAt(page, "2026-03-06", "14:20");
    await page.mouse.move(chipBox.x + 20, chipBox.y + chipBox.height / 2);
    await page.mouse.down();
    await page.mouse.move(out.x, chipBox.y + chipBox.height / 2, { steps: 6 });
    await page.mouse.move(out.x, out.y);
    await page.mouse.up();
    await expectStored(page, id, { start: "2026-03-06T20:15:00", end: "2026-03-06T21:15:00", allDay: false });
  });

  test("resizes both edges of a block", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const focus = item(page, "Focus time");
    const id = await idOf(focus);
    let box = (await focus.boundingBox())!;
    await drag(page, { x: box.x + box.width / 2, y: box.y + box.height - 2 }, await pointAt(page, today, "16:05"));
    await expectStored(page, id, { start: "2026-03-04T19:00:00", end: "2026-03-04T22:00:00", allDay: false });
    await expect(announced(page)).toHaveText("Focus time now 1:00 PM to 4:00 PM, Wednesday, March 4");
    box = (await item(page, "Focus time").boundingBox())!;
    await drag(page, { x: box.x + box.width / 2, y: box.y + 2 }, await pointAt(page, today, "12:28"));
    await expectStored(page, id, { start: "2026-03-04T18:30:00", end: "2026-03-04T22:00:00", allDay: false });
  });

  test("creates by dragging over empty time and by clicking an empty slot", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    await drag(page, await pointAt(page, "2026-03-02", "15:10"), await pointAt(page, "2026-03-02", "16:50"));
    await expect(announced(page)).toHaveText("New event, 3:00 PM to 4:45 PM, Monday, March 2");
    const slot = await pointAt(page, "2026-03-03", "10:40");
    await page.mouse.click(slot.x, slot.y);
    await expect(announced(page)).toHaveText("New event, 10:30 AM to 11:00 AM, Tuesday, March 3");
    const row = (await allDayRow(page).boundingBox())!;
    const monday = await pointAt(page, "2026-03-02", "12:00");
    const thursday = await pointAt(page, "2026-03-05", "12:00");
    await drag(page, { x: monday.x, y: row.y + row.height - 6 }, { x: thursday.x, y: row.y + row.height - 6 });
    await expect(announced(page)).toHaveText("New event, All day, Monday, March 2 to Thursday, March 5");
  });

  test("a draft from a drag and one from a click each become an event through the form's Create", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const panel = page.getByRole("complementary", { name: "New event" });
    const createAs = async (title: string) => {
      const form = panel.getByRole("form", { name: "New event" });
      await form.getByRole("textbox", { name: "Title" }).fill(title);
      await form.getByRole("button", { name: "Create" }).click();
      await expect(panel).toBeHidden();
    };
    const storedByTitle = (title: string) =>
      expect.poll(async () => {
        const week = await page.evaluate(async ({ apiOrigin, alexId }) => {
          const input = encodeURIComponent(JSON.stringify({ principalId: alexId, from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" }));
          return ((await (await fetch(`${apiOrigin}/api/trpc/events.week?input=${input}`, { credentials: "include" })).json()) as { result: { data: Stored[] } }).result.data;
        }, { apiOrigin, alexId });
        const found = week.find((e) => e.title === title);
        return found ? { start: found.start.slice(0, 19), end: found.end.slice(0, 19) } : null;
      }, { message: `the stand-in stores "${title}"` });

    // The click first: a click soon after a drag's release is swallowed.
    const slot = await pointAt(page, "2026-03-03", "10:40");
    await page.mouse.click(slot.x, slot.y);
    await expect(panel).toBeVisible();
    await createAs("Clicked draft");
    await storedByTitle("Clicked draft").toEqual({ start: "2026-03-03T16:30:00", end: "2026-03-03T17:00:00" });

    // Measured again: the grid is back to its full width once the panel has closed.
    await drag(page, await pointAt(page, "2026-03-02", "15:10"), await pointAt(page, "2026-03-02", "16:50"));
    await expect(panel).toBeVisible();
    await createAs("Dragged draft");
    await storedByTitle("Dragged draft").toEqual({ start: "2026-03-02T21:00:00", end: "2026-03-02T22:45:00" });
  });

  test("a press moved 3 px opens the event; Escape during a drag cancels it and hides the ghost", async ({ page }, info) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const id = await idOf(item(page, "Focus time"));
    const from = await pointAt(page, today, "13:30");
    await drag(page, from, { x: from.x + 3, y: from.y }, 3);
    await expect(page).toHaveURL(new RegExp(`[?&]e=${id}`));
    await page.goto(`/w/${today}`);
    await scrollToHour(page, 9);
    // Measured again on the new page: its layout need not put 13:30 where the old one did.
    const at = await pointAt(page, today, "13:30");

    // Dragged away and back to where it started: nothing is sent, and the release's click opens nothing.
    const requests: string[] = [];
    page.on("request", (r) => {
      if (r.url().includes("/api/trpc/") && r.method() === "POST") requests.push(r.url());
    });
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x, at.y + 120, { steps: 6 });
    await page.mouse.move(at.x, at.y, { steps: 6 });
    await page.mouse.up();
    await expect(grid(page)).not.toHaveAttribute("data-dragging", /.*/);
    await expect(page).not.toHaveURL(/[?&]e=/);
    expect(requests.filter((u) => /write\.(move|resize)/.test(u))).toEqual([]);

    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x, at.y + 100, { steps: 8 });
    const ghost = currentPane(page).locator('[data-drag-ghost="block"]');
    await expect(ghost).toBeVisible();
    await expect(ghost).toContainText("Focus time");
    await expect(ghost).toContainText("2:30 \u2013 4:30"); // grabbed at 13:30, 100 px (94 minutes) lower: 14:33, snapped
    await expect(ghost).toHaveCSS("height", `${2 * hourHeight - 2}px`);
    await expect(grid(page)).toHaveAttribute("data-dragging", "true");
    await page.screenshot({ path: info.outputPath("drag-ghost.png") });
    await page.keyboard.press("Escape");
    await expect(ghost).toBeHidden();
    await expect(grid(page)).not.toHaveAttribute("data-dragging", /.*/);
    await page.mouse.up();
    const e = await stored(page, id);
    expect(e?.start.slice(0, 19)).toBe("2026-03-04T19:00:00");
  });

  test("auto-scrolls near both edges of the band while dragging", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const from = await pointAt(page, today, "13:30");
    const box = (await grid(page).boundingBox())!;
    const row = (await allDayRow(page).boundingBox())!;
    const scrollTop = () => grid(page).evaluate((el) => el.scrollTop);
    const start = await scrollTop();
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, box.y + box.height - 5, { steps: 10 });
    await expect.poll(scrollTop, { message: "the grid scrolled down under a still pointer near the bottom" }).toBeGreaterThan(start + 100);
    const low = await scrollTop();
    await page.mouse.move(from.x, row.y + row.height + 4, { steps: 10 });
    await expect.poll(scrollTop, { message: "the grid scrolled up near the band's top" }).toBeLessThan(low - 100);
    await page.keyboard.press("Escape");
    await page.mouse.up();
  });
});

test.describe("touch", () => {
  /** Touch input through the browser's protocol, one session for the whole touch sequence. */
  async function toucher(page: Page) {
    const cdp = await page.context().newCDPSession(page);
    return (type: "touchStart" | "touchMove" | "touchEnd", point?: { x: number; y: number }) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: point ? [{ x: point.x, y: point.y, id: 1 }] : [] });
  }

  test("a long press lifts the event and the drag moves it; a tap opens it", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    await scrollToHour(page, 9);
    const id = await idOf(item(page, "Focus time"));
    const touch = await toucher(page);
    const from = await pointAt(page, today, "13:30");
    await touch("touchStart", from);
    await expect(grid(page)).toHaveAttribute("data-dragging", "true");
    const to = await pointAt(page, "2026-03-05", "16:30");
    for (let i = 1; i <= 8; i++) await touch("touchMove", { x: from.x + ((to.x - from.x) * i) / 8, y: from.y + ((to.y - from.y) * i) / 8 });
    await touch("touchEnd");
    await expectStored(page, id, { start: "2026-03-05T22:00:00", end: "2026-03-06T00:00:00", allDay: false });
    await expect(page).not.toHaveURL(/[?&]e=/);

    const moved = column(page, "2026-03-05").locator(`[data-event-id="${id}"]`);
    const box = (await moved.boundingBox())!;
    // The click that follows a drag's release is swallowed for a moment; a tap after it opens.
    await expect(async () => {
      await touch("touchStart", { x: box.x + 10, y: box.y + 10 });
      await touch("touchEnd");
      await expect(page).toHaveURL(new RegExp(`[?&]e=${id}`), { timeout: 1_000 });
    }).toPass({ timeout: 30_000 });
  });
});

test.describe("the month grid", () => {
  test("moves a chip to another day and creates by dragging across days", async ({ page }) => {
    await openAs(page, "/m/2026-03");
    const month = page.getByTestId("month-grid");
    const chip = month.locator("[data-event-id]", { hasText: "Focus time" }).first();
    const id = await idOf(chip);
    const chipBox = (await chip.boundingBox())!;
    const cell = (date: string) => month.locator(`[data-month-cell][data-date="${date}"]`);
    const target = (await cell("2026-03-10").boundingBox())!;
    await drag(page, { x: chipBox.x + 10, y: chipBox.y + chipBox.height / 2 }, { x: target.x + target.width / 2, y: target.y + target.height - 8 });
    await expectStored(page, id, { start: "2026-03-10T18:00:00", end: "2026-03-10T20:00:00", allDay: false });

    const a = (await cell("2026-03-17").boundingBox())!;
    const b = (await cell("2026-03-19").boundingBox())!;
    await drag(page, { x: a.x + a.width / 2, y: a.y + a.height - 6 }, { x: b.x + b.width / 2, y: b.y + b.height - 6 });
    await expect(announced(page)).toHaveText("New event, All day, Tuesday, March 17 to Thursday, March 19");
    // The draft opens in the event panel, which narrows the grid; discarding it gives the room back.
    const panel = page.getByRole("complementary", { name: "New event" });
    await expect(panel.getByRole("textbox", { name: "Title" })).toBeVisible();
    await panel.getByRole("button", { name: "Discard new event" }).click();
    await expect(panel).toBeHidden();
    const c = (await cell("2026-03-19").boundingBox())!;
    await page.mouse.click(c.x + c.width / 2, c.y + c.height - 6);
    await expect(announced(page)).toHaveText("New event, All day, Thursday, March 19");
  });

  test("keys move the day focus and Alt+ArrowDown moves a chip a week later, keeping it focused", async ({ page }) => {
    await openAs(page, "/m/2026-03");
    const month = page.getByTestId("month-grid");
    const cell = (date: string) => month.locator(`[data-month-cell][data-date="${date}"]`);
    await expect(month.locator(`[data-event-key$="@${today}"]`, { hasText: "Focus time" })).toBeVisible(); // the events have loaded
    await expect(cell(today)).toHaveAttribute("tabindex", "0");
    await cell(today).focus();
    await page.keyboard.press("ArrowRight");
    await expect(cell("2026-03-05")).toBeFocused();
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Enter");
    // Enter goes to the first chip drawn from today, Escape back to the day.
    await expect(month.locator(`[data-event-key$="@${today}"] > button:focus`)).toHaveCount(1);
    await page.keyboard.press("Escape");
    await expect(cell(today)).toBeFocused();
    const chip = month.locator(`[data-event-key$="@${today}"]`, { hasText: "Focus time" });
    const id = await idOf(chip);
    await chip.locator("> button").focus();
    await page.keyboard.press("Alt+ArrowDown");
    await expectStored(page, id, { start: "2026-03-11T18:00:00", end: "2026-03-11T20:00:00", allDay: false });
    await expect(month.locator(`[data-event-key="${id}@2026-03-11"] > button`)).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(cell("2026-03-11")).toBeFocused();
    await page.keyboard.press("PageDown");
    await expect(cell("2026-04-08")).toBeFocused();
    await expect(page).toHaveURL(/\/m\/2026-04/);
  });
});

test.describe("the keyboard in the week", () => {
  test("Alt with arrows moves and stretches a focused event; focus follows it", async ({ page }) => {
    await openAs(page, `/w/${today}`);
    const focus = item(page, "Focus time");
    const id = await idOf(focus);
    // Each change from a freshly loaded page: sending several changes of one event in a row, each on
    // the last one's version, is the event actions' part.
    const nudge = async (key: string, times: { start: string; end: string; allDay: boolean }) => {
      await item(page, "Focus time").getByRole("button").first().focus();
      await page.keyboard.press(key);
      await expectStored(page, id, times);
    };
    await nudge("Alt+ArrowDown", { start: "2026-03-04T19:15:00", end: "2026-03-04T21:15:00", allDay: false });
    await expect(column(page, today).locator(`[data-event-id="${id}"] > button`)).toBeFocused();
    await page.reload();
    await nudge("Alt+Shift+ArrowDown", { start: "2026-03-04T19:15:00", end: "2026-03-04T21:30:00", allDay: false });
    await page.reload();
    await nudge("Alt+ArrowRight", { start: "2026-03-05T19:15:00", end: "2026-03-05T21:30:00", allDay: false });
    await expect(column(page, "2026-03-05").locator(`[data-event-id="${id}"] > button`)).toBeFocused();
    await expect(announced(page)).toHaveText("Moved Focus time to 1:15 PM to 3:30 PM, Thursday, March 5");
  });

  test("the slot cursor moves by keys, pages past the week's end and creates with Enter", async ({ page }, info) => {
    await openAs(page, `/w/${today}`);
    const cursor = currentPane(page).locator("[data-slot-cursor]");
    await expect(currentPane(page).locator('[tabindex="0"]')).toHaveCount(1);
    await cursor.focus();
    await expect(cursor).toHaveAccessibleName("Wednesday, March 4, 9:00 AM to 9:30 AM");
    await page.keyboard.press("ArrowDown");
    await expect(cursor).toHaveAccessibleName("Wednesday, March 4, 9:30 AM to 10:00 AM");
    await page.screenshot({ path: info.outputPath("slot-cursor.png") });
    for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
    await expect(page).toHaveURL(/\/w\/2026-03-11/);
    await expect(currentPane(page).locator("[data-slot-cursor]")).toBeFocused();
    await expect(currentPane(page).locator("[data-slot-cursor]")).toHaveAccessibleName("Sunday, March 8, 9:30 AM to 10:00 AM");
    await page.keyboard.press("Enter");
    await expect(announced(page)).toHaveText("New event, 9:30 AM to 10:00 AM, Sunday, March 8");
  });
});

test.describe("accessibility in keyboard use", () => {

  for (const theme of ["light", "dark"] as const) {
    test(`both grids with the keyboard focus in them, ${theme} theme`, async ({ page }) => {
      await openAs(page, `/w/${today}`, theme);
      const cursor = currentPane(page).locator("[data-slot-cursor]");
      await cursor.focus();
      await page.keyboard.press("ArrowDown");
      await expect(cursor).toBeFocused();
      expect(await seriousFindings(page), `week, cursor (${theme})`).toEqual([]);
      await item(page, "Focus time").getByRole("button").first().focus();
      expect(await seriousFindings(page), `week, event (${theme})`).toEqual([]);
      await page.goto("/m/2026-03");
      const cell = page.locator(`[data-month-cell][data-date="${today}"]`);
      await cell.focus();
      await page.keyboard.press("ArrowDown");
      await expect(page.locator('[data-month-cell][data-date="2026-03-11"]')).toBeFocused();
      expect(await seriousFindings(page), `month (${theme})`).toEqual([]);
    });
  }
});

import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { apiOrigin, control, openWeek, service, today } from "./support/standIn";

// The command palette against the stand-in, in Chromium on Linux. The seed's today is Wednesday,
// March 4, 2026, 9:00 in Chicago; Alex's sets are Work (key 1) and Home (key 2).

const palette = (page: Page) => page.getByRole("dialog", { name: "Command palette" });
const field = (page: Page) => palette(page).getByRole("combobox");
const option = (page: Page, name: string | RegExp) => palette(page).getByRole("option", { name, exact: typeof name === "string" });
const pathAndSearch = (page: Page) => {
  const url = new URL(page.url());
  return `${url.pathname}${url.search}`;
};

async function openPalette(page: Page) {
  await page.locator("#main").focus();
  await page.keyboard.press("Control+k");
  await expect(field(page)).toBeFocused();
}

/** The palette's group headings and their options' texts, in the order shown. */
async function shownGroups(page: Page): Promise<[string, string[]][]> {
  return palette(page).locator("[cmdk-group]").evaluateAll((groups) =>
    groups
      .filter((g) => !(g as HTMLElement).hidden && g.querySelector("[cmdk-item]") !== null)
      .map((g) => [
        g.querySelector("[cmdk-group-heading]")?.textContent ?? "",
        [...g.querySelectorAll("[cmdk-item]")].map((i) => i.querySelector("span")?.textContent ?? ""),
      ] as [string, string[]]),
  );
}

async function storedPreferences(page: Page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("pellory.preferences") ?? "null")?.state);
}

/** The texts of the event searches the stand-in received after request number `since`. */
async function searchedTexts(since: number): Promise<string[]> {
  const { requests } = await control(`requests?since=${since}`);
  return (requests as { procedures: string[]; query: Record<string, string> }[]).flatMap((r) => {
    const inputs = JSON.parse(r.query.input ?? "{}") as Record<string, { query?: string }>;
    return r.procedures.flatMap((procedure, at) => (procedure === "search.events" ? [inputs[String(at)]?.query ?? "?"] : []));
  });
}

async function lastRequest(): Promise<number> {
  const { requests } = await control("requests");
  return (requests as { seq: number }[]).at(-1)?.seq ?? 0;
}

/**
 * An event the service's search finds: it searches around the service's own clock, which is the
 * real one, while the seed sits in March 2026. Two days ahead at 10:00 in Chicago.
 */
async function searchableEvent(title: string): Promise<{ date: string; instanceId: string }> {
  const seed = await control("seed");
  const { token } = await control("session", { email: "alex@pellory.test" });
  const date = new Date(Date.now() + 2 * 86_400_000).toISOString().slice(0, 10);
  const res = await fetch(`${service}/api/trpc/write.create`, {
    method: "POST",
    headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
    body: JSON.stringify({
      principalId: seed.users.alex.id, clientRequestId: crypto.randomUUID(), calendarId: seed.calendars.personal,
      draft: { title, start: { instant: `${date}T16:00:00.000Z`, timeZone: "America/Chicago" }, end: { instant: `${date}T17:00:00.000Z`, timeZone: "America/Chicago" } },
    }),
    signal: AbortSignal.timeout(30_000),
  });
  expect(res.status, "write.create at the stand-in").toBe(200);
  const found = await fetch(`${service}/api/trpc/search.events?input=${encodeURIComponent(JSON.stringify({ principalId: seed.users.alex.id, query: title }))}`, {
    headers: { authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000),
  });
  const [view] = (await found.json()).result.data as { instanceId: string }[];
  expect(view, "the new event is searchable").toBeDefined();
  return { date, instanceId: view!.instanceId };
}

test.beforeEach(async () => {
  await control("reset", { today });
});

test("opens at the top, focused, with every group in order and Ctrl key caps", async ({ page }) => {
  await openWeek(page, "light");
  await expect(page.getByTestId("rail").getByRole("link", { name: /^Home/ })).toBeVisible();
  await openPalette(page);
  await expect(palette(page).getByLabel("Commands and event search")).toBeVisible();
  await expect(field(page)).toHaveAttribute("placeholder", "Search events or type a command…");
  const box = (await palette(page).boundingBox())!;
  expect(Math.abs(box.y - 900 * 0.12)).toBeLessThan(2);
  expect(box.width).toBeLessThanOrEqual(36 * 16);
  const list = (await palette(page).locator("[cmdk-list]").boundingBox())!;
  expect(list.height).toBeLessThanOrEqual(Math.min(900 * 0.6, 28 * 16) + 1);

  const groups = await shownGroups(page);
  expect(groups.map(([heading]) => heading)).toEqual(
    expect.arrayContaining(["Go to", "View", "Calendar sets", "Create", "Settings", "Appearance", "Account"]),
  );
  const headings = groups.map(([heading]) => heading).filter((h) => h !== "People");
  expect(headings).toEqual(["Go to", "View", "Calendar sets", "Create", "Settings", "Appearance", "Account"]);
  const byHeading = Object.fromEntries(groups);
  expect(byHeading["Go to"]).toEqual(["Today", "Previous period", "Next period"]);
  expect(byHeading["View"]).toEqual(["Day view", "3 days view", "Week view", "Month view", "Agenda view"]);
  expect(byHeading["Calendar sets"]).toEqual(["All calendars", "Work", "Home"]);
  expect(byHeading["Create"]).toEqual(["New event", "Quick add"]);
  expect(byHeading["Settings"]).toEqual([
    "Account", "Connections", "People and access", "Calendars and colours", "Calendar sets", "Notifications", "Appearance", "Keyboard shortcuts", "About",
  ]);
  expect(byHeading["Appearance"]).toEqual(["Light theme", "Dark theme", "Match system theme", "Compact density", "Comfortable density", "Touch density"]);
  expect(byHeading["Account"]).toEqual(["Sign out"]);
  await expect(option(page, "Account").locator("kbd")).toHaveText(["Ctrl", ","]);
  await expect(option(page, "Quick add").locator("kbd")).toHaveText(["⌃", "Space"]);
  await expect(option(page, "Work").locator("kbd")).toHaveText(["1"]);
  await expect(palette(page).locator("kbd", { hasText: "Esc" })).toBeVisible();
});

test("the keyboard selection wraps around at both ends", async ({ page }) => {
  await openWeek(page, "light");
  await openPalette(page);
  await expect(option(page, "Today")).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("ArrowUp");
  await expect(option(page, "Sign out")).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("ArrowDown");
  await expect(option(page, "Today")).toHaveAttribute("aria-selected", "true");
});

test("Escape and a click outside close it, and the typed text is gone when it opens again", async ({ page }) => {
  await openWeek(page, "light");
  await openPalette(page);
  await field(page).fill("dark");
  await page.keyboard.press("Escape");
  await expect(palette(page)).toHaveCount(0);
  await openPalette(page);
  await expect(field(page)).toHaveValue("");
  await field(page).fill("we");
  await page.mouse.click(10, 890);
  await expect(palette(page)).toHaveCount(0);
  await openPalette(page);
  await expect(field(page)).toHaveValue("");
});

test("text that matches nothing says so, and still offers the search", async ({ page }) => {
  await openWeek(page, "light");
  await openPalette(page);
  await field(page).fill("qqqzzz");
  await expect(palette(page).getByText("No matching commands.")).toBeVisible();
  await expect(option(page, "Search all events for “qqqzzz”")).toBeVisible();
});

test("one character shows the search item but no event search; the second starts it", async ({ page }) => {
  await searchableEvent("Lantern walk");
  await openWeek(page, "light");
  await openPalette(page);
  const since = await lastRequest();
  await field(page).pressSequentially("l");
  await expect(option(page, "Search all events for “l”")).toBeVisible();
  await expect(palette(page).locator("[cmdk-group-heading]", { hasText: /^Events$/ })).toHaveCount(0);
  await field(page).pressSequentially("a");
  await expect(option(page, /^Lantern walk/)).toBeVisible();
  await expect(palette(page).locator("[cmdk-group-heading]", { hasText: /^Events$/ })).toHaveCount(1);
  expect(await searchedTexts(since)).toEqual(["la"]);
});

test("Search all events opens the search page with the trimmed text", async ({ page }) => {
  await openWeek(page, "light");
  await openPalette(page);
  await field(page).fill("  team lunch ");
  await option(page, "Search all events for “team lunch”").click();
  await expect(palette(page)).toHaveCount(0);
  await expect.poll(() => pathAndSearch(page)).toBe("/search?q=team+lunch");
});

test("an event found from the agenda opens the week view on its date with the event", async ({ page }) => {
  const { date, instanceId } = await searchableEvent("Lantern walk");
  await openWeek(page, "light", `/a?date=${today}`);
  await openPalette(page);
  await field(page).fill("lantern");
  const found = option(page, /^Lantern walk/);
  await expect(found).toBeVisible();
  await expect(found).toHaveAttribute("data-value", `event ${instanceId} Lantern walk`);
  await found.click();
  await expect.poll(() => pathAndSearch(page)).toBe(`/w/${date}?e=${instanceId}`);
  await expect(page.getByRole("complementary", { name: "Event details" }).getByRole("heading", { name: "Lantern walk" })).toBeVisible();
});

test.describe("commands", () => {
  const cases: [string, string, RegExp][] = [
    ["Today", "/w/2026-03-18", /^\/w\/2026-03-04$/],
    ["Previous period", `/w/${today}`, /^\/w\/2026-02-25$/],
    ["Next period", `/w/${today}`, /^\/w\/2026-03-11$/],
    ["Day view", `/w/${today}`, /^\/d\/2026-03-04$/],
    ["3 days view", `/w/${today}`, /^\/3d\/2026-03-04$/],
    ["Month view", `/w/${today}`, /^\/m\/2026-03$/],
    ["Agenda view", `/w/${today}`, /^\/a\?date=2026-03-04$/],
    ["Week view", `/d/${today}`, /^\/w\/2026-03-04$/],
    ["Home", `/w/${today}`, /^\/w\/2026-03-04\?set=HOME$/],
    ["All calendars", `/w/${today}?set=HOME`, /^\/w\/2026-03-04$/],
    ["Account", `/w/${today}`, /^\/settings\/account$/],
    ["People and access", `/w/${today}`, /^\/settings\/people$/],
    ["Keyboard shortcuts", `/w/${today}`, /^\/settings\/shortcuts$/],
    ["About", `/w/${today}`, /^\/settings\/about$/],
  ];
  for (const [name, from, to] of cases) {
    test(`${name} goes where it says`, async ({ page }) => {
      const home = (await control("seed")).sets.home as string;
      await openWeek(page, "light", from.replace("HOME", home));
      await expect(page.getByTestId("rail").getByRole("link", { name: /^Home/ })).toBeVisible();
      await openPalette(page);
      await option(page, name).click();
      await expect(palette(page)).toHaveCount(0);
      await expect.poll(() => pathAndSearch(page)).toMatch(new RegExp(to.source.replace("HOME", home)));
    });
  }

  test("typing narrows the list by each item's value", async ({ page }) => {
    await openWeek(page, "light");
    await openPalette(page);
    await field(page).fill("density");
    const groups = await shownGroups(page);
    expect(groups.find(([h]) => h === "Appearance")?.[1]).toEqual(expect.arrayContaining(["Compact density", "Comfortable density", "Touch density"]));
    expect(groups.find(([h]) => h === "Go to")).toBeUndefined();
  });

  test("New event opens a draft at today's next half hour; Quick add focuses the rail input", async ({ page }) => {
    await openWeek(page, "light");
    await openPalette(page);
    await option(page, "New event").click();
    await expect(page.getByRole("form", { name: "New event" })).toBeVisible();
    await expect(page.getByRole("form", { name: "New event" }).getByRole("group", { name: "Starts" }).first()).toContainText("9:30");
    await openPalette(page);
    await option(page, "Quick add").click();
    await expect(page.locator("#quick-add-input")).toBeFocused();
  });

  test("New event from a past week still takes today; from a future week its first day", async ({ page }) => {
    await openWeek(page, "light");
    for (const [week, day] of [["/w/2026-02-25", "3/4/2026"], ["/w/2026-03-18", "3/15/2026"]] as const) {
      await page.goto(week);
      await expect(page.getByTestId("calendar-view")).toBeVisible();
      await openPalette(page);
      await option(page, "New event").click();
      const starts = page.getByRole("form", { name: "New event" }).getByRole("group", { name: "Starts" }).first();
      await expect(starts).toContainText(day);
    }
  });

  const appearance: [string, Record<string, string>, string, string][] = [
    ["Dark theme", { theme: "dark" }, "theme", "dark"],
    ["Light theme", { theme: "light" }, "theme", "light"],
    ["Match system theme", { theme: "system" }, "theme", "light"],
    ["Compact density", { density: "compact" }, "density", "compact"],
    ["Comfortable density", { density: "comfortable" }, "density", "comfortable"],
    ["Touch density", { density: "touch" }, "density", "touch"],
  ];
  for (const [name, stored, attribute, shown] of appearance) {
    test(`${name} is stored and shown`, async ({ page }) => {
      await page.emulateMedia({ colorScheme: "light" });
      await openWeek(page, name === "Light theme" ? "dark" : "light");
      await openPalette(page);
      await option(page, name).click();
      await expect(palette(page)).toHaveCount(0);
      await expect.poll(() => storedPreferences(page)).toEqual(expect.objectContaining(stored));
      await expect(page.locator("html")).toHaveAttribute(`data-${attribute}`, shown);
    });
  }

  test("Sign out ends the session at the service and opens the sign-in page", async ({ page, context }) => {
    await openWeek(page, "light");
    const cookie = (await context.cookies(apiOrigin)).map((c) => `${c.name}=${c.value}`).join("; ");
    await openPalette(page);
    await option(page, "Sign out").click();
    await expect.poll(() => new URL(page.url()).pathname).toBe("/signin");
    const me = await fetch(`${service}/api/trpc/auth.me`, { headers: { cookie }, signal: AbortSignal.timeout(30_000) });
    expect(me.status).toBe(401);
  });
});

for (const theme of ["light", "dark"] as const) {
  test(`the palette has no serious accessibility finding (${theme})`, async ({ page }) => {
    await searchableEvent("Lantern walk");
    await openWeek(page, theme);
    await openPalette(page);
    await field(page).fill("lantern");
    await expect(option(page, /^Lantern walk/)).toBeVisible();
    expect(await seriousFindings(page, '[role="dialog"]')).toEqual([]);
    await page.screenshot({ path: test.info().outputPath(`palette-${theme}.png`) });
  });
}

import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { apiOrigin, control, service, today } from "./support/standIn";

// The search page in Chromium against the stand-in: what it asks for, the address and history
// while typing and choosing, and its status lines in both themes.

// Each test drives several pages and axe runs: three times the suite's deadline.
test.slow(() => true, "several pages and axe runs a test");

test.beforeEach(async () => {
  await control("reset", { today });
  await fetch(`${service}/__test/faults`, { method: "DELETE" });
});

async function openSearch(page: Page, path: string, theme: "light" | "dark" = "light") {
  await page.clock.setFixedTime(new Date("2026-03-04T15:00:00Z"));
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByRole("heading", { name: "Search" })).toBeVisible();
}

/** The search requests the page made, with their inputs, also when batched with other calls. */
function recordSearches(page: Page): unknown[] {
  const seen: unknown[] = [];
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (!url.pathname.includes("/api/trpc/")) return;
    const procedures = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf("/") + 1)).split(",");
    const batched = url.searchParams.get("batch") === "1";
    const input = JSON.parse(url.searchParams.get("input") ?? "null");
    procedures.forEach((procedure, i) => {
      if (procedure === "search.events") seen.push(batched ? input?.[String(i)] : input);
    });
  });
  return seen;
}


test("no request for /search alone; typing replaces the address, choosing a result adds one entry", async ({ page }) => {
  const searches = recordSearches(page);
  await openSearch(page, "/search");
  const field = page.getByRole("searchbox", { name: "Search events" });
  await expect(field).toBeFocused();
  await expect(field).toHaveAttribute("placeholder", "Search your events");
  await expect(page.getByText("Type to search titles and notes.")).toBeVisible();
  expect(searches).toEqual([]);

  const length = await page.evaluate(() => history.length);
  await field.pressSequentially("  dentist ", { delay: 20 });
  await expect(page.getByText("1 event matches “dentist”.")).toBeVisible();
  await expect(page).toHaveURL(/\/search\?q=dentist$/);
  expect(await page.evaluate(() => history.length)).toBe(length);
  const principalId = (await control("seed")).users.alex.id;
  expect(searches).toContainEqual({ principalId, query: "dentist", limit: 50 });
  expect(searches.every((s) => (s as { query: string }).query.trim() === (s as { query: string }).query)).toBe(true);

  const result = page.getByTestId("search-results").getByRole("button", { name: /Dentist/ });
  await result.click();
  await expect(page).toHaveURL(/[?&]e=/);
  expect(await page.evaluate(() => history.length)).toBe(length + 1);
  await expect(result).toHaveAttribute("aria-current", "true");
  await expect(page.getByRole("complementary", { name: "Event details" }).getByRole("heading", { name: "Dentist" })).toBeVisible();
});

test("a 201-character q is dropped by the route, so the page opens empty", async ({ page }) => {
  const searches = recordSearches(page);
  await openSearch(page, `/search?q=${"a".repeat(201)}`);
  await expect(page.getByRole("searchbox", { name: "Search events" })).toHaveValue("");
  await expect(page.getByText("Type to search titles and notes.")).toBeVisible();
  expect(searches).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`every status line, and the list, pass axe (${theme})`, async ({ page }) => {
    await openSearch(page, "/search", theme);
    expect(await seriousFindings(page)).toEqual([]);
    const field = page.getByRole("searchbox", { name: "Search events" });
    for (const [text, line, rows] of [
      ["no such words", "No events match “no such words”.", 0],
      ["on call", "2 events match “on call”.", 2],
      ["stand-up", "50 events match “stand-up”.", 50],
    ] as const) {
      await field.fill(text);
      await expect(page.getByText(line)).toBeVisible();
      await expect(page.getByTestId("search-results").getByRole("button")).toHaveCount(rows);
      expect(await seriousFindings(page)).toEqual([]);
    }
    await page.screenshot({ path: test.info().outputPath(`search-${theme}.png`) });
    await control("faults", { target: "search.events", code: "INTERNAL_SERVER_ERROR", message: "Search index is rebuilding." });
    await field.fill("dentist");
    await expect(page.getByText("Search failed. Search index is rebuilding.")).toBeVisible();
    await expect(page.getByTestId("search-results")).toHaveCount(0);
    expect(await seriousFindings(page)).toEqual([]);
  });
}

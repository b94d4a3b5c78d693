import { expect, test, type Page } from "./support/test";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { writeServiceWorker } from "../build/serviceWorker";
import { apiOrigin, control, today } from "./support/standIn";
import { recordTexts, seenTexts } from "./support/seen";

// The browser version's service worker in Chromium: after one visit the app opens offline, while
// the service's own paths are never answered from the cache.

// Each test loads the app twice or more and waits for its worker: three times the suite's deadline.
test.slow(() => true, "several loads of the app and its worker a test");

// These check the service worker itself, which the other specs keep out.
test.use({ serviceWorkers: "allow" });

const offlineNotice = ["Pellory works offline now", "Saved calendars open without a connection."];

test.beforeEach(async ({ page }) => {
  await control("reset", { today });
  await recordTexts(page, offlineNotice);
});

/** The offline notice came: recorded as it was added, since the toast is gone again after seconds. */
async function offlineNoticeShown(page: Page): Promise<void> {
  await expect.poll(() => seenTexts(page), { message: "the offline notice shown", timeout: 60_000 }).toEqual(offlineNotice);
}

test("opens offline on a second visit, but never answers the service's paths from the cache", async ({ page, context }) => {
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(`/w/${today}`)}`);
  await expect(page.getByTestId("calendar-view")).toBeVisible({ timeout: 30_000 });
  await offlineNoticeShown(page);
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.reload();
  await expect.poll(() => page.evaluate(() => navigator.serviceWorker.controller !== null), { message: "the worker controls the page" }).toBe(true);

  // What the worker holds: not itself, and hashed files without a revision.
  const sw = await (await page.request.get("/sw.js")).text();
  const entries = [...sw.matchAll(/\{url:"([^"]+)",revision:(null|"[0-9a-f]+")\}/g)].map((m) => [m[1]!, m[2]!]);
  expect(entries.length).toBeGreaterThan(5);
  expect(entries.map(([url]) => url)).not.toContain("sw.js");
  for (const [url, revision] of entries) expect(revision === "null", url).toBe(url.startsWith("assets/"));

  await context.setOffline(true);
  // A path that only starts like the service's ("/desktopish") is the app's own.
  for (const path of ["/settings", `/w/${today}`, "/desktopish"]) {
    const answer = await page.goto(path);
    expect(answer?.fromServiceWorker(), path).toBe(true);
    await expect(page.locator("#root > *").first(), path).toBeAttached({ timeout: 30_000 });
    await expect(page).toHaveTitle("Pellory");
  }
  for (const path of ["/api/trpc/auth.me", "/desktop", "/desktop/login", "/hooks/x", "/agent/x"]) {
    await expect(page.goto(path), path).rejects.toThrow(/ERR_INTERNET_DISCONNECTED/);
  }
});

const types: Record<string, string> = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png", ".ico": "image/x-icon",
};

/**
 * A loopback server of one build folder at a time, answering unknown paths with the root page as the
 * app's host does. It listens on the development origin, the other web origin the stand-in answers.
 */
async function serveBuilds(first: string): Promise<{ origin: string; use(folder: string): void; close(): Promise<void> }> {
  let folder = first;
  const server: Server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    let file = join(folder, path);
    let body: Buffer;
    try {
      body = readFileSync(file);
    } catch {
      file = join(folder, "index.html");
      body = readFileSync(file);
    }
    res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream", "cache-control": "no-cache" });
    res.end(body);
  });
  await new Promise<void>((resolve, reject) => { server.once("error", reject); server.listen(5173, "127.0.0.1", resolve); });
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("no port");
  return {
    origin: `http://127.0.0.1:${address.port}`,
    use: (next) => { folder = next; },
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

test("a rebuilt app shows the new-version toast, and Reload reloads once into it", async ({ page }) => {
  // The rebuild: the same app with a changed root page, through the build's own worker step.
  const rebuilt = mkdtempSync(join(tmpdir(), "pellory-rebuilt-"));
  cpSync("dist-browser", rebuilt, { recursive: true });
  const root = readFileSync(join(rebuilt, "index.html"), "utf8");
  writeFileSync(join(rebuilt, "index.html"), root.replace("</head>", '<meta name="pellory-build" content="rebuilt">\n</head>'));
  await writeServiceWorker(rebuilt);
  expect(readFileSync(join(rebuilt, "sw.js"), "utf8")).not.toBe(readFileSync("dist-browser/sw.js", "utf8"));
  const host = await serveBuilds("dist-browser");
  try {
    // Signed in at the service; the session cookie is the service's, so the other origin uses it too.
    await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent("/settings")}`);
    await page.goto(`${host.origin}/settings`);
    await offlineNoticeShown(page);
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    await page.reload();
    await expect.poll(() => page.evaluate(() => navigator.serviceWorker.controller !== null), { message: "the worker controls the page" }).toBe(true);

    host.use(rebuilt);
    // The next visit finds the new worker, which waits for the user instead of taking over.
    await page.reload();
    await expect(page.getByText("A new version of Pellory is ready")).toBeVisible({ timeout: 60_000 });
    await expect(page.locator('meta[name="pellory-build"]')).toHaveCount(0);

    // Every document this tab opens from now on counts itself.
    await page.addInitScript(() => { sessionStorage.setItem("documents", String(Number(sessionStorage.getItem("documents") ?? "0") + 1)); });
    await page.evaluate(() => sessionStorage.setItem("documents", "0"));
    await page.getByRole("button", { name: "Reload" }).click();
    await expect(page.locator('meta[name="pellory-build"]')).toHaveCount(1, { timeout: 30_000 });
    await expect.poll(() => page.evaluate(async () => (await navigator.serviceWorker.ready).active?.state), { message: "the new worker active" }).toBe("activated");
    await expect(page.getByText("A new version of Pellory is ready")).toHaveCount(0);
    expect(await page.evaluate(() => sessionStorage.getItem("documents"))).toBe("1");
    expect(await page.evaluate(() => (performance.getEntriesByType("navigation")[0] as PerformanceNavigationTiming).type)).toBe("reload");
  } finally {
    await host.close();
    rmSync(rebuilt, { recursive: true, force: true });
  }
});

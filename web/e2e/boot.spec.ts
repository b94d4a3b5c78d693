import { expect, test, type BrowserContext, type Page } from "./support/test";

// The stand-in at the build's API origin.
import { service } from "./support/standIn";

async function control(route: string, body?: unknown, method = body === undefined ? "GET" : "POST") {
  const answer = await fetch(`${service}/__test/${route}`, {
    method, headers: { "content-type": "application/json" }, ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  if (!answer.ok) throw new Error(`test control ${route}: ${answer.status} ${await answer.text()}`);
  return answer.json();
}

/** Gives the browser context the service's session cookie, as a finished sign-in would. */
async function signInContext(context: BrowserContext) {
  const answer = await context.request.post(`${service}/__test/session`, { data: { email: "alex@pellory.test" } });
  expect(answer.ok()).toBe(true);
}

const appHeader = (page: Page) => page.getByTestId("app-header");

test.beforeEach(async () => {
  await control("reset", {});
});
test.afterEach(async () => {
  await control("faults", undefined, "DELETE");
});

test("a browser without the shell boots as the browser host", async ({ page }) => {
  const scripts: string[] = [];
  page.on("request", (r) => { if (r.resourceType() === "script") scripts.push(new URL(r.url()).pathname); });
  await page.goto("/");
  await expect(page.getByRole("heading", { name: "Sign in to Pellory" })).toBeVisible();
  const marks = await page.evaluate(() => ({
    host: document.documentElement.getAttribute("data-host"),
    ios: document.documentElement.hasAttribute("data-ios"),
    layout: document.documentElement.hasAttribute("data-layout"),
    marker: "__FW_INTERNALS__" in window,
  }));
  expect(marks).toEqual({ host: "browser", ios: false, layout: false, marker: false });
  // The desktop adapter is never loaded outside the shell.
  expect(scripts.some((p) => p.includes("/main-"))).toBe(true);
  expect(scripts.filter((p) => /\/desktop-[^/]*\.js$/.test(p))).toEqual([]);
});

test("a signed-in browser boots into the calendar and its requests go with the cookie only", async ({ page, context }) => {
  await signInContext(context);
  await control("requests", undefined, "DELETE");
  await page.goto("/");
  await expect(appHeader(page)).toBeVisible();
  const { requests } = (await control("requests")) as { requests: { procedures: string[]; auth: string | null; bearerSha256: string | null }[] };
  const api = requests.filter((r) => r.procedures.length > 0);
  expect(api.some((r) => r.procedures.includes("auth.me"))).toBe(true);
  expect(api.map((r) => r.auth).filter((a) => a !== "cookie")).toEqual([]);
  expect(api.map((r) => r.bearerSha256).filter((d) => d !== null)).toEqual([]);
});

test.describe("when the service does not answer", () => {
  const cases: [string, Record<string, unknown>, string][] = [
    ["a dropped connection", { target: "auth.me", drop: true }, "The server didn't answer. Your calendars are safe; try again in a moment."],
    ["a server error", { target: "auth.me", code: "INTERNAL_SERVER_ERROR" }, "The server didn't answer (500). Your calendars are safe; try again in a moment."],
  ];
  for (const [name, fault, text] of cases) {
    test(`${name} shows the connection error screen and Try again loads the app`, async ({ page, context }) => {
      await signInContext(context);
      await control("faults", fault);
      await page.goto("/");
      const screen = page.locator("main#main");
      await expect(screen.getByRole("heading", { level: 1 })).toHaveText("Can't reach Pellory");
      await expect(screen.locator("p")).toHaveText(text);
      await expect(screen.locator("svg[aria-hidden='true']")).toHaveCount(1);

      await control("faults", undefined, "DELETE");
      // Nothing refetches on its own: the screen stays until the user asks.
      for (const until = Date.now() + 1_500; Date.now() < until; await page.waitForTimeout(100)) {
        expect(await screen.getByRole("heading", { name: "Can't reach Pellory" }).isVisible(), "the error screen stays").toBe(true);
      }
      await screen.getByRole("button", { name: "Try again" }).click();
      await expect(appHeader(page)).toBeVisible();
    });
  }
});

test("offline at start with no cached session shows the offline screen, and Try again asks again", async ({ page, context }) => {
  await signInContext(context);
  // The app's own files still come from the preview server (as an installed copy would have
  // them); the service is out of reach while the browser is offline. (Chromium does not come
  // back online once requests were intercepted, so the way back is covered by the tests above.)
  await page.route("http://127.0.0.1:4173/**", async (route) => route.fulfill({ response: await route.fetch() }));
  const attempts: string[] = [];
  page.on("requestfailed", (r) => { if (r.url().includes("auth.me")) attempts.push(r.failure()?.errorText ?? ""); });
  await context.setOffline(true);
  await page.goto("/", { waitUntil: "domcontentloaded" });
  const screen = page.locator("main#main");
  await expect(screen.getByRole("heading", { level: 1 })).toHaveText("You're offline");
  await expect(screen.locator("p")).toHaveText("Connect to the internet to load your calendars for the first time on this device.");
  await expect(screen.getByRole("button", { name: "Try again" })).toBeVisible();
  await expect(appHeader(page)).toHaveCount(0);

  const before = attempts.length;
  expect(before).toBeGreaterThan(0);
  await screen.getByRole("button", { name: "Try again" }).click();
  await expect.poll(() => attempts.length).toBeGreaterThan(before);
  await expect(screen.getByRole("heading", { level: 1 })).toHaveText("You're offline");
  expect(attempts.every((e) => e.includes("INTERNET_DISCONNECTED"))).toBe(true);
});

import { expect, test, type Page } from "./support/test";

// The stand-in at the build's API origin.
import { apiOrigin, service } from "./support/standIn";

interface Recorded { method: string; path: string; procedures: string[]; origin: string | null; auth: string | null; bearerSha256: string | null; status: number | null }

async function control(route: string, body?: unknown, method = body === undefined ? "GET" : "POST") {
  const answer = await fetch(`${service}/__test/${route}`, {
    method, headers: { "content-type": "application/json" }, ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  if (!answer.ok) throw new Error(`test control ${route}: ${answer.status} ${await answer.text()}`);
  return answer.json();
}
const recorded = async () => ((await control("requests")) as { requests: Recorded[] }).requests;
const appHeader = (page: Page) => page.getByTestId("app-header");

test.beforeEach(async () => {
  await control("reset", {});
});

test("the e-mailed link signs the browser in with the service's cookie and nothing stored in the page", async ({ page, context }) => {
  await control("requests", undefined, "DELETE");
  await page.goto("/signin");
  await page.getByLabel("E-mail").fill("sam@pellory.test");
  await page.getByRole("button", { name: "E-mail me a sign-in link" }).click();
  await expect(page.getByRole("status").filter({ hasText: "Check your e-mail" })).toBeVisible();

  // The sign-in client asked the service from the page's origin.
  const asked = (await recorded()).filter((r) => r.path === "/auth/sign-in/magic-link");
  expect(asked).toMatchObject([{ method: "POST", origin: "http://127.0.0.1:4173", status: 200 }]);

  const mail = (await control("mail?to=sam@pellory.test")) as { mail: { url: string }[] };
  expect(mail.mail).toHaveLength(1);
  await control("requests", undefined, "DELETE");
  await page.goto(mail.mail[0]!.url);
  await expect(appHeader(page)).toBeVisible();

  const cookie = (await context.cookies(apiOrigin)).find((c) => c.name === "pellory_session");
  expect(cookie).toMatchObject({ httpOnly: true, sameSite: "Lax" });
  const stored = await page.evaluate(() => ({
    cookie: document.cookie,
    values: [...Object.keys(localStorage).map((k) => localStorage.getItem(k) ?? ""), ...Object.keys(sessionStorage).map((k) => sessionStorage.getItem(k) ?? "")],
  }));
  expect(stored.cookie).not.toContain("pellory_session");
  expect(stored.values.filter((v) => v.includes(decodeURIComponent(cookie!.value)))).toEqual([]);

  // Signed in: every API request since the link went with the cookie, never with a bearer token.
  const api = (await recorded()).filter((r) => r.procedures.length > 0);
  expect(api.length).toBeGreaterThan(0);
  expect(api.filter((r) => r.auth !== "cookie" || r.bearerSha256 !== null)).toEqual([]);
  expect(api.find((r) => r.procedures.includes("auth.me"))?.status).toBe(200);
});

test("after the session ends at the service, the next request sends the page back to sign-in", async ({ page, context }) => {
  const { today } = (await control("seed")) as { today: string };
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex@pellory.test&redirect=${encodeURIComponent(`/w/${today}`)}`);
  await expect(appHeader(page)).toBeVisible();

  // The same call the sign-in client makes to sign out, from the page, with its cookie.
  const answer = await page.evaluate(async (base) => {
    const r = await fetch(`${base}/api/auth/sign-out`, { method: "POST", credentials: "include", headers: { "content-type": "application/json" }, body: "{}" });
    return r.status;
  }, apiOrigin);
  expect(answer).toBe(200);
  expect((await context.cookies(apiOrigin)).filter((c) => c.name === "pellory_session")).toEqual([]);
  await control("requests", undefined, "DELETE");

  const signInHeading = page.getByRole("heading", { name: "Sign in to Pellory" });
  const nextWeek = page.getByRole("button", { name: "Next week" });
  // The weeks around the first one are loaded already (the rail's month panel shows their days), so the
  // page goes on a week at a time until it shows one it has not loaded and asks the service.
  await expect(async () => {
    if (await nextWeek.isVisible()) await nextWeek.click({ timeout: 1_000 }).catch(() => {});
    await expect(signInHeading).toBeVisible({ timeout: 2_000 });
  }).toPass({ timeout: 30_000 });
  const url = new URL(page.url());
  expect(url.pathname).toBe("/signin");
  expect(url.searchParams.get("redirect")).toMatch(/^\/w\/\d{4}-\d{2}-\d{2}/);
  expect((await recorded()).filter((r) => r.procedures.includes("auth.me")).map((r) => r.status)).toContain(401);
});

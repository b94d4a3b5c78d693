import { expect, test, type Page } from "./support/test";
import { seriousViolations as axeViolations } from "./support/axe";

// The stand-in at the build's API origin.
import { apiOrigin, service } from "./support/standIn";

// The page's own alert: the toasts (the offline notice slides in whenever the worker is ready) sit outside the main region.
const pageAlert = (page: Page) => page.getByRole("main").getByRole("alert");

async function seriousViolations(page: Page) {
  return (await axeViolations(page)).map((v) => `${v.id} (${v.nodes.length})`);
}

async function seed(): Promise<{ today: string; sets: { id: string; name: string }[] }> {
  const answer = await fetch(`${service}/__test/seed`);
  return (await answer.json()) as { today: string; sets: { id: string; name: string }[] };
}

const heading = (page: Page) => page.getByRole("heading", { name: "Sign in to Pellory" });

test.beforeEach(async () => {
  await fetch(`${service}/__test/reset`, { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });
});

test("a signed-out visit to a week with a set lands on sign-in and comes back after signing in", async ({ page }) => {
  const { today } = await seed();
  const address = `/w/${today}?set=set-from-outside&p=true`;
  await page.goto(address);
  await expect(heading(page)).toBeVisible();
  const url = new URL(page.url());
  expect(url.pathname).toBe("/signin");
  expect(url.searchParams.get("redirect")).toBe(address);
  // The redirect step replaced the visit: going back leaves the app rather than bouncing.
  await page.getByRole("button", { name: "Continue with Google" }).click();
  await expect(page.getByRole("heading", { name: /Google \(local stand-in\)/ })).toBeVisible();
  await page.getByRole("button", { name: "Continue", exact: true }).click();
  await expect(page.getByTestId("app-header")).toBeVisible();
  const back = new URL(page.url());
  expect(`${back.pathname}${back.search}`).toBe(address);
});

test("a return path with a fragment comes back through the callback page, fragment included", async ({ page, baseURL }) => {
  const { today } = await seed();
  const address = `/d/${today}?set=x#top`;
  await page.goto(address);
  await expect(heading(page)).toBeVisible();
  expect(new URL(page.url()).searchParams.get("redirect")).toBe(address);
  await page.getByRole("button", { name: "Sign in with Microsoft" }).click();
  await expect(page.getByRole("heading", { name: /Microsoft \(local stand-in\)/ })).toBeVisible();
  // Read from the context's storage: the provider's page (another origin) has replaced the app's.
  const { origins } = await page.context().storageState();
  const app = origins.find((o) => o.origin === new URL(baseURL!).origin);
  const saved = app?.localStorage.find((entry) => entry.name === "pellory.pendingRedirect")?.value;
  expect(JSON.parse(saved ?? "null")).toMatchObject({ path: address });
  await page.getByRole("button", { name: "Continue", exact: true }).click();
  await expect(page.getByTestId("app-header")).toBeVisible();
  const back = new URL(page.url());
  expect(`${back.pathname}${back.search}${back.hash}`).toBe(address);
  expect(await page.evaluate(() => localStorage.getItem("pellory.pendingRedirect"))).toBeNull();
});

test("an e-mailed link signs in and returns to the remembered address", async ({ page }) => {
  const { today } = await seed();
  const address = `/m/${today.slice(0, 7)}`;
  await page.goto(address);
  await page.getByLabel("E-mail").fill("  alex@pellory.test ");
  await page.getByRole("button", { name: "E-mail me a sign-in link" }).click();
  const sent = page.getByRole("status").filter({ hasText: "Check your e-mail" });
  await expect(sent).toContainText("We sent a sign-in link to alex@pellory.test. It works once and expires in 10 minutes.");
  const mail = (await (await fetch(`${service}/__test/mail?to=alex@pellory.test`)).json()) as { mail: { url: string }[] };
  await page.goto(mail.mail.at(-1)!.url);
  await expect(page.getByTestId("app-header")).toBeVisible();
  expect(new URL(page.url()).pathname).toBe(address);
  // Signed out again, the same link is refused and the page says why.
  await page.context().clearCookies();
  await page.goto(mail.mail.at(-1)!.url);
  await expect(pageAlert(page)).toHaveText("That sign-in link is not valid any more. Ask for a new one.");
  expect(new URL(page.url()).searchParams.get("error")).toBe("invalid");
});

test("cancelling at the provider shows the cancelled text", async ({ page }) => {
  await page.goto("/signin");
  await page.getByRole("button", { name: "Continue with Apple" }).click();
  await page.getByRole("button", { name: "Cancel" }).click();
  await expect(pageAlert(page)).toHaveText("Sign-in was cancelled.");
});

test("the code step signs in a review account and the session follows", async ({ page }) => {
  await page.goto("/signin?redirect=%2Fsearch%3Fq%3Dtrue");
  await page.getByLabel("E-mail").fill("review@pellory.test");
  await page.getByRole("button", { name: "E-mail me a sign-in link" }).click();
  const form = page.getByRole("form", { name: "Enter your sign-in code" });
  await expect(form).toContainText("Enter the code you were given for review@pellory.test.");
  await expect(page.getByRole("textbox", { name: "Sign-in code" })).toBeFocused();
  await expect(form.getByRole("button", { name: "Sign in" })).toBeDisabled();
  await page.getByRole("textbox", { name: "Sign-in code" }).fill("1");
  await form.getByRole("button", { name: "Sign in" }).click();
  await expect(pageAlert(page)).toHaveText("That code is not right. Check it and try again.");
  await page.getByRole("textbox", { name: "Sign-in code" }).fill("424242");
  await form.getByRole("button", { name: "Sign in" }).click();
  await expect(page.getByTestId("app-header")).toBeVisible();
  const url = new URL(page.url());
  expect(`${url.pathname}${url.search}`).toBe("/search?q=true");
});

test("leaving the code step clears the code and the error", async ({ page }) => {
  await page.goto("/signin");
  await page.getByLabel("E-mail").fill("review@pellory.test");
  await page.getByRole("button", { name: "E-mail me a sign-in link" }).click();
  await page.getByRole("textbox", { name: "Sign-in code" }).fill("1");
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(pageAlert(page)).toBeVisible();
  await page.getByRole("button", { name: "Use a different e-mail" }).click();
  await expect(pageAlert(page)).toHaveCount(0);
  await expect(page.getByLabel("E-mail")).toHaveValue("review@pellory.test");
});

test("a passkey failure shows the service's message", async ({ page }) => {
  await page.goto("/signin");
  await page.getByRole("button", { name: "Sign in with a passkey" }).click();
  await expect(pageAlert(page)).toContainText("Passkeys are not set up");
});

test.describe("texts from the address", () => {
  const cases: [string, string, string][] = [
    ["an unlisted error code", "/signin?error=weird", "Sign-in failed. Try again."],
    ["an expired link", "/signin?error=expired", "That sign-in link has expired. Ask for a new one."],
    ["an invalid link", "/signin?error=invalid", "That sign-in link is not valid any more. Ask for a new one."],
    ["an unlinked account", "/signin?error=account_not_linked", "That e-mail already has an Pellory account. Sign in the way you did before, then link the provider in Settings."],
  ];
  for (const [name, address, text] of cases) {
    test(name, async ({ page }) => {
      await page.goto(address);
      await expect(pageAlert(page)).toHaveText(text);
    });
  }

  test("a deletion without a date", async ({ page }) => {
    await page.goto("/signin?deleted=1");
    await expect(page.getByRole("main").getByRole("status").first()).toHaveText(
      "Your account will be deleted in 7 days. You’ve been signed out everywhere, and we’ve e-mailed you the details. Changed your mind? Signing in again before then cancels the deletion.",
    );
  });

  test("a deletion with its date in the browser's locale", async ({ page }) => {
    await page.goto("/signin?deleted=1&until=2026-03-09T14%3A30%3A00Z");
    const expected = await page.evaluate(() =>
      new Intl.DateTimeFormat(navigator.language, { weekday: "long", month: "long", day: "numeric", hour: "numeric", minute: "2-digit" }).format(new Date("2026-03-09T14:30:00Z")),
    );
    await expect(page.getByRole("main").getByRole("status").first()).toContainText(`Your account will be deleted on ${expected}. You’ve been signed out everywhere`);
  });

  test("until without deleted shows no notice", async ({ page }) => {
    await page.goto("/signin?until=2026-03-09T14%3A30%3A00Z");
    await expect(heading(page)).toBeVisible();
    await expect(page.getByText("Your account will be deleted")).toHaveCount(0);
  });
});

test("the browser page offers every method, in a sane focus order, with no serious accessibility faults", async ({ page }) => {
  await page.goto("/signin");
  await expect(heading(page)).toBeVisible();
  await expect(page.getByRole("button", { name: "Sign in with your browser" })).toHaveCount(0);
  const order: string[] = [];
  await page.locator("body").focus();
  for (let i = 0; i < 8; i += 1) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => {
      const el = document.activeElement as HTMLElement | null;
      return (el?.getAttribute("aria-label") ?? el?.innerText ?? "").trim() || (el?.tagName ?? "");
    }));
  }
  expect(order.slice(0, 3)).toEqual(["Continue with Google", "Sign in with Microsoft", "Continue with Apple"]);
  expect(order[3]).toBe("INPUT");
  // The submit button is disabled while the e-mail is empty, so the passkey button comes next.
  expect(order[4]).toBe("Sign in with a passkey");
  expect(order.slice(5, 7)).toEqual(["Terms", "Privacy Policy"]);
  await page.screenshot({ path: "test-results/signin-light.png", fullPage: true });
  expect(await seriousViolations(page)).toEqual([]);
  await page.emulateMedia({ colorScheme: "dark" });
  await page.screenshot({ path: "test-results/signin-dark.png", fullPage: true });
  expect(await seriousViolations(page)).toEqual([]);
});

test("the callback page ignores a stale pending redirect and uses next", async ({ page }) => {
  await page.goto("/signin");
  await page.evaluate(() => localStorage.setItem("pellory.pendingRedirect", JSON.stringify({ path: "/d/2026-01-01", at: Date.now() - 61 * 60_000 })));
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex@pellory.test&redirect=${encodeURIComponent("/auth/callback?next=%2Fa%3Fdate%3D2026-03-02")}`);
  await expect(page.getByTestId("app-header")).toBeVisible();
  const url = new URL(page.url());
  expect(`${url.pathname}${url.search}`).toBe("/a?date=2026-03-02");
  expect(await page.evaluate(() => localStorage.getItem("pellory.pendingRedirect"))).toBeNull();
});

test("already signed in, the sign-in page goes straight to the return path", async ({ page }) => {
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex@pellory.test&redirect=${encodeURIComponent("/signin?redirect=%2Finbox")}`);
  await expect(page.getByTestId("app-header")).toBeVisible();
  expect(new URL(page.url()).pathname).toBe("/inbox");
});

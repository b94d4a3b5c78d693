import { expect, test, type Browser, type BrowserContext, type Page } from "./support/test";
import { apiOrigin, control, service } from "./support/standIn";
import { seriousFindings } from "./support/axe";

// The notifications, appearance, shortcuts and about sections in Chromium, with the push worker script
// registered on its own (a whole worker script) in place of the app's generated worker.
const web = "http://127.0.0.1:4173";
const shots = process.env.PELLORY_E2E_SHOTS ?? null;

async function signedIn(browser: Browser, path: string, theme: "light" | "dark" = "light", grant = false): Promise<{ page: Page; context: BrowserContext }> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  if (grant) await context.grantPermissions(["notifications"], { origin: web });
  const page = await context.newPage();
  await page.addInitScript((t) => {
    if (!localStorage.getItem("pellory.preferences")) {
      localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
    }
  }, theme);
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
  await expect(page.locator("#settings-heading")).toBeVisible();
  return { page, context };
}

async function storedPrefs(): Promise<any> {
  const { token } = await control("session", { email: "alex@pellory.test" });
  const answer = await fetch(`${service}/api/trpc/notifications.prefs`, { headers: { authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000) });
  return (await answer.json()).result.data;
}

// These check the service worker itself, which the other specs keep out.
test.use({ serviceWorkers: "allow" });

/** The script of the origin's settled worker: one active and activated, none installing or waiting. */
const settledWorker = (page: Page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration("/");
  if (!registration || registration.installing || registration.waiting || registration.active?.state !== "activated") return null;
  return new URL(registration.active.scriptURL).pathname;
});

async function registerPushWorker(page: Page): Promise<void> {
  // The page registers the app's own worker as it boots; the push script must replace it only after
  // that, or the app's registration replaces it instead, and a push sent while one worker hands over
  // to the other is lost with the worker going away.
  await expect.poll(() => settledWorker(page), { message: "the app's own worker" }).toBe("/sw.js");
  await page.evaluate(async () => {
    await navigator.serviceWorker.register("/sw-push.js");
  });
  await expect.poll(() => settledWorker(page), { message: "the push worker in its place" }).toBe("/sw-push.js");
}

const pushCard = (page: Page) => page.getByRole("region", { name: "Push on this device" });

/** Sets the site's notification permission in the browser itself, for this test's context. */
async function setPermission(context: BrowserContext, page: Page, setting: "prompt" | "denied" | "granted"): Promise<void> {
  const cdp = await context.newCDPSession(page);
  const { targetInfo } = await cdp.send("Target.getTargetInfo");
  await cdp.send("Browser.setPermission", { permission: { name: "notifications" }, setting, origin: web, browserContextId: targetInfo.browserContextId });
}

test.beforeEach(async () => {
  await control("reset", {});
});

test("channel choices, the digest and quiet hours are stored", async ({ browser }) => {
  const { page, context } = await signedIn(browser, "/settings/notifications");
  const before = await storedPrefs();
  const box = page.getByRole("checkbox", { name: "Proposals: Push" });
  await expect(box).toBeVisible();
  const was = before.categories.proposal.push as boolean;
  await box.click({ force: true });
  await expect.poll(async () => (await storedPrefs()).categories.proposal.push, { message: "the stored push choice" }).toBe(!was);
  expect((await storedPrefs()).categories.proposal.email).toBe(before.categories.proposal.email);
  await page.getByRole("button", { name: /E-mail digest/ }).click();
  await page.getByRole("option", { name: "Weekly" }).click();
  await expect.poll(async () => (await storedPrefs()).emailDigest, { message: "the stored digest" }).toBe("weekly");
  const quiet = page.getByRole("switch", { name: "Quiet hours (no push notifications)" });
  if (before.quietHours !== null) {
    await quiet.click({ force: true });
    await expect.poll(async () => (await storedPrefs()).quietHours, { message: "quiet hours off" }).toBeNull();
  }
  await quiet.click({ force: true });
  await expect.poll(async () => (await storedPrefs()).quietHours, { message: "quiet hours on" }).toEqual({ startMinute: 1320, endMinute: 420 });
  await expect(page.getByRole("group", { name: "From" })).toContainText(/10.*00.*PM|22.*00/);
  await expect(page.getByRole("group", { name: "Until" })).toContainText(/7.*00.*AM|07.*00/);
  await context.close();
});

test("denied permission shows the blocked text and no button", async ({ browser }) => {
  const { page, context } = await signedIn(browser, "/settings/about");
  await setPermission(context, page, "denied");
  await page.getByRole("link", { name: "Notifications" }).click();
  await expect(pushCard(page).getByText("Notifications are blocked for this site. Allow them in the browser settings, then try again.")).toBeVisible();
  await expect(pushCard(page).getByRole("button")).toHaveCount(0);
  await context.close();
});

test("turning push on fails with the key's 404, and otherwise at the browser's push service", async ({ browser }) => {
  const { page, context } = await signedIn(browser, "/settings/about", "light", true);
  await registerPushWorker(page);
  await page.getByRole("link", { name: "Notifications" }).click();
  await expect(pushCard(page).getByText("Notifications are allowed but this device is not subscribed yet.")).toBeVisible();
  await control("faults", { target: "/push/vapid-public-key", code: "NOT_FOUND", times: 1 });
  await pushCard(page).getByRole("button", { name: "Turn on push notifications" }).click();
  await expect(page.getByText("Couldn't turn on push")).toBeVisible();
  await expect(page.getByText("The server has no push key (404).")).toBeVisible();
  // Chromium here reaches no push service: with the real key the browser's own subscribe step fails.
  await pushCard(page).getByRole("button", { name: "Turn on push notifications" }).click();
  await expect(page.getByText("Couldn't turn on push")).toHaveCount(2);
  await expect(pushCard(page).getByText("Notifications are allowed but this device is not subscribed yet.")).toBeVisible();
  expect((await control("push")).subscriptions).toEqual([]);
  await context.close();
});

test("a push in the real worker shows its notification, and its click brings the page to the link", async ({ browser }) => {
  const { page, context } = await signedIn(browser, "/settings/about", "light", true);
  const cdp = await context.newCDPSession(page);
  const registrations: { registrationId: string; scopeURL: string }[] = [];
  cdp.on("ServiceWorker.workerRegistrationUpdated", (e: { registrations: { registrationId: string; scopeURL: string }[] }) => registrations.push(...e.registrations));
  await cdp.send("ServiceWorker.enable");
  await registerPushWorker(page);
  await expect.poll(() => registrations.find((r) => r.scopeURL.startsWith(web))?.registrationId ?? null, { message: "the worker's registration" }).not.toBeNull();
  const registrationId = registrations.find((r) => r.scopeURL.startsWith(web))!.registrationId;
  await expect.poll(() => context.serviceWorkers().some((w) => w.url().endsWith("/sw-push.js")), { message: "the push worker running" }).toBe(true);
  const worker = context.serviceWorkers().find((w) => w.url().endsWith("/sw-push.js"))!;
  // Reading the list while the browser is still putting a notification up can drop that one from it
  // (the list is reconciled with what is on screen), so each push is read only once its worker has
  // shown the notification: the worker counts the shows that have finished.
  await worker.evaluate(() => {
    const scope = self as unknown as { registration: ServiceWorkerRegistration; pelloryShown: number };
    const show = scope.registration.showNotification.bind(scope.registration);
    scope.pelloryShown = 0;
    scope.registration.showNotification = (title, options) => show(title, options).then(() => {
      scope.pelloryShown += 1;
    });
  });
  let pushes = 0;
  const deliver = async (data: string) => {
    pushes += 1;
    await cdp.send("ServiceWorker.deliverPushMessage", { origin: web, registrationId, data });
    const finished = () => worker.evaluate(() => (self as unknown as { pelloryShown: number }).pelloryShown);
    await expect.poll(finished, { message: `push ${pushes} shown by the worker` }).toBe(pushes);
  };
  const shown = () => page.evaluate(async () => (await (await navigator.serviceWorker.ready).getNotifications()).map((n) => ({ title: n.title, body: n.body, tag: n.tag, link: (n.data as { link: string }).link })));

  await deliver(JSON.stringify({ v: 1, id: "n1", category: "proposal", title: "Jordan proposes a change", body: "Move Standup", link: "/settings/connections", tag: "p1" }));
  await expect.poll(shown, { message: "the first notification" }).toEqual([{ title: "Jordan proposes a change", body: "Move Standup", tag: "p1", link: "/settings/connections" }]);
  await deliver(JSON.stringify({ title: "Jordan proposes again", link: "//evil.example/x", tag: "p1" }));
  await expect.poll(shown, { message: "the replaced notification" }).toEqual([{ title: "Jordan proposes again", body: "", tag: "p1", link: "/" }]);
  await deliver("plain words \u0000");
  await expect.poll(async () => (await shown()).map((n) => n.body), { message: "the plain-text notification" }).toContain("plain words \u0000");

  await deliver(JSON.stringify({ title: "Sync problem", link: "/settings/connections?x=1", tag: "s1" }));
  await expect.poll(async () => (await shown()).length, { message: "three notifications" }).toBe(3);
  // Chromium offers no way to click a notification from a test: the worker gets the click event it would send.
  await worker.evaluate(async () => {
    const scope = self as unknown as { registration: ServiceWorkerRegistration; dispatchEvent(e: Event): boolean };
    const list = await scope.registration.getNotifications({ tag: "s1" });
    const NE = (self as unknown as { NotificationEvent: new (type: string, init: { notification: Notification }) => Event }).NotificationEvent;
    try {
      scope.dispatchEvent(new NE("notificationclick", { notification: list[0]! }));
    } catch {
      // waitUntil refuses an event the test made; the handler's work is already under way.
    }
  });
  await page.waitForURL(`${web}/settings/connections?x=1`);
  await expect(page.getByRole("heading", { name: "Connections", level: 2 })).toBeVisible();
  await expect.poll(async () => (await shown()).map((n) => n.tag).sort(), { message: "the clicked notification closed" }).toEqual(["", "p1"]);
  await context.close();
});

test("appearance choices are stored on the device", async ({ browser }) => {
  const { page, context } = await signedIn(browser, "/settings/appearance");
  await page.getByRole("radio", { name: "Dark" }).click();
  await page.getByRole("radio", { name: "Compact" }).click();
  await page.getByRole("radio", { name: "Cascade" }).click();
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("pellory.preferences") ?? "null"));
  expect(stored.state).toMatchObject({ theme: "dark", density: "compact", overlap: "cascade" });
  await expect(page.locator("html")).toHaveAttribute("data-theme", "dark");
  await page.reload();
  await expect(page.getByRole("radio", { name: "Cascade" })).toBeChecked();
  await context.close();
});

test("shortcuts show Ctrl for the command key, and About shows the configured version", async ({ browser }) => {
  const { page, context } = await signedIn(browser, "/settings/shortcuts");
  const settings = page.getByRole("region", { name: "Navigation" }).locator("div").filter({ hasText: "Settings" }).last();
  await expect(settings.locator("kbd")).toHaveText(["Ctrl", ","]);
  const quickAdd = page.getByRole("region", { name: "Events" }).locator("div").filter({ hasText: "Quick add" }).last();
  await expect(quickAdd.locator("kbd")).toHaveText(["⌃", "Space"]);
  await expect(page.getByText("Change when the focused event ends")).toBeVisible();
  // The whose-calendars screens' keys come through the shortcuts slot, each in its group.
  const inbox = page.getByRole("region", { name: "General" }).locator("div").filter({ hasText: "Approvals and notifications" }).last();
  await expect(inbox.locator("kbd")).toHaveText(["Ctrl", "I"]);
  const byNumber = page.getByRole("region", { name: "Navigation" }).locator("div").filter({ hasText: "Me, then each calendar owner you help, in order" }).last();
  await expect(byNumber.locator("kbd")).toHaveText(["Alt", "1", "–", "9"]);
  await expect(page.getByRole("region", { name: "Views" }).getByText("Household view (and back)")).toBeVisible();
  await page.getByRole("link", { name: "About" }).click();
  await expect(page.getByText("Version 0.1.0")).toBeVisible();
  const privacy = page.getByRole("link", { name: "Privacy policy" });
  await expect(privacy).toHaveAttribute("rel", "noopener noreferrer");
  await expect(privacy).toHaveAttribute("target", "_blank");
  await expect(page.getByRole("link", { name: /support@/ })).toHaveAttribute("href", /^mailto:/);
  await context.close();
});

for (const theme of ["light", "dark"] as const) {
  test(`every section and push card state passes axe (${theme})`, async ({ browser }) => {
    test.slow(); // every section and push card state, each checked with axe
    const { page, context } = await signedIn(browser, "/settings/notifications", theme);
    for (const setting of ["prompt", "denied", "granted"] as const) {
      await setPermission(context, page, setting);
      await page.reload();
      const text = { prompt: "Get approvals and sync problems", denied: "Notifications are blocked", granted: "Notifications are allowed" }[setting];
      await expect(pushCard(page).getByText(text, { exact: false })).toBeVisible();
      await expect(page.getByRole("checkbox", { name: "Proposals: Push" })).toBeVisible();
      expect(await seriousFindings(page), `push card ${setting}`).toEqual([]);
      if (shots) await page.screenshot({ path: `${shots}/notifications-${setting}-${theme}.png`, fullPage: true });
    }
    for (const section of ["Appearance", "Keyboard shortcuts", "About"]) {
      await page.getByRole("link", { name: section }).click();
      await expect(page.getByRole("heading", { name: section, level: 2 })).toBeVisible();
      expect(await seriousFindings(page), section).toEqual([]);
      if (shots) await page.screenshot({ path: `${shots}/${section.replace(/ /g, "-").toLowerCase()}-${theme}.png`, fullPage: true });
    }
    await context.close();
  });
}

import { readFileSync } from "node:fs";
import { strFromU8, unzipSync } from "fflate";
import { expect, test, type Browser, type Page } from "./support/test";
import { apiOrigin, control, service } from "./support/standIn";
import { seriousFindings } from "./support/axe";

// The account section against the stand-in: profile, export and download, deletion and its undoing.
const DAY = 86_400_000;
const shots = process.env.PELLORY_E2E_SHOTS ?? null;

async function signedIn(browser: Browser, path = "/settings/account", theme: "light" | "dark" = "light"): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  await page.addInitScript((t) => {
    localStorage.setItem("pellory.preferences", JSON.stringify({ state: { theme: t, density: "comfortable" }, version: 1 }));
  }, theme);
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent(path)}`);
  await expect(page.getByRole("heading", { name: "Account", level: 2 })).toBeVisible();
  return page;
}

/** A stand-in call with the page's own session cookie. */
async function asPage(page: Page, path: string): Promise<Response> {
  const cookies = await page.context().cookies(apiOrigin);
  const cookie = cookies.map((c) => `${c.name}=${c.value}`).join("; ");
  return fetch(`${service}${path}`, { headers: { cookie }, signal: AbortSignal.timeout(30_000) });
}

async function storedMe(): Promise<any> {
  const { token } = await control("session", { email: "alex@pellory.test" });
  const answer = await fetch(`${service}/api/trpc/auth.me`, { headers: { authorization: `Bearer ${token}` }, signal: AbortSignal.timeout(30_000) });
  return (await answer.json()).result.data.user;
}

test.beforeEach(async () => {
  await control("reset", {});
});

test("the profile saves and reads back at the stand-in", async ({ browser }) => {
  const page = await signedIn(browser);
  const name = page.getByRole("textbox", { name: "Name" });
  await name.fill("  Alex M. Morgan  ");
  await page.getByRole("button", { name: "Add a second time zone to the calendar gutter" }).click();
  await expect(page.getByRole("combobox", { name: "Second time zone" })).toBeVisible();
  await page.getByRole("button", { name: /Week starts on/ }).click();
  await page.getByRole("option", { name: "Monday" }).click();
  await page.getByRole("button", { name: "Save" }).click();
  await expect(page.getByText("Account saved")).toBeVisible();
  const user = await storedMe();
  expect(user).toMatchObject({ name: "Alex M. Morgan", secondaryTimeZone: "UTC", weekStartsOn: 1 });
  await expect(name).toHaveValue("Alex M. Morgan");
  await page.context().close();
});

test("an export is polled to ready, downloads as a zip with iCalendar files and no secrets, and a fourth is refused", async ({ browser }) => {
  const page = await signedIn(browser);
  await page.getByRole("button", { name: "Export my data" }).click();
  await expect(page.getByText("Preparing your export. You’ll get a notification when it’s ready.")).toBeVisible();
  await expect(page.getByRole("button", { name: "Export my data" })).toBeDisabled();
  await expect(page.getByText(/^Your export is ready \(\d+(\.\d)? kB\)\. You can download it until .+; then it’s deleted\.$/)).toBeVisible();
  const messages: string[] = [];
  page.on("console", (m) => messages.push(m.text()));
  const downloading = page.waitForEvent("download");
  await page.getByRole("button", { name: "Download" }).click();
  const download = await downloading;
  const file = `/tmp/s2dl/${download.suggestedFilename()}`;
  await download.saveAs(file);
  expect(download.suggestedFilename()).toMatch(/^pellory-export-[0-9a-f-]+\.zip$/);
  const files = unzipSync(new Uint8Array(readFileSync(file)));
  const texts = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, strFromU8(b)]));
  expect(JSON.parse(texts["profile.json"]!).email).toBe("alex@pellory.test");
  const ics = Object.keys(texts).filter((n) => n.endsWith(".ics"));
  expect(ics.length).toBeGreaterThan(0);
  for (const n of ics) {
    const lines = texts[n]!.split("\r\n").filter(Boolean);
    expect(lines[0]).toBe("BEGIN:VCALENDAR");
    expect(lines.at(-1)).toBe("END:VCALENDAR");
    // Every event block closes, and every content line is NAME[;PARAMS]:VALUE or a folded continuation.
    expect(lines.filter((l) => l === "BEGIN:VEVENT").length).toBe(lines.filter((l) => l === "END:VEVENT").length);
    for (const l of lines) expect(l).toMatch(/^([A-Z-]+(;[A-Z-]+=[^:;]+)*:.*| .*)$/);
  }
  const all = Object.values(texts).join("\n");
  const cookies = await page.context().cookies(apiOrigin);
  for (const c of cookies) expect(all).not.toContain(c.value);
  expect(all).not.toMatch(/\b[0-9a-f]{64}\b/);
  expect(all).not.toMatch(/"(scopes|accessToken|refreshToken|tokenHash|hash|prevHash)"/);
  expect(messages.filter((m) => m.includes("token="))).toEqual([]);

  await page.getByRole("button", { name: "Export again" }).click();
  await expect(page.getByText("Preparing your export.", { exact: false })).toBeVisible();
  await control("clock", { advanceMs: 4000 });
  await expect(page.getByRole("button", { name: "Export again" })).toBeEnabled();
  await page.getByRole("button", { name: "Export again" }).click();
  await control("clock", { advanceMs: 4000 });
  await expect(page.getByRole("button", { name: "Export again" })).toBeEnabled();
  await page.getByRole("button", { name: "Export again" }).click();
  await expect(page.getByText("Couldn't start the export")).toBeVisible();
  await expect(page.getByText(/^You can export your data three times a day\. Try again in \d+ hours\.$/)).toBeVisible();
  await page.context().close();
});

async function confirmDeletion(page: Page): Promise<string> {
  await page.getByRole("button", { name: "Delete my account…" }).click();
  const dialog = page.getByRole("dialog", { name: "Delete your Pellory account?" });
  await expect(dialog.getByText("Syncing with your 3 connected accounts pauses.")).toBeVisible();
  const confirm = dialog.getByRole("button", { name: "Delete my account" });
  await expect(confirm).toBeDisabled();
  await dialog.getByRole("textbox", { name: "Type your e-mail address to confirm" }).fill("  ALEX@Pellory.Test ");
  await expect(confirm).toBeEnabled();
  await confirm.click();
  await page.waitForURL(/\/signin\?/);
  const until = new URL(page.url()).searchParams.get("until")!;
  expect(new URL(page.url()).searchParams.get("deleted")).toBe("1");
  return until;
}

test("a deletion signs out, is held until its date, and then nothing of the user is left", async ({ browser }) => {
  const page = await signedIn(browser);
  const before = await storedMe();
  const oldCookies = await page.context().cookies(apiOrigin);
  const scheduledFor = await confirmDeletion(page);
  await page.context().addCookies(oldCookies);
  expect((await asPage(page, "/api/trpc/auth.me")).status).toBe(401);
  expect((await asPage(page, "/account/deletion")).status).toBe(401);
  // Held: the user is still there while the date is ahead.
  const seed = await control("seed");
  expect(seed.users.alex.id).toBe(before.id);
  await control("clock", { advanceMs: Date.parse(scheduledFor) - Date.now() + DAY });
  const fresh = await storedMe();
  expect(fresh.id).not.toBe(before.id);
  const { token } = await control("session", { email: "alex@pellory.test" });
  const conns = await (await fetch(`${service}/api/trpc/connections.list`, { headers: { authorization: `Bearer ${token}` } })).json();
  expect(conns.result.data).toEqual([]);
  const push = await control(`push?userId=${before.id}`);
  expect(push.subscriptions).toEqual([]);
  await page.context().close();
});

test("a sign-in before the date brings everything back", async ({ browser }) => {
  const page = await signedIn(browser);
  const before = await storedMe();
  await confirmDeletion(page);
  await control("clock", { advanceMs: 3 * DAY });
  await page.goto(`${apiOrigin}/__test/sign-in?email=alex%40pellory.test&redirect=${encodeURIComponent("/settings/connections")}`);
  await expect(page.getByRole("heading", { name: "Connections", level: 2 })).toBeVisible();
  expect((await storedMe()).id).toBe(before.id);
  await page.goto("/settings/account?delete=1");
  const dialog = page.getByRole("dialog", { name: "Delete your Pellory account?" });
  await expect(dialog.getByText("Syncing with your 3 connected accounts pauses.")).toBeVisible();
  await page.context().close();
});

for (const theme of ["light", "dark"] as const) {
  test(`the account section and each deletion dialog state pass axe (${theme})`, async ({ browser }) => {
    test.slow(); // every deletion dialog state, each checked with axe
    const page = await signedIn(browser, "/settings/account", theme);
    expect(await seriousFindings(page)).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/account-${theme}.png`, fullPage: true });

    await control("faults", { target: "/account/deletion", delayMs: 2000, times: 1 });
    await page.getByRole("button", { name: "Delete my account…" }).click();
    const dialog = page.getByRole("dialog", { name: "Delete your Pellory account?" });
    await expect(dialog.getByRole("status").filter({ hasText: "Checking your account…" })).toBeVisible();
    expect(await seriousFindings(page)).toEqual([]);
    await expect(dialog.getByRole("textbox", { name: "Type your e-mail address to confirm" })).toBeVisible();
    expect(await seriousFindings(page)).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/deletion-confirm-${theme}.png` });
    await dialog.getByRole("button", { name: "Cancel" }).click();

    await control("settings", { deletionReauthAfterMs: 0 });
    await control("clock", { advanceMs: 10 });
    await page.getByRole("button", { name: "Delete my account…" }).click();
    await expect(dialog.getByText("For your security, sign in again before deleting your account. You’ll come back here.")).toBeVisible();
    await expect(dialog.getByRole("textbox")).toHaveCount(0);
    expect(await seriousFindings(page)).toEqual([]);
    if (shots) await page.screenshot({ path: `${shots}/deletion-reauth-${theme}.png` });
    await dialog.getByRole("button", { name: "Sign in again" }).click();
    await page.waitForURL(/\/signin\?redirect=/);
    expect(new URL(page.url()).searchParams.get("redirect")).toBe("/settings/account?delete=1");
    await control("settings", { deletionReauthAfterMs: DAY });
    await page.context().close();
  });
}

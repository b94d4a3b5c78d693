import { expect, test, type Page } from "./support/test";
import { seriousFindings } from "./support/axe";
import { call, lastMail, newPage, pollUntilShown, signedIn } from "./support/people";
import { control, today } from "./support/standIn";
import { recordTexts, seenTexts } from "./support/seen";

// The page's own alert: the toasts (the offline notice slides in whenever the worker is ready) sit outside the main region.
const pageAlert = (page: Page) => page.getByRole("main").getByRole("alert");

// An owner invites a brand-new account; the invitee answers from the e-mailed link, and both
// sides follow the delegation through suspension, resumption and its end.
const ALEX = "alex@pellory.test";
const INVITEE = "nia.new@example.com";
const shots = process.env.PELLORY_E2E_SHOTS ?? null;

test.beforeEach(async () => {
  await control("reset", {});
});

async function noFindings(page: Page, what: string, include?: string) {
  expect(await seriousFindings(page, include), what).toEqual([]);
  if (shots) await page.screenshot({ path: `${shots}/${what.replace(/[^a-z0-9]+/gi, "-")}.png` });
}

async function ownDelegation() {
  const list = (await call(ALEX, "delegations.list")).data;
  return list.asOwner.find((v: any) => v.delegation.invitedEmail === INVITEE);
}

test("a new account accepts an invitation from the e-mail and follows its suspension, resumption and revocation", async ({ browser }) => {
  test.slow(); // a new account's sign-up, an e-mail and four states of the invitation
  const seed = await control("seed");
  const alexId = seed.users.alex.id as string;

  // The owner invites from the rail.
  const owner = await signedIn(browser, ALEX, `/w/${today}`);
  await owner.getByRole("button", { name: "Invite someone to help" }).click();
  const dialog = owner.getByRole("dialog", { name: "Invite someone to help" });
  await expect(dialog.getByLabel("E-mail address")).toBeFocused();
  await noFindings(owner, "invite dialog", '[role="dialog"]');
  await dialog.getByRole("button", { name: "Send invitation" }).click();
  await expect(dialog.getByText("Enter a valid e-mail address.")).toBeVisible();
  await dialog.getByLabel("E-mail address").fill(`  ${INVITEE} `);
  await dialog.getByLabel("Name (optional)").fill("Nia");
  const sent = owner.waitForRequest((r) => r.url().includes("delegations.invite"));
  await dialog.getByRole("button", { name: "Send invitation" }).click();
  const input = Object.values((await sent).postDataJSON() as Record<string, unknown>)[0];
  expect(input).toEqual({ email: INVITEE, label: "Nia", preset: "scheduler", mode: "propose" });
  await expect(dialog.getByText(`Invitation sent to ${INVITEE}.`)).toBeVisible();
  await dialog.getByRole("button", { name: "Done" }).click();
  await expect(dialog).toBeHidden();

  const mail = await lastMail(INVITEE);
  const token = new URLSearchParams(new URL(mail.url).hash.slice(1)).get("token")!;
  expect(mail.url).toMatch(/\/invite#token=/);
  expect(mail.desktopUrl).toBe(`pellory://invite#token=${token}`);

  // The invitee, signed out, opens the link; sign-in carries only "/invite", the token waits in the tab.
  const invitee = await newPage(browser);
  await invitee.goto(mail.url);
  await expect(invitee.getByRole("heading", { name: "You're invited to Pellory" })).toBeVisible();
  await noFindings(invitee, "invitation signed out");
  const signInLink = invitee.getByRole("link", { name: "Sign in or create an account to accept" });
  expect(await signInLink.getAttribute("href")).toBe("/signin?redirect=%2Finvite");
  await signInLink.click();
  const stored = await invitee.evaluate(() => ({ local: JSON.stringify({ ...localStorage }), session: JSON.stringify({ ...sessionStorage }) }));
  expect(stored.local).not.toContain(token);
  expect(stored.session).toContain(token);
  await invitee.getByLabel("E-mail").fill(INVITEE);
  await invitee.getByRole("button", { name: "E-mail me a sign-in link" }).click();
  await expect(invitee.getByRole("status").filter({ hasText: "Check your e-mail" })).toBeVisible();
  await invitee.goto((await lastMail(INVITEE)).url);

  // A new account has no name: the page asks for one before accepting.
  await expect(invitee.getByText(`Signed in as ${INVITEE}`)).toBeVisible();
  const name = invitee.getByLabel("Your name");
  await expect(name).toHaveValue("Nia New");
  await noFindings(invitee, "invitation name step");
  await name.fill("  ");
  await expect(invitee.getByRole("button", { name: "Accept invitation" })).toBeDisabled();
  await name.fill("Nia Okafor");
  // The toast is gone after seconds, which the week's loading can take on a loaded machine.
  await recordTexts(invitee, ["Invitation accepted"]);
  await invitee.getByRole("button", { name: "Accept invitation" }).click();
  await expect(invitee).toHaveURL(new RegExp(`/w/\\d{4}-\\d{2}-\\d{2}\\?p=${alexId}$`));
  await expect.poll(() => seenTexts(invitee), { message: "the acceptance toast shown" }).toContain("Invitation accepted");
  expect(await invitee.evaluate(() => JSON.stringify({ ...sessionStorage }))).not.toContain(token);
  const accepted = await ownDelegation();
  expect(accepted.delegation).toMatchObject({ status: "active" });
  expect(accepted.delegate).toMatchObject({ email: INVITEE, displayName: "Nia Okafor" });

  // Suspended by the owner: the next poll moves the delegate to their own calendars with the notice.
  expect((await call(ALEX, "delegations.suspend", { delegationId: accepted.delegation.id })).status).toBe(200);
  await pollUntilShown(invitee, invitee.getByText("Alex Morgan suspended your access"));
  await expect(invitee).not.toHaveURL(/[?&]p=/);

  // Resumed: the owner is back in the switcher; Alt+2 opens their calendars again.
  expect((await call(ALEX, "delegations.resume", { delegationId: accepted.delegation.id })).status).toBe(200);
  await pollUntilShown(invitee, invitee.getByRole("radio", { name: "Alex Morgan" }));
  await invitee.keyboard.press("Alt+2");
  await expect(invitee).toHaveURL(new RegExp(`[?&]p=${alexId}`));

  // Revoked while viewing: the notice that the calendars are no longer shared, and no grants are left.
  expect((await call(ALEX, "delegations.revoke", { delegationId: accepted.delegation.id })).status).toBe(200);
  await pollUntilShown(invitee, invitee.getByText("Those calendars aren't shared with you anymore"));
  await expect(invitee).not.toHaveURL(/[?&]p=/);
  expect((await ownDelegation()).grants).toEqual([]);
  await owner.context().close();
  await invitee.context().close();
});

test("a signed-out invitee declines without signing in; a page without a token offers no accept", async ({ browser }) => {
  await call(ALEX, "delegations.invite", { email: INVITEE, preset: "viewer" });
  const page = await newPage(browser);
  await page.goto((await lastMail(INVITEE)).url);
  await page.getByRole("button", { name: "Decline invitation" }).click();
  await expect(page.getByRole("heading", { name: "Invitation declined" })).toBeVisible();
  await noFindings(page, "invitation declined");
  expect((await ownDelegation()).delegation.status).toBe("revoked");
  await page.goto("/invite");
  await expect(page.getByText("This page has no invitation in it. Open the link in the invitation e-mail again.")).toBeVisible();
  await expect(page.getByRole("button", { name: /Decline/ })).toHaveCount(0);
  await page.context().close();
});

test("another account signed in is told the invitation was for a different address, and nothing changes", async ({ browser }) => {
  await call(ALEX, "delegations.invite", { email: INVITEE, preset: "viewer" });
  const link = (await lastMail(INVITEE)).url;
  const page = await signedIn(browser, "sam@pellory.test", `/w/${today}`);
  await page.goto(link);
  await expect(page.getByText("Signed in as sam@pellory.test")).toBeVisible();
  await noFindings(page, "invitation signed in");
  await page.getByRole("button", { name: "Accept invitation" }).click();
  await expect(pageAlert(page)).toHaveText("This invitation was sent to a different e-mail address. Sign in with that address.");
  expect((await ownDelegation()).delegation).toMatchObject({ status: "invited", delegateUserId: null });
  await page.context().close();
});

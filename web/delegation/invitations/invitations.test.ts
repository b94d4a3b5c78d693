import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { presetPolicy, type DelegationView, type ProposalView } from "@pellory/contract";
import { createApiClient } from "../../data/api";
import { startStandInProcess, type StandInProcess } from "../../data/api/testing/standIn";
import { pendingByProposer } from "../people/pending";
import { lostPrincipalNotice } from "../principals/lostNotice";
import { accessWords, filtersNote } from "./accessWords";
import { inviteErrorText } from "./errors";
import { initialInviteForm, invitePayload, type InviteForm } from "./payload";
import { suspensionDelegateText, suspensionOwnerText, suspensionSummary } from "./suspension";
import { readInviteToken } from "./token";
import { actionTexts } from "./useDelegationActions";

const OWNER = "01900000-0000-7000-8000-0000000000a1";
const CAL = "01900000-0000-7000-8000-0000000000c1";

function view(status: string, reason: "owner" | "account_deletion" | null, over: Record<string, unknown> = {}): DelegationView {
  return ({
    delegation: { id: "d1", tenantId: OWNER, delegateUserId: "u2", invitedEmail: "jo@example.com", status, label: null, expiresAt: null,
      invitedAt: "2026-02-01T10:00:00.000Z", acceptedAt: null, suspendedAt: status === "suspended" ? "2026-03-02T15:00:00.000Z" : null, revokedAt: null, ...over },
    owner: { userId: OWNER, displayName: "Alex Morgan", email: "alex@example.com", hue: 10 },
    delegate: { userId: "u2", displayName: "Jordan Lee", email: "jo@example.com", hue: 200 },
    grants: [],
    suspension: reason ? { reason } : null,
  }) as unknown as DelegationView;
}

describe("invite payload", () => {
  const base = (p: Partial<InviteForm>): InviteForm => ({ ...initialInviteForm("2026-03-04"), ...p });
  it.each([
    ["trimmed address, no label, no end, all calendars", base({ email: "  nia@example.com " }), { email: "nia@example.com", preset: "scheduler", mode: "propose" }],
    ["a name becomes the label", base({ email: "nia@example.com", name: "  Nia  ", choice: "viewer" }), { email: "nia@example.com", label: "Nia", preset: "viewer", mode: "direct" }],
    ["a blank name sends no label", base({ email: "nia@example.com", name: "   " }), { email: "nia@example.com", preset: "scheduler", mode: "propose" }],
    ["some calendars", base({ email: "nia@example.com", calendars: "some", calendarIds: [CAL] }), { email: "nia@example.com", preset: "scheduler", mode: "propose", calendarIds: [CAL] }],
    ["a last day ends at the next midnight in the owner’s zone, after the clock change", base({ email: "nia@example.com", choice: "manager", expiry: { choice: "date", date: "2026-03-10" } }),
      { email: "nia@example.com", preset: "manager", mode: "direct", expiresAt: "2026-03-11T05:00:00.000Z" }],
  ])("%s", (_name, form, input) => {
    expect(invitePayload(form, "2026-03-04", "America/Chicago")).toEqual({ ok: true, input });
  });
  it.each([
    ["an empty address", base({}), "Enter a valid e-mail address."],
    ["no at sign", base({ email: "nia.example.com" }), "Enter a valid e-mail address."],
    ["too long", base({ email: `${"a".repeat(320)}@example.com` }), "Enter a valid e-mail address."],
    ["a control byte", base({ email: "ni\u0000a@example.com" }), "Enter a valid e-mail address."],
    ["some calendars, none ticked", base({ email: "nia@example.com", calendars: "some" }), "Choose at least one calendar, or share all of them."],
  ])("sends nothing for %s", (_name, form, error) => {
    expect(invitePayload(form, "2026-03-04", "UTC")).toEqual({ ok: false, error });
  });
});

describe("invitation token", () => {
  it.each([
    [undefined, "#token=abc", "abc"],
    ["xyz", "#token=abc", "xyz"],
    [undefined, "", ""],
    [undefined, "#other=1&token=a%20b", "a b"],
    [undefined, "#token=%E0%A4%A", "\ufffd%A"],
    [undefined, "token=plain", "plain"],
  ])("route %s and fragment %s give %s", (route, hash, token) => {
    expect(readInviteToken(route, hash)).toBe(token);
  });
});

describe("suspension texts", () => {
  it.each([
    ["none", view("active", null), null, null, "Your access is suspended, so you can’t see or change Alex Morgan’s calendars for now. Nothing was deleted: it comes back as it was when Alex Morgan resumes it."],
    ["unknown", view("suspended", null), "suspended", "Jordan Lee can’t see or change your calendars until it’s resumed.",
      "Your access is suspended, so you can’t see or change Alex Morgan’s calendars for now. Nothing was deleted: it comes back as it was when Alex Morgan resumes it."],
    ["owner", view("suspended", "owner"), "suspended by Alex Morgan", "You suspended Jordan Lee’s access on Mar 2. It comes back as it was when you resume it.",
      "Alex Morgan suspended your access, so you can’t see or change their calendars for now. Nothing was deleted: it comes back as it was when Alex Morgan resumes it."],
    ["owner, no date", view("suspended", "owner", { suspendedAt: null }), "suspended by Alex Morgan", "You suspended Jordan Lee’s access. It comes back as it was when you resume it.", null],
    ["account deletion", view("suspended", "account_deletion"), "suspended: Alex Morgan is deleting their account",
      "Jordan Lee asked to delete their Pellory account. Their access comes back as it was if they sign in again before the deletion.",
      "Alex Morgan asked to delete their Pellory account, so your access is suspended. If Alex Morgan signs in again before the deletion, it comes back as it was; otherwise it ends when the account is deleted."],
  ])("%s", (_name, v, summary, ownerText, delegateText) => {
    expect(suspensionSummary(v)).toBe(summary);
    expect(suspensionOwnerText(v, "America/Chicago", "en-US")).toBe(ownerText);
    if (delegateText !== null) expect(suspensionDelegateText(v)).toBe(delegateText);
  });

  it.each([
    ["revoked", [view("revoked", null)], "Those calendars aren't shared with you anymore", "Showing your own calendars."],
    ["nothing known", [], "Those calendars aren't shared with you anymore", "Showing your own calendars."],
    ["suspended by the owner", [view("suspended", "owner")], "Alex Morgan suspended your access", "Showing your own calendars."],
    ["suspended, no reason", [view("suspended", null)], "Your access to Alex Morgan’s calendars is suspended", "Showing your own calendars."],
    ["account deletion", [view("suspended", "account_deletion")], "Alex Morgan is deleting their Pellory account", "Your access is suspended. Showing your own calendars."],
  ])("lost-principal toast when %s", (_name, list, title, description) => {
    expect(lostPrincipalNotice(OWNER, list)).toEqual({ title, description });
  });
});

describe("access words and filter note", () => {
  const access = (over: Record<string, unknown>) => ({ role: "delegate", visibility: "full", canCreate: false, edit: "none", delete: "none", canInvite: false, mode: "direct", grantId: null, preset: null, ...over }) as never;
  it.each([
    ["view only", access({ visibility: "titles" }), { sees: "Titles and times, no details", can: "View only", approval: null }],
    ["everything, with approval", access({ canCreate: true, edit: "all", delete: "own", canInvite: true, mode: "propose" }),
      { sees: "Everything, including details and guests", can: "Add events · Edit any event · Delete your own events · Invite guests", approval: "Need Alex’s approval first" }],
    ["own edits, direct", access({ visibility: "free_busy", edit: "own", delete: "all" }), { sees: "Busy times only", can: "Edit your own events · Delete any event", approval: "Apply right away" }],
    ["a scheduler policy with approval", presetPolicy("scheduler", "propose"), { sees: "Everything, including details and guests", can: "Add events · Edit your own events · Delete your own events", approval: "Need Alex’s approval first" }],
    ["nothing", access({ visibility: "none" }), { sees: "Nothing", can: "View only", approval: null }],
  ])("%s", (_name, input, words) => {
    expect(accessWords(input, "Alex")).toEqual(words);
  });

  const filters = (hidePrivate: boolean, keywords: string[], categories: string[]) => ({ hidePrivate, hideKeywords: keywords, hideCategories: categories }) as never;
  it.each([
    ["no grant", null, null],
    ["private and terms", filters(true, ["x"], []), "Private events and some others show only as busy"],
    ["private only", filters(true, [], []), "Private events show only as busy"],
    ["categories only", filters(false, [], ["y"]), "Some events show only as busy (Alex’s filters)"],
    ["nothing hidden", filters(false, [], []), null],
  ])("%s", (_name, grant, note) => {
    expect(filtersNote(grant, "Alex")).toBe(note);
  });
});

describe("pending proposals and action texts", () => {
  it("counts only pending proposals per proposer", () => {
    const p = (state: string, by: string) => ({ proposal: { state, proposedByUserId: by } }) as unknown as ProposalView;
    expect([...pendingByProposer([p("pending", "a"), p("pending", "a"), p("applied", "a"), p("pending", "b"), p("rejected", "c")])]).toEqual([["a", 2], ["b", 1]]);
    expect(pendingByProposer([]).size).toBe(0);
  });
  it.each([
    ["resend", view("invited", null), "Invitation sent again to jo@example.com", "Couldn't resend the invitation"],
    ["suspend", view("active", null), "Suspended Jordan Lee's access", "Couldn't suspend Jordan Lee's access"],
    ["resume", view("suspended", "owner"), "Jordan Lee has access again", "Couldn't restore Jordan Lee's access"],
    ["revoke", view("invited", null), "Cancelled the invitation to jo@example.com", "Couldn't revoke access"],
    ["revoke", view("active", null), "Revoked Jordan Lee's access", "Couldn't revoke access"],
    ["leave", view("active", null), "You stopped helping Alex Morgan", "Couldn't stop helping Alex Morgan"],
  ] as const)("%s", (action, v, title, failure) => {
    const texts = actionTexts(action, v);
    expect(texts.success.title).toBe(title);
    expect(texts.failure).toBe(failure);
  });
});

describe("invitation errors by the status the stand-in answers", () => {
  let svc: StandInProcess;
  beforeAll(async () => { svc = await startStandInProcess(); }, 60_000);
  afterAll(async () => { await svc?.stop(); });

  const client = async (email: string) => {
    const token = (await svc.control("session", { email })).token as string;
    return createApiClient({ baseUrl: `${svc.url}/api`, getToken: () => token });
  };
  const failure = (p: Promise<unknown>) => p.then(() => { throw new Error("expected a failure"); }, (e: unknown) => e);

  it("reads 404, 409, 403 without a message and 403 with one", async () => {
    await svc.control("reset", {});
    const alex = await client("alex@pellory.test");
    await alex.delegations.invite.mutate({ email: "nia@example.com", preset: "viewer" });
    const { mail } = await svc.control("mail?to=nia%40example.com");
    const token = new URLSearchParams(new URL(mail[0].url).hash.slice(1)).get("token")!;
    const sam = await client("sam@pellory.test");
    expect(inviteErrorText(await failure(sam.delegations.accept.mutate({ token })))).toBe("This invitation was sent to a different e-mail address. Sign in with that address.");
    expect(inviteErrorText(await failure(sam.delegations.accept.mutate({ token: "nope" })))).toBe("This invitation is no longer valid. Ask for a new one.");
    const nia = await client("nia@example.com");
    await nia.delegations.accept.mutate({ token });
    expect(inviteErrorText(await failure(nia.delegations.accept.mutate({ token })))).toBe("This invitation has already been used.");
    await svc.control("faults", { target: "delegations.decline", code: "FORBIDDEN", message: "Invitations are paused for this account." });
    expect(inviteErrorText(await failure(nia.delegations.decline.mutate({ token: "x" })))).toBe("Invitations are paused for this account.");
  });
});

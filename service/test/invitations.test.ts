import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningStandIn } from "../src/server";
import { control, data, mutate, query, start, tokenFor, type Answer } from "./harness";

let svc: RunningStandIn;
let seed: any;
const INVITEE = "nia.okafor@example.com";
const WEEK = { from: "2026-03-01T06:00:00.000Z", to: "2026-03-08T06:00:00.000Z" };

beforeAll(async () => { svc = await start(); });
afterAll(async () => { await svc.close(); });
beforeEach(async () => {
  await control(svc.url, "reset", {});
  seed = await control(svc.url, "seed", undefined, "GET");
});

const reasonOf = (a: Answer) => a.body?.error?.data?.denyReason ?? null;

/** Invites the invitee as Alex and returns the delegation and the token from the e-mail's web link. */
async function invite(alex: string, extra: Record<string, unknown> = {}) {
  const d = data(await mutate(svc.url, "delegations.invite", { email: INVITEE, preset: "scheduler", mode: "propose", ...extra }, alex));
  const { mail } = await control(svc.url, `mail?to=${encodeURIComponent(INVITEE)}`, undefined, "GET");
  const last = mail[mail.length - 1];
  const token = new URLSearchParams(new URL(last.url).hash.slice(1)).get("token")!;
  return { d, token, mail: last };
}

/** What each side sees of the delegation at one moment. */
async function sides(alex: string, nia: string, id: string) {
  const owner = data(await query(svc.url, "delegations.list", undefined, alex));
  const helper = data(await query(svc.url, "delegations.list", undefined, nia));
  const me = data(await query(svc.url, "auth.me", undefined, nia));
  const calendars = await query(svc.url, "calendars.list", { principalId: seed.users.alex.id }, nia);
  const week = await query(svc.url, "events.week", { principalId: seed.users.alex.id, ...WEEK }, nia);
  const ownerView = owner.asOwner.find((v: any) => v.delegation.id === id);
  return {
    owner: ownerView?.delegation.status ?? null,
    helper: helper.asDelegate.find((v: any) => v.delegation.id === id)?.delegation.status ?? null,
    principal: me.principals.some((p: any) => p.userId === seed.users.alex.id),
    calendars: calendars.status === 200 ? "ok" : reasonOf(calendars),
    week: week.status === 200 ? "ok" : reasonOf(week),
    grants: ownerView?.grants.map((g: any) => `${g.id}@${g.version}`) ?? [],
  };
}

describe("invitation lifecycle, both sides at every step", () => {
  it("invite, accept, suspend, resume, revoke", async () => {
    const alex = await tokenFor(svc.url);
    const nia = await tokenFor(svc.url, INVITEE);
    const { d, token } = await invite(alex);
    const steps: Array<[string, () => Promise<unknown>, Partial<Awaited<ReturnType<typeof sides>>>]> = [
      ["invited", async () => {}, { owner: "invited", helper: null, principal: false, calendars: "no_grant", week: "no_grant" }],
      ["accepted", () => mutate(svc.url, "delegations.accept", { token }, nia), { owner: "active", helper: "active", principal: true, calendars: "ok", week: "ok" }],
      ["suspended", () => mutate(svc.url, "delegations.suspend", { delegationId: d.id }, alex), { owner: "suspended", helper: "suspended", principal: false, calendars: "suspended", week: "suspended" }],
      ["resumed", () => mutate(svc.url, "delegations.resume", { delegationId: d.id }, alex), { owner: "active", helper: "active", principal: true, calendars: "ok", week: "ok" }],
      ["revoked", () => mutate(svc.url, "delegations.revoke", { delegationId: d.id }, alex), { owner: "revoked", helper: "revoked", principal: false, calendars: "no_grant", week: "no_grant", grants: [] }],
    ];
    let grantsBefore: string[] = [];
    for (const [name, act, expected] of steps) {
      const answer = (await act()) as Answer | undefined;
      if (answer) expect(answer.status, name).toBe(200);
      const seen = await sides(alex, nia, d.id);
      expect(seen, name).toMatchObject(expected);
      if (name === "accepted") grantsBefore = seen.grants;
      if (name === "resumed") expect(seen.grants, "resume keeps the same grants").toEqual(grantsBefore);
    }
    expect(grantsBefore).toHaveLength(1);
  });

  it.each([
    ["declined signed out", async (_alex: string, _nia: string, _id: string, token: string) => mutate(svc.url, "delegations.decline", { token }), "declined"],
    ["cancelled by the owner", async (alex: string, _nia: string, id: string) => mutate(svc.url, "delegations.revoke", { delegationId: id }, alex), "cancelled"],
  ])("%s ends it and the link stops working", async (_name, act, reason) => {
    const alex = await tokenFor(svc.url);
    const nia = await tokenFor(svc.url, INVITEE);
    const { d, token } = await invite(alex);
    expect((await act(alex, nia, d.id, token)).status).toBe(200);
    expect(await sides(alex, nia, d.id)).toMatchObject({ owner: "revoked", helper: null, principal: false, calendars: "no_grant", grants: [] });
    const again = await mutate(svc.url, "delegations.accept", { token }, nia);
    expect(again.status).toBe(reason === "declined" ? 409 : 404);
    const audit = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, delegationId: d.id }, alex));
    const entry = audit.items.find((e: any) => e.action === "delegation.revoke");
    expect(entry.after).toEqual({ reason });
    if (reason === "declined") expect(entry.actorId).toBeNull();
  });

  it("leave ends it for both and deletes the grants", async () => {
    const alex = await tokenFor(svc.url);
    const nia = await tokenFor(svc.url, INVITEE);
    const { d, token } = await invite(alex);
    data(await mutate(svc.url, "delegations.accept", { token }, nia));
    expect(data(await mutate(svc.url, "delegations.leave", { delegationId: d.id }, nia)).status).toBe("revoked");
    expect(await sides(alex, nia, d.id)).toMatchObject({ owner: "revoked", helper: "revoked", principal: false, calendars: "no_grant", week: "no_grant", grants: [] });
  });

  it("an end date passed on the test clock takes the owner out of the switcher and refuses as expired", async () => {
    const alex = await tokenFor(svc.url);
    const nia = await tokenFor(svc.url, INVITEE);
    const { now } = await control(svc.url, "clock", { advanceMs: 0 });
    const { d, token } = await invite(alex, { expiresAt: new Date(Date.parse(now) + 3 * 86_400_000).toISOString() });
    data(await mutate(svc.url, "delegations.accept", { token }, nia));
    expect(await sides(alex, nia, d.id)).toMatchObject({ owner: "active", principal: true, calendars: "ok" });
    await control(svc.url, "clock", { advanceMs: 7 * 86_400_000 });
    expect(await sides(alex, nia, d.id)).toMatchObject({ owner: "active", helper: "active", principal: false, calendars: "expired", week: "expired" });
  });

  it("records what the activity log describes", async () => {
    const alex = await tokenFor(svc.url);
    const nia = await tokenFor(svc.url, INVITEE);
    const { d, token } = await invite(alex);
    data(await mutate(svc.url, "delegations.accept", { token }, nia));
    data(await mutate(svc.url, "delegations.suspend", { delegationId: d.id }, alex));
    data(await mutate(svc.url, "delegations.resume", { delegationId: d.id }, alex));
    const audit = data(await query(svc.url, "audit.list", { principalId: seed.users.alex.id, delegationId: d.id }, alex));
    const by = (action: string) => audit.items.find((e: any) => e.action === action);
    expect(by("delegation.invite").after).toEqual({ email: INVITEE, preset: "scheduler", mode: "propose" });
    expect(by("delegation.suspend").after).toEqual({ reason: "owner" });
    expect(by("delegation.resume").before).toEqual({ reason: "owner" });
  });
});

describe("who may answer an invitation", () => {
  it("only the invited address, ignoring case; a refusal changes nothing", async () => {
    const alex = await tokenFor(svc.url);
    const { d, token } = await invite(alex);
    const sam = await tokenFor(svc.url, seed.users.sam.email);
    const refused = await mutate(svc.url, "delegations.accept", { token }, sam);
    expect(refused.status).toBe(403);
    // No message of its own: the page explains a different address itself.
    expect(["", "FORBIDDEN"]).toContain(refused.body.error.message);
    const owner = data(await query(svc.url, "delegations.list", undefined, alex)).asOwner.find((v: any) => v.delegation.id === d.id);
    expect(owner.delegation).toMatchObject({ status: "invited", delegateUserId: null });
    const nia = await tokenFor(svc.url, INVITEE.toUpperCase());
    expect(data(await mutate(svc.url, "delegations.accept", { token }, nia)).status).toBe("active");
    expect((await mutate(svc.url, "delegations.accept", { token }, nia)).status).toBe(409);
    expect((await mutate(svc.url, "delegations.decline", { token })).status).toBe(409);
  });

  it.each([
    ["an unknown token", async () => "no-such-token", 404],
    ["a link sent again", async (alex: string, id: string, token: string) => { data(await mutate(svc.url, "delegations.resendInvite", { delegationId: id }, alex)); return token; }, 404],
    ["a link after 14 days", async (_a: string, _id: string, token: string) => { await control(svc.url, "clock", { advanceMs: 14 * 86_400_000 }); return token; }, 404],
    ["a link a day before that", async (_a: string, _id: string, token: string) => { await control(svc.url, "clock", { advanceMs: 13 * 86_400_000 }); return token; }, 200],
    ["a token with a NUL and a lone surrogate", async () => "abc\u0000\ud800def", 404],
    ["an empty token", async () => "", 400],
    ["a token too long to be one", async () => "x".repeat(10_000), 400],
  ])("accepting %s answers %i", async (_name, tokenOf, status) => {
    const alex = await tokenFor(svc.url);
    const { d, token } = await invite(alex);
    const nia = await tokenFor(svc.url, INVITEE);
    const used = await tokenOf(alex, d.id, token);
    expect((await mutate(svc.url, "delegations.accept", { token: used }, nia)).status).toBe(status);
    if (status !== 200) expect((await mutate(svc.url, "delegations.decline", { token: used })).status).toBe(status);
  });

  it("a raw body of bad bytes is refused without a change", async () => {
    const alex = await tokenFor(svc.url);
    const { d } = await invite(alex);
    const res = await fetch(`${svc.url}/api/trpc/delegations.decline`, {
      method: "POST", headers: { "content-type": "application/json" }, body: Buffer.from([0x7b, 0x22, 0x74, 0xff, 0xfe, 0x22, 0x3a, 0x7d]),
    });
    expect(res.status).toBe(400);
    const owner = data(await query(svc.url, "delegations.list", undefined, alex)).asOwner.find((v: any) => v.delegation.id === d.id);
    expect(owner.delegation.status).toBe("invited");
  });

  it("mails a web link and a desktop link with the token in the fragment only", async () => {
    const alex = await tokenFor(svc.url);
    const { token, mail } = await invite(alex);
    expect(mail.url).toBe(`${svc.app.options.webOrigin}/invite#token=${token}`);
    expect(mail.desktopUrl).toBe(`pellory://invite#token=${token}`);
    const { invitations } = await control(svc.url, "invitations", undefined, "GET");
    expect(JSON.stringify(invitations)).not.toContain(token);
  });
});

describe("only the owner manages a delegation", () => {
  it.each(["delegate", "stranger"] as const)("the %s gets owner_only or 404 for every owner action", async (who) => {
    const alex = await tokenFor(svc.url);
    const { d, token } = await invite(alex);
    const nia = await tokenFor(svc.url, INVITEE);
    data(await mutate(svc.url, "delegations.accept", { token }, nia));
    const actor = who === "delegate" ? nia : await tokenFor(svc.url, seed.users.sam.email);
    const calls: Array<[string, unknown]> = [
      ["delegations.resendInvite", { delegationId: d.id }],
      ["delegations.suspend", { delegationId: d.id }],
      ["delegations.resume", { delegationId: d.id }],
      ["delegations.revoke", { delegationId: d.id }],
      ["delegations.update", { delegationId: d.id, label: "Mine now" }],
    ];
    for (const [path, input] of calls) {
      const a = await mutate(svc.url, path, input, actor);
      expect(a.status === 404 || reasonOf(a) === "owner_only", `${path}: ${a.status} ${reasonOf(a)}`).toBe(true);
    }
    // An invitation a delegate sends is for their own calendars, never the owner's.
    const own = data(await mutate(svc.url, "delegations.invite", { email: "someone@example.com", preset: "viewer" }, actor));
    expect(own.tenantId).not.toBe(seed.users.alex.id);
    const after = data(await query(svc.url, "delegations.list", undefined, alex)).asOwner.find((v: any) => v.delegation.id === d.id);
    expect(after.delegation).toMatchObject({ status: "active", label: null });
  });
});

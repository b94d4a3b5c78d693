import { TRPCError } from "@trpc/server";
import { newId, secretToken, sha256Hex } from "../lib/ids";
import { parseInstant, toInstant } from "../lib/time";
import { detectPreset, presetPolicy } from "../store/access";
import { appendAudit, type Invitation } from "../store/state";
import type { Delegation, Grant, GrantPolicy } from "../store/types";
import { personRefFor } from "../store/views";
import {
  DelegationIdInput, DelegationUpdateInput, GrantsPreviewInput, InviteInput, TokenInput, UpsertManyInput,
} from "../schemas";
import { authedProcedure, publicProcedure, router } from "../trpc/init";
import { z } from "zod";
import { Delegation as DelegationSchema, DelegationList, EventView, Grant as GrantSchema, checkGrantRules, type IssueSink } from "@pellory/contract";
import type { StandIn } from "../app";
import { notFound, ok, requireOwner } from "./helpers";
import { materialise, proposalOverlaps, proposalView, toView } from "../store/views";
import { visibleCalendars } from "./library";

const INVITE_MS = 14 * 86_400_000;
const PREVIEW_NOBODY = "00000000-0000-4000-8000-000000000000";

function grantRuleTexts(policy: GrantPolicy): string[] {
  const texts: string[] = [];
  const sink: IssueSink = { addIssue: (issue) => { texts.push(issue.message); } };
  checkGrantRules(policy, sink);
  return texts;
}

function view(app: StandIn, d: Delegation) {
  const grants = [...app.state.grants.values()].filter((g) => g.delegationId === d.id).map((g) => ({ ...g, hideKeywords: [...g.hideKeywords], hideCategories: [...g.hideCategories] }));
  return {
    delegation: { ...d },
    owner: personRefFor(app.state, d.tenantId, app.state.users.get(d.tenantId)?.email ?? d.invitedEmail),
    delegate: d.delegateUserId ? personRefFor(app.state, d.delegateUserId, d.invitedEmail) : d.status === "invited" ? personRefFor(app.state, null, d.invitedEmail) : null,
    grants,
    suspension: d.status === "suspended" ? { reason: app.state.suspensions.get(d.id) ?? "owner" } : null,
  };
}

function getDelegation(app: StandIn, id: string): Delegation {
  const d = app.state.delegations.get(id);
  if (!d) throw notFound("Delegation");
  return d;
}

function audit(app: StandIn, d: Delegation, actorId: string | null, action: string, extra: { before?: unknown; after?: unknown } = {}) {
  appendAudit(app.state, d.tenantId, app.now(), {
    actorType: "user", actorId, delegationId: d.id, action, target: { type: "delegation", id: d.id },
    before: extra.before ?? null, after: extra.after ?? null, commandId: null, proposalId: null, undoOfAuditEventId: null,
  });
}

function notify(app: StandIn, userId: string | null, tenantId: string, category: "delegation" | "invite", title: string, body: string, link: string | null, data: unknown = null) {
  if (!userId) return;
  const now = app.now();
  const id = newId(now);
  app.state.notifications.set(id, { id, userId, tenantId, category, title: title.slice(0, 200), body, link, data, channels: ["in_app"], readAt: null, expiresAt: null, createdAt: toInstant(now) });
}

/** Issues a fresh link for the delegation; an earlier one stops working (it reads as unknown). */
function invitationToken(app: StandIn, delegationId: string): string {
  closeInvitations(app, delegationId);
  const token = secretToken(24);
  const digest = sha256Hex(token);
  app.state.invitations.set(digest, { digest, delegationId, state: "open" });
  return token;
}

function closeInvitations(app: StandIn, delegationId: string) {
  for (const inv of app.state.invitations.values()) if (inv.delegationId === delegationId && inv.state === "open") inv.state = "closed";
}

/** The invitation a link names, when it can still be answered: unknown, cancelled, superseded or expired is 404, answered 409. */
function openInvitation(app: StandIn, token: string): { invitation: Invitation; delegation: Delegation } {
  const invitation = app.state.invitations.get(sha256Hex(token));
  const delegation = invitation ? app.state.delegations.get(invitation.delegationId) : undefined;
  if (!invitation || !delegation || invitation.state === "closed") throw notFound("Invitation");
  if (invitation.state === "answered" || delegation.status !== "invited") throw new TRPCError({ code: "CONFLICT", message: "This invitation was already answered." });
  if (parseInstant(delegation.invitedAt) + INVITE_MS <= app.now()) throw notFound("Invitation");
  return { invitation, delegation };
}

function deleteGrants(app: StandIn, delegationId: string) {
  for (const g of [...app.state.grants.values()]) if (g.delegationId === delegationId) app.state.grants.delete(g.id);
}

/** Sends the invitation e-mail: a web link and a desktop link, each with the token in the fragment. */
function mailInvitation(app: StandIn, d: Delegation, token: string) {
  const owner = app.state.users.get(d.tenantId);
  const fragment = `invite#token=${encodeURIComponent(token)}`;
  app.magicLinks.deliver({
    to: d.invitedEmail, subject: `${owner?.name ?? owner?.email ?? "Someone"} invited you to help with their calendars`,
    url: `${app.options.webOrigin}/${fragment}`, desktopUrl: `pellory://${fragment}`, at: app.now(),
  });
}

function transition(app: StandIn, viewerId: string, delegationId: string, action: "suspend" | "resume" | "revoke" | "resendInvite") {
  const d = getDelegation(app, delegationId);
  requireOwner(app, viewerId, d.tenantId);
  const now = toInstant(app.now());
  const bad = (text: string) => new TRPCError({ code: "PRECONDITION_FAILED", message: text });
  let entry: { action: string; before?: unknown; after?: unknown };
  if (action === "suspend") {
    if (d.status !== "active") throw bad("Only active access can be suspended.");
    d.status = "suspended"; d.suspendedAt = now; app.state.suspensions.set(d.id, "owner");
    entry = { action: "delegation.suspend", after: { reason: "owner" } };
  } else if (action === "resume") {
    if (d.status !== "suspended" || app.state.suspensions.get(d.id) !== "owner") throw bad("Only access you suspended can resume.");
    d.status = "active"; d.suspendedAt = null; app.state.suspensions.delete(d.id);
    entry = { action: "delegation.resume", before: { reason: "owner" } };
  } else if (action === "revoke") {
    if (d.status === "revoked") throw bad("This access has already ended.");
    const wasInvited = d.status === "invited";
    d.status = "revoked"; d.revokedAt = now; app.state.suspensions.delete(d.id);
    closeInvitations(app, d.id);
    deleteGrants(app, d.id);
    entry = { action: "delegation.revoke", after: { reason: wasInvited ? "cancelled" : "revoked" } };
  } else {
    if (d.status !== "invited") throw bad("Only a pending invitation can be sent again.");
    d.invitedAt = now;
    mailInvitation(app, d, invitationToken(app, d.id));
    entry = { action: "delegation.invite", after: { email: d.invitedEmail, resent: true } };
  }
  d.updatedAt = now;
  audit(app, d, viewerId, entry.action, entry);
  notify(app, d.delegateUserId, d.tenantId, "delegation", `${app.state.users.get(d.tenantId)?.name ?? "The owner"} ${action === "suspend" ? "paused" : action === "resume" ? "restored" : action === "revoke" ? "ended" : "re-sent"} your access`, "", null);
  return ok;
}

export const delegationsRouter = router({
  list: authedProcedure.output(DelegationList).query(({ ctx }) => {
    // Ended ones too: screens say that access "has ended" and filter the rest out themselves.
    const all = [...ctx.app.state.delegations.values()];
    return {
      asOwner: all.filter((d) => d.tenantId === ctx.userId).map((d) => view(ctx.app, d)),
      asDelegate: all.filter((d) => d.delegateUserId === ctx.userId).map((d) => view(ctx.app, d)),
    };
  }),

  invite: authedProcedure.input(InviteInput).output(DelegationSchema).mutation(({ ctx, input }) => {
    const app = ctx.app;
    const me = app.state.users.get(ctx.userId)!;
    const email = input.email.trim();
    if (email.toLowerCase() === me.email.toLowerCase()) throw new TRPCError({ code: "BAD_REQUEST", message: "You can’t invite yourself." });
    const existing = [...app.state.delegations.values()].find((d) => d.tenantId === ctx.userId && d.invitedEmail.toLowerCase() === email.toLowerCase() && d.status !== "revoked");
    if (existing) throw new TRPCError({ code: "CONFLICT", message: "This person already has access or an invitation." });
    let policy: GrantPolicy;
    try { policy = presetPolicy(input.preset, input.mode); } catch (e) { throw new TRPCError({ code: "BAD_REQUEST", message: (e as Error).message }); }
    const own = new Set(visibleCalendars(app, ctx.userId, ctx.userId).map((c) => c.id));
    if ((input.calendarIds ?? []).some((id) => !own.has(id))) throw new TRPCError({ code: "BAD_REQUEST", message: "You can only share your own calendars." });
    const now = app.now();
    const at = toInstant(now);
    const invitee = app.userByEmail(email);
    const d: Delegation = {
      id: newId(now), tenantId: ctx.userId, delegateUserId: null, invitedEmail: email, status: "invited", label: input.label ?? null,
      expiresAt: input.expiresAt ?? null, invitedAt: at, acceptedAt: null, suspendedAt: null, revokedAt: null, createdAt: at, updatedAt: at,
    };
    app.state.delegations.set(d.id, d);
    const rows = input.calendarIds && input.calendarIds.length > 0 ? input.calendarIds : [null];
    for (const calendarId of rows) {
      const g: Grant = { id: newId(now), tenantId: ctx.userId, delegationId: d.id, calendarId, preset: input.preset, ...policy, version: 1, createdAt: at, updatedAt: at };
      app.state.grants.set(g.id, g);
    }
    mailInvitation(app, d, invitationToken(app, d.id));
    audit(app, d, ctx.userId, "delegation.invite", { after: { email, preset: input.preset, mode: input.mode } });
    // The token lives only in the e-mail: a notification keeps no working link.
    notify(app, invitee?.id ?? null, ctx.userId, "invite", `${me.name ?? me.email} invited you to help with their calendars`, "Open the link in the invitation e-mail to accept or decline.", null);
    return { ...d };
  }),

  accept: authedProcedure.input(TokenInput).output(DelegationSchema).mutation(({ ctx, input }) => {
    const app = ctx.app;
    const { invitation, delegation: d } = openInvitation(app, input.token);
    const me = app.state.users.get(ctx.userId);
    // Only the invited address may take the invitation; the refusal says nothing of whom it was for.
    if (!me || me.email.toLowerCase() !== d.invitedEmail.toLowerCase()) throw new TRPCError({ code: "FORBIDDEN" });
    const now = toInstant(app.now());
    d.delegateUserId = ctx.userId; d.status = "active"; d.acceptedAt = now; d.updatedAt = now;
    invitation.state = "answered";
    audit(app, d, ctx.userId, "delegation.accept");
    notify(app, d.tenantId, d.tenantId, "delegation", `${me.name ?? me.email} accepted your invitation`, "", null);
    return { ...d };
  }),

  // Works signed out: the invitee may decline without an account.
  decline: publicProcedure.input(TokenInput).mutation(({ ctx, input }) => {
    const { invitation, delegation: d } = openInvitation(ctx.app, input.token);
    const now = toInstant(ctx.app.now());
    d.status = "revoked"; d.revokedAt = now; d.updatedAt = now;
    invitation.state = "answered";
    deleteGrants(ctx.app, d.id);
    audit(ctx.app, d, ctx.userId, "delegation.revoke", { after: { reason: "declined" } });
    notify(ctx.app, d.tenantId, d.tenantId, "delegation", `${d.invitedEmail} declined your invitation`, "", null);
    return ok;
  }),

  resendInvite: authedProcedure.input(DelegationIdInput).mutation(({ ctx, input }) => transition(ctx.app, ctx.userId, input.delegationId, "resendInvite")),
  suspend: authedProcedure.input(DelegationIdInput).mutation(({ ctx, input }) => transition(ctx.app, ctx.userId, input.delegationId, "suspend")),
  resume: authedProcedure.input(DelegationIdInput).mutation(({ ctx, input }) => transition(ctx.app, ctx.userId, input.delegationId, "resume")),
  revoke: authedProcedure.input(DelegationIdInput).mutation(({ ctx, input }) => transition(ctx.app, ctx.userId, input.delegationId, "revoke")),

  leave: authedProcedure.input(DelegationIdInput).output(DelegationSchema).mutation(({ ctx, input }) => {
    const d = getDelegation(ctx.app, input.delegationId);
    if (d.delegateUserId !== ctx.userId) throw notFound("Delegation");
    if (d.status === "revoked") throw new TRPCError({ code: "PRECONDITION_FAILED", message: "This access has already ended." });
    const now = toInstant(ctx.app.now());
    d.status = "revoked"; d.revokedAt = now; d.updatedAt = now; ctx.app.state.suspensions.delete(d.id);
    deleteGrants(ctx.app, d.id);
    audit(ctx.app, d, ctx.userId, "delegation.leave");
    const me = ctx.app.state.users.get(ctx.userId);
    notify(ctx.app, d.tenantId, d.tenantId, "delegation", `${me?.name ?? me?.email ?? "Your delegate"} stopped helping with your calendars`, "", null);
    return { ...d };
  }),

  update: authedProcedure.input(DelegationUpdateInput).mutation(({ ctx, input }) => {
    const d = getDelegation(ctx.app, input.delegationId);
    requireOwner(ctx.app, ctx.userId, d.tenantId);
    if (d.status === "revoked") throw new TRPCError({ code: "PRECONDITION_FAILED", message: "This access has ended." });
    // Stored as objects so the activity log can name what changed.
    if (input.label !== undefined && input.label !== d.label) {
      audit(ctx.app, d, ctx.userId, "delegation.relabel", { before: { label: d.label }, after: { label: input.label } });
      d.label = input.label;
    }
    if (input.expiresAt !== undefined && input.expiresAt !== d.expiresAt) {
      audit(ctx.app, d, ctx.userId, "delegation.set_expiry", { before: { expiresAt: d.expiresAt }, after: { expiresAt: input.expiresAt } });
      d.expiresAt = input.expiresAt;
    }
    d.updatedAt = toInstant(ctx.app.now());
    return ok;
  }),
});

export const grantsRouter = router({
  upsertMany: authedProcedure.input(UpsertManyInput).output(z.array(GrantSchema)).mutation(({ ctx, input }) => {
    const app = ctx.app;
    const d = getDelegation(app, input.delegationId);
    requireOwner(app, ctx.userId, d.tenantId);
    if (d.status === "revoked") throw new TRPCError({ code: "PRECONDITION_FAILED", message: "This access has ended." });
    const rows = [...app.state.grants.values()].filter((g) => g.delegationId === d.id);
    const own = new Set([...app.state.calendars.values()].filter((c) => c.tenantId === d.tenantId).map((c) => c.id));
    // Check every row before changing any: a refused save leaves everything as it was, and
    // nothing inconsistent is ever stored.
    for (const u of input.upserts) {
      if (u.calendarId !== null && !own.has(u.calendarId)) throw new TRPCError({ code: "BAD_REQUEST", message: "A calendar is not one of yours." });
      const broken = grantRuleTexts(u.policy);
      if (broken.length > 0) throw new TRPCError({ code: "BAD_REQUEST", message: broken.join("; ") });
    }
    for (const u of input.upserts) {
      const row = rows.find((g) => g.calendarId === u.calendarId);
      if ((row?.version ?? 0) !== u.expectedVersion) {
        throw new TRPCError({ code: "CONFLICT", message: "These permissions changed since you opened them." });
      }
    }
    for (const r of input.removals) {
      const row = rows.find((g) => g.id === r.grantId);
      if (!row || row.version !== r.expectedVersion) throw new TRPCError({ code: "CONFLICT", message: "These permissions changed since you opened them." });
    }
    const now = app.now();
    const at = toInstant(now);
    const out: Grant[] = [];
    const log = (action: string, g: Grant, before: unknown, after: unknown) => appendAudit(app.state, d.tenantId, now, {
      actorType: "user", actorId: ctx.userId, delegationId: d.id, action, target: { type: "grant", id: g.id }, before, after,
      commandId: null, proposalId: null, undoOfAuditEventId: null,
    });
    for (const r of input.removals) {
      const g = app.state.grants.get(r.grantId)!;
      app.state.grants.delete(g.id);
      log("grant.delete", g, { ...g }, null);
    }
    for (const u of input.upserts) {
      const row = rows.find((g) => g.calendarId === u.calendarId && app.state.grants.has(g.id));
      const p = u.policy;
      const fields = { ...p, hideKeywords: [...p.hideKeywords], hideCategories: [...p.hideCategories], preset: detectPreset(p) };
      if (row) {
        const before = { ...row };
        Object.assign(row, fields, { version: row.version + 1, updatedAt: at });
        log("grant.update", row, before, { ...row });
        out.push({ ...row });
      } else {
        const g: Grant = { id: newId(now), tenantId: d.tenantId, delegationId: d.id, calendarId: u.calendarId, ...fields, version: 1, createdAt: at, updatedAt: at };
        app.state.grants.set(g.id, g);
        log("grant.create", g, null, { ...g });
        out.push({ ...g });
      }
    }
    if (input.notifyDelegate) {
      const owner = app.state.users.get(d.tenantId);
      notify(app, d.delegateUserId, d.tenantId, "delegation", `${owner?.name ?? owner?.email ?? "The owner"} changed what you can do`, "Your access to their calendars changed.", null,
        { type: "grants.changed", delegationId: d.id, calendarIds: input.upserts.map((u) => u.calendarId) });
    }
    return out;
  }),

  preview: authedProcedure.input(GrantsPreviewInput).output(z.array(EventView)).query(({ ctx, input }) => {
    const app = ctx.app;
    const d = getDelegation(app, input.delegationId);
    requireOwner(app, ctx.userId, d.tenantId);
    const grants = [...app.state.grants.values()].filter((g) => g.delegationId === d.id);
    const grantsOf = (calendarId: string) => grants.find((g) => g.calendarId === calendarId) ?? grants.find((g) => g.calendarId === null) ?? null;
    // Until someone accepts, nobody's own events or proposals exist for the delegate.
    const viewerId = d.delegateUserId ?? PREVIEW_NOBODY;
    const calendars = new Set([...app.state.calendars.values()].filter((c) => c.tenantId === d.tenantId && c.syncEnabled).map((c) => c.id));
    const ctxView = { state: app.state, viewerId, principalId: d.tenantId, access: { kind: "delegate" as const, delegation: d }, grantsOf };
    const fromMs = parseInstant(input.from);
    const toMs = parseInstant(input.to);
    const views = materialise(app.state, calendars, fromMs, toMs).flatMap((m) => { const v = toView(ctxView, m); return v ? [v] : []; });
    for (const p of app.state.proposals.values()) {
      if (p.tenantId !== d.tenantId || !calendars.has(p.calendarId) || !proposalOverlaps(p, fromMs, toMs)) continue;
      const v = grantsOf(p.calendarId) ? proposalView(ctxView, p) : null;
      if (v) views.push(v);
    }
    return views.sort((a, b) => parseInstant(a.start as string) - parseInstant(b.start as string)) as unknown as EventView[];
  }),
});

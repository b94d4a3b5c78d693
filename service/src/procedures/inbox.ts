import { TRPCError } from "@trpc/server";
import { newId, secretToken } from "../lib/ids";
import { parseInstant, toInstant } from "../lib/time";
import { appendAudit } from "../store/state";
import type { Proposal } from "../store/types";
import { personRefFor } from "../store/views";
import {
  AuditExportInput, AuditListInput, DecideInput, DecideManyInput, MarkReadInput, NotificationListInput, ProposalIdInput,
  ProposalListInput, PushSubscriptionInput, UnregisterPushInput, UpdatePrefsInput,
} from "../schemas";
import { authedProcedure, deny, router } from "../trpc/init";
import { z } from "zod";
import * as C from "@pellory/contract";
import type { StandIn } from "../app";
import { notFound, ok, page, requireAccess } from "./helpers";
import { commit, type Change } from "./writes";

// The store keeps payloads and actions loosely typed; every answer below passes
// the contract's output schema before it leaves, so these casts are checked at run time.
type ProposalOut = z.input<typeof C.Proposal>;
type ProposalViewOut = z.input<typeof C.ProposalView>;
type AuditOut = z.input<typeof C.AuditEvent>;

function proposalView(app: StandIn, p: Proposal): ProposalViewOut {
  const cal = app.state.calendars.get(p.calendarId);
  const conn = cal ? app.state.connections.get(cal.connectionId) : undefined;
  const target = p.targetEventId ? app.state.events.get(p.targetEventId) : undefined;
  const draft = p.op === "create" ? (p.payload as { title?: string; start?: unknown; end?: unknown }) : null;
  const proposer = app.state.users.get(p.proposedByUserId);
  return {
    proposal: { ...p } as unknown as ProposalOut,
    proposedBy: personRefFor(app.state, p.proposedByUserId, proposer?.email ?? "unknown@example.com"),
    calendar: { id: p.calendarId, name: cal?.name ?? "Removed calendar", color: cal?.color ?? null, provider: conn?.provider ?? "google" },
    targetTitle: target?.title ?? draft?.title ?? null,
    targetSpan: target ? { start: target.start, end: target.end } : draft?.start && draft.end ? { start: draft.start, end: draft.end } as ProposalViewOut["targetSpan"] : null,
  } as ProposalViewOut;
}

function canSee(app: StandIn, viewerId: string, p: Proposal): boolean {
  return p.tenantId === viewerId || p.proposedByUserId === viewerId;
}

function decide(app: StandIn, viewerId: string, proposalId: string, decision: "approve" | "reject", note?: string, amended?: unknown): ProposalOut {
  const p = app.state.proposals.get(proposalId);
  if (!p || !canSee(app, viewerId, p)) throw notFound("Proposal");
  if (p.tenantId !== viewerId) throw deny("owner_only");
  if (p.state !== "pending") throw new TRPCError({ code: "CONFLICT", message: "This proposal was already decided." });
  const now = app.now();
  const at = toInstant(now);
  p.decidedByUserId = viewerId; p.decidedAt = at; p.decisionNote = note ?? null; p.updatedAt = at;
  const log = (action: string) => appendAudit(app.state, p.tenantId, now, {
    actorType: "user", actorId: viewerId, delegationId: null, action, target: { type: "proposal", id: p.id },
    before: null, after: null, commandId: p.commandId, proposalId: p.id, undoOfAuditEventId: null,
  });
  if (decision === "reject") {
    p.state = "rejected";
    log("proposal.reject");
  } else {
    log("proposal.approve");
    const change: Change = {
      op: p.op, scope: p.scope, calendarId: p.calendarId, targetEventId: p.targetEventId, targetInstanceId: p.targetInstanceId,
      payload: amended ?? p.payload,
    };
    try {
      const { result } = commit(app, p.tenantId, change, p.proposedByUserId, p.delegationId, p.id);
      p.state = "applied";
      p.commandId = result.kind === "applied" ? result.id : null;
      log("proposal.apply");
    } catch {
      p.state = "apply_failed";
      log("proposal.apply_failed");
    }
  }
  const owner = app.state.users.get(p.tenantId);
  const title = proposalView(app, p).targetTitle ?? "your proposal";
  const nid = newId(now);
  app.state.notifications.set(nid, {
    id: nid, userId: p.proposedByUserId, tenantId: p.tenantId, category: "decision",
    title: `${owner?.name ?? owner?.email ?? "The owner"} ${p.state === "rejected" ? "rejected" : "approved"} “${title}”`.slice(0, 200),
    body: p.decisionNote ?? "", link: null, data: null, channels: ["in_app"], readAt: null, expiresAt: null, createdAt: at,
  });
  return { ...p } as unknown as ProposalOut;
}

export const proposalsRouter = router({
  list: authedProcedure.input(ProposalListInput).output(C.ProposalPage).query(({ ctx, input }) => {
    const access = requireAccess(ctx.app, ctx.userId, input.principalId);
    const states = input.states ? new Set(input.states) : null;
    const items = [...ctx.app.state.proposals.values()]
      .filter((p) => p.tenantId === input.principalId && (access.kind === "owner" || p.proposedByUserId === ctx.userId))
      .filter((p) => !states || states.has(p.state))
      .sort((a, b) => parseInstant(b.createdAt) - parseInstant(a.createdAt))
      .map((p) => proposalView(ctx.app, p));
    return page(items, input.cursor, input.limit);
  }),

  get: authedProcedure.input(ProposalIdInput).output(C.ProposalView).query(({ ctx, input }) => {
    const p = ctx.app.state.proposals.get(input.proposalId);
    if (!p || !canSee(ctx.app, ctx.userId, p)) throw notFound("Proposal");
    return proposalView(ctx.app, p);
  }),

  decide: authedProcedure.input(DecideInput).output(C.Proposal).mutation(({ ctx, input }) =>
    decide(ctx.app, ctx.userId, input.proposalId, input.decision, input.note, input.amendedPayload)),

  decideMany: authedProcedure.input(DecideManyInput).output(C.ProposalDecideManyResult).mutation(({ ctx, input }) => {
    let decided = 0;
    const failed: string[] = [];
    for (const id of input.proposalIds) {
      try { decide(ctx.app, ctx.userId, id, input.decision); decided += 1; } catch { failed.push(id); }
    }
    return { decided, failed };
  }),

  withdraw: authedProcedure.input(ProposalIdInput).output(C.Proposal).mutation(({ ctx, input }) => {
    const p = ctx.app.state.proposals.get(input.proposalId);
    if (!p || !canSee(ctx.app, ctx.userId, p)) throw notFound("Proposal");
    if (p.proposedByUserId !== ctx.userId) throw new TRPCError({ code: "FORBIDDEN", message: "Only the person who proposed it can withdraw it." });
    if (p.state !== "pending") throw new TRPCError({ code: "CONFLICT", message: "This proposal was already decided." });
    const now = ctx.app.now();
    p.state = "withdrawn"; p.updatedAt = toInstant(now);
    appendAudit(ctx.app.state, p.tenantId, now, {
      actorType: "user", actorId: ctx.userId, delegationId: p.delegationId, action: "proposal.withdraw", target: { type: "proposal", id: p.id },
      before: null, after: null, commandId: null, proposalId: p.id, undoOfAuditEventId: null,
    });
    return { ...p } as unknown as ProposalOut;
  }),
});

export const notificationsRouter = router({
  list: authedProcedure.input(NotificationListInput).output(C.NotificationPage).query(({ ctx, input }) => {
    const mine = [...ctx.app.state.notifications.values()].filter((n) => n.userId === ctx.userId)
      .sort((a, b) => parseInstant(b.createdAt) - parseInstant(a.createdAt));
    const unreadCount = mine.filter((n) => n.readAt === null).length;
    const items = input.unreadOnly ? mine.filter((n) => n.readAt === null) : mine;
    const p = page(items.map((n) => ({ ...n })), input.cursor, input.limit);
    return { ...p, unreadCount };
  }),

  markRead: authedProcedure.input(MarkReadInput).output(C.MarkReadResult).mutation(({ ctx, input }) => {
    const at = toInstant(ctx.app.now());
    const ids = "ids" in input ? new Set<string>(input.ids) : null;
    let updated = 0;
    for (const n of ctx.app.state.notifications.values()) {
      if (n.userId !== ctx.userId || n.readAt !== null || (ids && !ids.has(n.id))) continue;
      n.readAt = at;
      updated += 1;
    }
    return { updated };
  }),

  prefs: authedProcedure.output(C.NotificationPrefs).query(({ ctx }) => structuredClone(ctx.app.state.prefs.get(ctx.userId)!)),

  updatePrefs: authedProcedure.input(UpdatePrefsInput).mutation(({ ctx, input }) => {
    const prefs = ctx.app.state.prefs.get(ctx.userId)!;
    if (input.categories) for (const [k, v] of Object.entries(input.categories)) if (v) prefs.categories[k as keyof typeof prefs.categories] = { ...v };
    if (input.emailDigest !== undefined) prefs.emailDigest = input.emailDigest;
    if (input.quietHours !== undefined) prefs.quietHours = input.quietHours;
    prefs.updatedAt = toInstant(ctx.app.now());
    return ok;
  }),

  registerPush: authedProcedure.input(PushSubscriptionInput).mutation(({ ctx, input }) => {
    const at = toInstant(ctx.app.now());
    const existing = ctx.app.state.push.get(input.endpoint);
    ctx.app.state.push.set(input.endpoint, {
      id: existing?.id ?? newId(ctx.app.now()), userId: ctx.userId, endpoint: input.endpoint, keys: { ...input.keys },
      userAgent: input.userAgent ?? null, lastUsedAt: null, createdAt: existing?.createdAt ?? at, updatedAt: at,
    });
    return ok;
  }),

  unregisterPush: authedProcedure.input(UnregisterPushInput).mutation(({ ctx, input }) => {
    const s = ctx.app.state.push.get(input.endpoint);
    if (s && s.userId === ctx.userId) ctx.app.state.push.delete(input.endpoint);
    return ok;
  }),
});

function auditRows(app: StandIn, viewerId: string, principalId: string) {
  const access = requireAccess(app, viewerId, principalId);
  if (access.kind !== "owner") throw deny("owner_only");
  return app.state.audit.filter((a) => a.tenantId === principalId).sort((a, b) => b.seq - a.seq);
}

export const auditRouter = router({
  list: authedProcedure.input(AuditListInput).output(C.Page(C.AuditEvent)).query(({ ctx, input }) => {
    const actions = input.actions ? new Set<string>(input.actions) : null;
    const from = input.from ? parseInstant(input.from) : -Infinity;
    const to = input.to ? parseInstant(input.to) : Infinity;
    const items = auditRows(ctx.app, ctx.userId, input.principalId).filter((a) =>
      (!input.targetType || a.target.type === input.targetType) && (!input.targetId || a.target.id === input.targetId) &&
      (!input.actorId || a.actorId === input.actorId) && (!input.delegationId || a.delegationId === input.delegationId) &&
      (!actions || actions.has(a.action)) && parseInstant(a.at) >= from && parseInstant(a.at) < to);
    return page(items.map((a) => structuredClone(a) as unknown as AuditOut), input.cursor, input.limit);
  }),

  export: authedProcedure.input(AuditExportInput).output(C.ExportLink).mutation(({ ctx, input }) => {
    auditRows(ctx.app, ctx.userId, input.principalId);
    if (parseInstant(input.to) <= parseInstant(input.from)) throw new TRPCError({ code: "BAD_REQUEST", message: "to must be after from" });
    const token = secretToken(24);
    const expiresAt = ctx.app.now() + 15 * 60_000;
    ctx.app.auditExports.set(token, { userId: ctx.userId, principalId: input.principalId, from: input.from, to: input.to, format: input.format, expiresAt });
    appendAudit(ctx.app.state, input.principalId, ctx.app.now(), {
      actorType: "user", actorId: ctx.userId, delegationId: null, action: "account.export", target: { type: "user", id: ctx.userId },
      before: null, after: null, commandId: null, proposalId: null, undoOfAuditEventId: null,
    });
    return { url: `${ctx.app.baseUrl}/audit/export/${token}`, expiresAt: toInstant(expiresAt) };
  }),
});

export { auditRows };

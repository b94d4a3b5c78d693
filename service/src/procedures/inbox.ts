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
import { checkProposalTarget, commit, ProposalTargetGone, settleProposal, type Change } from "./writes";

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

/** Proposals still waiting past their end become `expired`; the service's expiry job does this at once. */
export function expireDue(app: StandIn): void {
  const now = app.now();
  for (const p of app.state.proposals.values()) {
    if (p.state !== "pending" || parseInstant(p.expiresAt) > now) continue;
    p.state = "expired"; p.updatedAt = toInstant(now);
    appendAudit(app.state, p.tenantId, now, {
      actorType: "system", actorId: null, delegationId: null, action: "proposal.expire", target: { type: "proposal", id: p.id },
      before: null, after: null, commandId: null, proposalId: p.id, undoOfAuditEventId: null,
    });
  }
}

/** An edited payload must fit what the proposal does: a draft to add, the times of a move, a patch of an update. */
function checkAmended(p: Proposal, amended: unknown): unknown {
  if (amended === undefined) return p.payload;
  const schema = p.op === "create" ? C.EventDraft : p.op === "move" ? C.eventTimesSchema : p.op === "update" ? C.EventPatch : null;
  if (!schema) throw new TRPCError({ code: "BAD_REQUEST", message: "A deletion has nothing to edit." });
  const parsed = schema.safeParse(amended);
  if (!parsed.success) throw new TRPCError({ code: "BAD_REQUEST", message: `The edited proposal does not fit a ${p.op}: ${parsed.error.issues[0]?.message ?? "invalid"}` });
  return parsed.data;
}

interface DecideOptions {
  decision: "approve" | "reject";
  note?: string | undefined;
  amended?: unknown;
  /** Approving several at once leaves a proposal it cannot write as it was (pending) and refuses it. */
  leaveStale?: boolean;
}

function decide(app: StandIn, viewerId: string, proposalId: string, o: DecideOptions): ProposalOut {
  expireDue(app);
  const p = app.state.proposals.get(proposalId);
  if (!p || !canSee(app, viewerId, p)) throw notFound("Proposal");
  if (p.tenantId !== viewerId) throw deny("owner_only");
  if (p.state !== "pending") throw new TRPCError({ code: "CONFLICT", message: p.state === "expired" ? "This proposal expired." : "This proposal was already decided." });
  const payload = o.decision === "approve" ? checkAmended(p, o.amended) : p.payload;
  let stale: ProposalTargetGone | null = null;
  if (o.decision === "approve") {
    try { checkProposalTarget(app, p); } catch (e) {
      if (!(e instanceof ProposalTargetGone)) throw e;
      if (o.leaveStale) throw new TRPCError({ code: "CONFLICT", message: e.message });
      stale = e;
    }
  }
  const now = app.now();
  const at = toInstant(now);
  p.decidedByUserId = viewerId; p.decidedAt = at; p.decisionNote = o.note ?? null; p.updatedAt = at;
  const log = (action: string, after: unknown) => appendAudit(app.state, p.tenantId, now, {
    actorType: "user", actorId: viewerId, delegationId: null, action, target: { type: "proposal", id: p.id },
    before: null, after, commandId: null, proposalId: p.id, undoOfAuditEventId: null,
  });
  if (o.decision === "reject") {
    p.state = "rejected";
    log("proposal.reject", { note: p.decisionNote });
  } else {
    log("proposal.approve", { amended: o.amended !== undefined });
    const change: Change = {
      op: p.op, scope: p.scope, calendarId: p.calendarId, targetEventId: p.targetEventId, targetInstanceId: p.targetInstanceId, payload,
    };
    const cal = app.state.calendars.get(p.calendarId);
    const conn = cal ? app.state.connections.get(cal.connectionId) : undefined;
    if (stale) settleProposal(app, p, { failed: stale.reason });
    else if (conn && conn.status !== "active" && conn.status !== "rate_limited") {
      // Written when the connection reaches its provider again.
      p.state = "approved";
      app.state.outbox.push({
        commandId: newId(now), connectionId: conn.id, principalId: p.tenantId, viewerId: p.proposedByUserId, delegationId: p.delegationId,
        change: structuredClone(change), proposalId: p.id,
      });
    } else {
      try {
        const { result } = commit(app, p.tenantId, change, p.proposedByUserId, p.delegationId, p.id);
        settleProposal(app, p, { commandId: result.id ?? newId(now) });
      } catch (e) {
        if (e instanceof TRPCError && e.code === "BAD_REQUEST") throw e;
        settleProposal(app, p, { failed: "not_found" });
      }
    }
  }
  const owner = app.state.users.get(p.tenantId);
  const title = proposalView(app, p).targetTitle ?? "your proposal";
  const nid = newId(now);
  app.state.notifications.set(nid, {
    id: nid, userId: p.proposedByUserId, tenantId: p.tenantId, category: "decision",
    title: `${owner?.name ?? owner?.email ?? "The owner"} ${p.state === "rejected" ? "declined" : "approved"} “${title}”`.slice(0, 200),
    body: p.decisionNote ?? "", link: `/inbox/${p.id}`, data: null, channels: ["in_app"], readAt: null, expiresAt: null, createdAt: at,
  });
  return { ...p } as unknown as ProposalOut;
}

export const proposalsRouter = router({
  list: authedProcedure.input(ProposalListInput).output(C.ProposalPage).query(({ ctx, input }) => {
    expireDue(ctx.app);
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
    expireDue(ctx.app);
    const p = ctx.app.state.proposals.get(input.proposalId);
    if (!p || !canSee(ctx.app, ctx.userId, p)) throw notFound("Proposal");
    return proposalView(ctx.app, p);
  }),

  decide: authedProcedure.input(DecideInput).output(C.Proposal).mutation(({ ctx, input }) =>
    decide(ctx.app, ctx.userId, input.proposalId, { decision: input.decision, note: input.note, amended: input.amendedPayload })),

  decideMany: authedProcedure.input(DecideManyInput).output(C.ProposalDecideManyResult).mutation(({ ctx, input }) => {
    let decided = 0;
    const failed: string[] = [];
    for (const id of input.proposalIds) {
      try { decide(ctx.app, ctx.userId, id, { decision: input.decision, leaveStale: true }); decided += 1; } catch { failed.push(id); }
    }
    return { decided, failed };
  }),

  withdraw: authedProcedure.input(ProposalIdInput).output(C.Proposal).mutation(({ ctx, input }) => {
    expireDue(ctx.app);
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
    // Push services answer only over https; anything else would have the service post to an arbitrary address.
    if (new URL(input.endpoint).protocol !== "https:") throw new TRPCError({ code: "BAD_REQUEST", message: "A push endpoint must be an https address." });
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

/** The owner reads the whole log; a delegate reads only its own entries on the owner's calendars. */
function auditRows(app: StandIn, viewerId: string, principalId: string) {
  const access = requireAccess(app, viewerId, principalId);
  return app.state.audit.filter((a) => a.tenantId === principalId && (access.kind === "owner" || a.actorId === viewerId))
    .sort((a, b) => b.seq - a.seq);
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
    if (requireAccess(ctx.app, ctx.userId, input.principalId).kind !== "owner") throw deny("owner_only");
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

import { TRPCError } from "@trpc/server";
import { newId } from "../lib/ids";
import { addDays, daysBetween, parseInstant, toInstant } from "../lib/time";
import { grantFor, hiddenByGrantFilter, showsOnlyBusy, type PrincipalAccess } from "../store/access";
import { truncateRule } from "../store/recurrence";
import { contentHashOf } from "../store/seed";
import { appendAudit, auditSnapshot, nextEtag, type OutboxChange, type State, type UndoEntry } from "../store/state";
import type { Attendee, EventTime, Grant, Proposal, StoredEvent, WriteResult } from "../store/types";
import { instanceIdOf, materialise, timeKey, timeMs, type Materialised } from "../store/views";
import type { EventDraftT, EventPatchT } from "../schemas";
import type { StandIn } from "../app";
import { deny } from "../trpc/init";
import { notFound, requireAccess } from "./helpers";

const DAY = 86_400_000;

/** A change ready to run: what it touches, and how to run it. */
export type Change = OutboxChange;

export interface Target {
  record: StoredEvent;
  master: StoredEvent | null;
  occurrence: Materialised | null;
}


function clone(e: StoredEvent): StoredEvent {
  return structuredClone(e);
}

export function findTarget(app: StandIn, principalId: string, eventId: string, instanceId: string | null): Target {
  const record = app.state.events.get(eventId);
  if (!record || record.deletedAt !== null || record.tenantId !== principalId) throw notFound("Event");
  const master = record.kind === "exception" && record.masterId ? app.state.events.get(record.masterId) ?? null : record.kind === "master" ? record : null;
  if (!instanceId) return { record, master, occurrence: null };
  const now = app.now();
  const seriesId = master?.id ?? record.id;
  // Only this series is expanded: a write looks at the event it changes, not at the whole calendar.
  const occ = materialise(app.state, new Set([record.calendarId]), now - 800 * DAY, now + 800 * DAY, new Set([seriesId]))
    .find((m) => m.instanceId === instanceId);
  if (!occ) throw notFound("Occurrence");
  if (occ.event.id !== record.id && occ.master?.id !== seriesId) throw notFound("Occurrence");
  return { record: occ.event, master: occ.master, occurrence: occ };
}

function guestsOf(list: EventDraftT["attendees"]): Attendee[] {
  return (list ?? []).map((g) => ({
    email: g.email, name: g.name ?? null, response: g.response ?? "needs_action", isOrganizer: false,
    isOptional: g.isOptional ?? false, isSelf: false,
  }));
}

function touch(state: State, e: StoredEvent, nowMs: number): void {
  state.events.touch(e.id);
  e.updatedAt = toInstant(nowMs);
  e.providerUpdatedAt = e.updatedAt;
  e.providerIds = { ...e.providerIds, etag: nextEtag(state) };
  e.contentHash = contentHashOf(e);
}

function checkSpan(start: EventTime, end: EventTime): void {
  if (("date" in start) !== ("date" in end)) throw new TRPCError({ code: "BAD_REQUEST", message: "start and end must both be timed or both be all-day" });
  if ("date" in start && "date" in end && end.date <= start.date) throw new TRPCError({ code: "BAD_REQUEST", message: "all-day end date is exclusive and must be after the start date" });
  if (timeMs(end) < timeMs(start)) throw new TRPCError({ code: "BAD_REQUEST", message: "end precedes start" });
}

function shift(t: EventTime, deltaMs: number): EventTime {
  if ("date" in t) return { date: addDays(t.date, Math.round(deltaMs / DAY)) };
  return { instant: toInstant(parseInstant(t.instant) + deltaMs), timeZone: t.timeZone };
}

/** New start and end after a patch that may carry only one of them. */
function patchedTimes(cur: { start: EventTime; end: EventTime }, start?: EventTime, end?: EventTime) {
  if (start && end) return { start, end };
  if (start) {
    // Moving only the start keeps the length, so the end never falls before it.
    if (("date" in start) !== ("date" in cur.start)) throw new TRPCError({ code: "BAD_REQUEST", message: "start and end must both be timed or both be all-day" });
    return { start, end: shift(cur.end, timeMs(start) - timeMs(cur.start)) };
  }
  if (end) return { start: cur.start, end };
  return { start: cur.start, end: cur.end };
}

function applyFields(e: StoredEvent, p: EventPatchT): void {
  if (p.title !== undefined) e.title = p.title;
  if (p.description !== undefined) e.description = p.description;
  if (p.location !== undefined) e.location = p.location;
  if (p.status !== undefined) e.status = p.status;
  if (p.visibility !== undefined) e.visibility = p.visibility;
  if (p.transparency !== undefined) e.transparency = p.transparency;
  if (p.categories !== undefined) e.categories = [...p.categories];
  if (p.attendees !== undefined) e.attendees = guestsOf(p.attendees);
  if (p.conferenceUrl !== undefined) e.conferenceUrl = p.conferenceUrl;
}

interface Applied { eventId: string; primary: StoredEvent; before: StoredEvent | null; undo: UndoEntry }

/** Runs a change against the store. */
export function applyChange(app: StandIn, principalId: string, change: Change, actorId: string): Applied {
  const state = app.state;
  const now = app.now();
  const restore: StoredEvent[] = [];
  const created: string[] = [];
  // Called before every change of a stored record, which is then saved with the request.
  const saveBefore = (e: StoredEvent) => {
    state.events.touch(e.id);
    if (!restore.some((r) => r.id === e.id) && !created.includes(e.id)) restore.push(clone(e));
  };
  const finish = (primary: StoredEvent, before: StoredEvent | null): Applied => {
    const etagsAfter: Record<string, string | null> = {};
    for (const id of [...restore.map((r) => r.id), ...created]) etagsAfter[id] = state.events.get(id)?.providerIds.etag ?? null;
    return { eventId: primary.id, primary, before, undo: { restore, created, etagsAfter } };
  };

  if (change.op === "create") {
    const d = change.payload as EventDraftT;
    checkSpan(d.start, d.end);
    const at = toInstant(now);
    const e: StoredEvent = {
      id: newId(now), tenantId: principalId, calendarId: change.calendarId, kind: d.rrule ? "master" : "single", masterId: null,
      originalStart: null, rrule: d.rrule ?? null, exdates: [], title: d.title, description: d.description ?? null,
      location: d.location ?? null, start: d.start, end: d.end, status: d.status ?? "confirmed", visibility: d.visibility ?? "default",
      transparency: d.transparency ?? "opaque", categories: d.categories ?? [], organizer: null, attendees: guestsOf(d.attendees),
      conferenceUrl: d.conferenceUrl ?? null, providerIds: { providerEventId: `pev-${newId(now)}`, iCalUid: null, etag: null },
      contentHash: "", providerUpdatedAt: at, deletedAt: null, createdAt: at, updatedAt: at, createdByUserId: actorId,
    };
    const owner = state.users.get(principalId);
    if (owner && e.attendees.length > 0) e.organizer = { email: owner.email, name: owner.name, isSelf: false };
    touch(state, e, now);
    state.events.set(e.id, e);
    created.push(e.id);
    return finish(e, null);
  }

  const target = findTarget(app, principalId, change.targetEventId!, change.targetInstanceId);
  const series = target.master;
  const occ = target.occurrence;
  const isFirst = !!(series && occ?.originalStart && timeKey(occ.originalStart) === timeKey(series.start));
  const scope = !series ? "series" : change.scope === "following" && (isFirst || !occ) ? "series" : change.scope;

  if (change.op === "delete") {
    if (!series) {
      saveBefore(target.record);
      target.record.deletedAt = toInstant(now);
      touch(state, target.record, now);
      return finish(target.record, restore[0]!);
    }
    saveBefore(series);
    if (scope === "series") {
      for (const e of state.events.values()) if (e.masterId === series.id && e.deletedAt === null) { saveBefore(e); e.deletedAt = toInstant(now); }
      series.deletedAt = toInstant(now);
    } else if (scope === "instance") {
      series.exdates = [...series.exdates, occ!.originalStart!];
      if (target.record.kind === "exception") { saveBefore(target.record); target.record.deletedAt = toInstant(now); }
    } else {
      series.rrule = truncateRule(series.rrule!, occ!.originalStart!);
      for (const e of state.events.values()) {
        if (e.masterId === series.id && e.originalStart && timeMs(e.originalStart) >= timeMs(occ!.originalStart!)) { saveBefore(e); e.deletedAt = toInstant(now); }
      }
    }
    touch(state, series, now);
    return finish(series, restore[0]!);
  }

  // update and move
  const patch: EventPatchT = change.op === "move" ? (change.payload as { start: EventTime; end: EventTime }) : (change.payload as EventPatchT);
  const occStart = occ ? occ.start : target.record.start;
  const occEnd = occ ? occ.end : target.record.end;
  const times = patchedTimes({ start: occStart, end: occEnd }, patch.start, patch.end);
  checkSpan(times.start, times.end);
  const timesChanged = patch.start !== undefined || patch.end !== undefined;

  if (!series || (scope === "series" && target.record.kind !== "exception" && !occ)) {
    const e = series ?? target.record;
    saveBefore(e);
    applyFields(e, patch);
    if (timesChanged) { e.start = times.start; e.end = times.end; }
    if (patch.rrule !== undefined && e.kind !== "exception") {
      e.rrule = patch.rrule;
      e.kind = patch.rrule ? "master" : "single";
      if (!patch.rrule) e.exdates = [];
    }
    touch(state, e, now);
    return finish(e, restore[0]!);
  }

  if (scope === "instance") {
    let ex = target.record.kind === "exception" ? target.record : null;
    if (ex) saveBefore(ex);
    else {
      const at = toInstant(now);
      ex = {
        ...clone(series), id: newId(now), kind: "exception", masterId: series.id, originalStart: occ!.originalStart, rrule: null,
        exdates: [], start: occStart, end: occEnd, createdAt: at,
        providerIds: { ...series.providerIds, providerEventId: `pev-${newId(now)}` },
      };
      state.events.set(ex.id, ex);
      created.push(ex.id);
    }
    applyFields(ex, patch);
    ex.start = times.start;
    ex.end = times.end;
    touch(state, ex, now);
    return finish(ex, restore[0] ?? null);
  }

  if (scope === "series") {
    saveBefore(series);
    applyFields(series, patch);
    if (timesChanged) {
      if (("date" in times.start) === ("date" in series.start)) {
        const delta = timeMs(times.start) - timeMs(occStart);
        const length = timeMs(times.end) - timeMs(times.start);
        series.start = shift(series.start, delta);
        series.end = "date" in series.start
          ? { date: addDays(series.start.date, Math.max(1, daysBetween((times.start as { date: string }).date, (times.end as { date: string }).date))) }
          : { instant: toInstant(timeMs(series.start) + length), timeZone: "timeZone" in times.end ? times.end.timeZone : (series.start as { timeZone: string }).timeZone };
      } else {
        series.start = times.start;
        series.end = times.end;
      }
    }
    if (patch.rrule !== undefined) {
      series.rrule = patch.rrule;
      if (!patch.rrule) { series.kind = "single"; series.exdates = []; }
    }
    touch(state, series, now);
    return finish(series, restore[0]!);
  }

  // following: end the series before this occurrence and start a new one from it.
  saveBefore(series);
  const at = toInstant(now);
  const originalRule = series.rrule!;
  series.rrule = truncateRule(originalRule, occ!.originalStart!);
  touch(state, series, now);
  const next: StoredEvent = {
    ...clone(series), id: newId(now), rrule: originalRule.split(";").filter((p) => !p.startsWith("COUNT=")).join(";"),
    exdates: series.exdates.filter((x) => timeMs(x) >= timeMs(occ!.originalStart!)), start: times.start, end: times.end,
    createdAt: at, providerIds: { providerEventId: `pev-${newId(now)}`, iCalUid: null, etag: null }, createdByUserId: actorId,
  };
  if (patch.rrule !== undefined) next.rrule = patch.rrule;
  if (!next.rrule) next.kind = "single";
  applyFields(next, patch);
  touch(state, next, now);
  state.events.set(next.id, next);
  created.push(next.id);
  for (const e of state.events.values()) {
    if (e.masterId === series.id && e.originalStart && timeMs(e.originalStart) >= timeMs(occ!.originalStart!)) { saveBefore(e); e.deletedAt = at; }
  }
  return finish(next, restore[0]!);
}

const AUDIT_ACTION = { create: "event.create", update: "event.update", move: "event.move", delete: "event.delete" } as const;

/** Sends the writes held for a connection now that it reaches its provider again. */
export function flushOutbox(app: StandIn, connectionId: string): void {
  const due = app.state.outbox.filter((o) => o.connectionId === connectionId);
  app.state.outbox = app.state.outbox.filter((o) => o.connectionId !== connectionId);
  for (const o of due) {
    const proposal = o.proposalId ? app.state.proposals.get(o.proposalId) : undefined;
    try {
      if (proposal) checkProposalTarget(app, proposal);
      const { result } = commit(app, o.principalId, o.change, o.viewerId, o.delegationId, o.proposalId ?? null);
      if (proposal) settleProposal(app, proposal, { commandId: result.id ?? o.commandId });
    } catch (e) {
      // The target went away or changed meanwhile.
      if (proposal) settleProposal(app, proposal, { failed: e instanceof ProposalTargetGone ? e.reason : "changed" });
    }
  }
}

/** Why an approved proposal could not be written: its event was deleted or changed since it was proposed. */
export class ProposalTargetGone extends Error {
  constructor(readonly reason: "not_found" | "changed") { super(reason === "not_found" ? "The event was deleted meanwhile." : "The event changed meanwhile."); }
}

/** A proposal is written only over the event as it was when proposed. */
export function checkProposalTarget(app: StandIn, p: Proposal): void {
  if (p.op === "create" || !p.targetEventId) return;
  const e = app.state.events.get(p.targetEventId);
  if (!e || e.deletedAt !== null || e.tenantId !== p.tenantId) throw new ProposalTargetGone("not_found");
  if (p.baseEtag !== null && e.providerIds.etag !== p.baseEtag) throw new ProposalTargetGone("changed");
}

/** Marks an approved proposal written (`applied`) or not (`apply_failed`), and logs which. */
export function settleProposal(app: StandIn, p: Proposal, outcome: { commandId: string } | { failed: "not_found" | "changed" }): void {
  const now = app.now();
  p.updatedAt = toInstant(now);
  const failed = "failed" in outcome;
  p.state = failed ? "apply_failed" : "applied";
  if (!failed) p.commandId = outcome.commandId;
  appendAudit(app.state, p.tenantId, now, {
    actorType: "system", actorId: null, delegationId: null, action: failed ? "proposal.apply_failed" : "proposal.apply",
    target: { type: "proposal", id: p.id }, before: null, after: failed ? { reason: outcome.failed } : null,
    commandId: failed ? null : outcome.commandId, proposalId: p.id, undoOfAuditEventId: null,
  });
}

/** Applies a change now, records it in the audit chain, and answers `applied`. */
export function commit(app: StandIn, principalId: string, change: Change, actorId: string, delegationId: string | null,
  proposalId: string | null): { result: WriteResult; applied: Applied } {
  const commandId = newId(app.now());
  const applied = applyChange(app, principalId, change, actorId);
  const a = appendAudit(app.state, principalId, app.now(), {
    actorType: "user", actorId, delegationId, action: AUDIT_ACTION[change.op], target: { type: "event", id: applied.eventId },
    before: auditSnapshot(applied.before), after: auditSnapshot(app.state.events.get(applied.eventId)), commandId, proposalId, undoOfAuditEventId: null,
  });
  app.state.undoLog.set(a.id, applied.undo);
  return { result: { kind: "applied", id: commandId, eventId: applied.eventId }, applied };
}

export interface WriteRequest {
  viewerId: string;
  principalId: string;
  clientRequestId: string;
  change: Change;
  baseEtag: string | null;
  addsGuests: boolean;
}

function judge(app: StandIn, access: Exclude<PrincipalAccess, { kind: "denied" }>, req: WriteRequest, target: Target | null):
  { grant: Grant | null; propose: boolean } {
  const calendar = app.state.calendars.get(req.change.calendarId);
  if (!calendar || calendar.tenantId !== req.principalId) throw notFound("Calendar");
  const op = req.change.op;
  const refusal = op === "create" ? "no_create" : op === "delete" ? "no_delete" : "no_edit";
  if (access.kind === "owner") {
    if (!calendar.capabilities.writable) throw deny(refusal, "This calendar is read-only.");
    return { grant: null, propose: false };
  }
  const grant = grantFor(app.state, access.delegation.id, calendar.id);
  if (!grant || grant.visibility === "none") throw deny("no_grant");
  if (!calendar.capabilities.writable) throw deny(refusal, "This calendar is read-only.");
  if (target && (showsOnlyBusy(grant.visibility) || hiddenByGrantFilter(grant, target.record))) throw deny("hidden");
  const own = target ? target.record.createdByUserId === req.viewerId || target.master?.createdByUserId === req.viewerId : true;
  if (op === "create" && !grant.canCreate) throw deny("no_create");
  if (op === "update" || op === "move") {
    if (!grant.canEditAll && !(grant.canEditOwn && own)) throw deny(grant.canEditOwn ? "not_own" : "no_edit");
  }
  if (op === "delete" && !grant.canDeleteAll && !(grant.canDeleteOwn && own)) throw deny(grant.canDeleteOwn ? "not_own" : "no_delete");
  if (req.addsGuests && !grant.canInvite) throw deny("no_invite");
  return { grant, propose: grant.mode === "propose" || (req.addsGuests && grant.requiresApprovalForInvites) };
}

export function createProposal(app: StandIn, tenantId: string, delegationId: string, grant: Grant, proposerId: string,
  change: Change, baseEtag: string | null, restore = false): Proposal {
  const now = app.now();
  const at = toInstant(now);
  const p: Proposal = {
    id: newId(now), tenantId, delegationId, calendarId: change.calendarId, proposedByUserId: proposerId, grantVersion: grant.version,
    baseEtag, state: "pending", note: null, decidedByUserId: null, decidedAt: null, decisionNote: null, commandId: null,
    expiresAt: toInstant(now + 14 * DAY), createdAt: at, updatedAt: at, op: change.op === "move" ? "move" : change.op,
    scope: change.op === "create" ? "series" : change.scope, targetEventId: change.targetEventId, targetInstanceId: change.targetInstanceId,
    payload: change.payload ?? null,
  };
  app.state.proposals.set(p.id, p);
  const proposer = app.state.users.get(proposerId);
  const title = change.op === "create" ? (change.payload as EventDraftT).title : app.state.events.get(change.targetEventId ?? "")?.title ?? "an event";
  const verb = restore ? "proposed restoring" : change.op === "create" ? "proposed" : change.op === "delete" ? "proposed deleting" : change.op === "move" ? "proposed moving" : "proposed changing";
  const nid = newId(now);
  app.state.notifications.set(nid, {
    id: nid, userId: tenantId, tenantId, category: "proposal", title: `${proposer?.name ?? proposer?.email ?? "Someone"} ${verb} “${title}”`.slice(0, 200),
    body: "Open it to approve or reject.", link: `/inbox/${p.id}`, data: null, channels: ["in_app"], readAt: null, expiresAt: null, createdAt: at,
  });
  appendAudit(app.state, tenantId, now, {
    actorType: "user", actorId: proposerId, delegationId, action: "proposal.create", target: { type: "proposal", id: p.id },
    before: null, after: { op: p.op, title, restore }, commandId: null, proposalId: p.id, undoOfAuditEventId: null,
  });
  return p;
}

/** A change of a repeating series may use only the scopes its calendar's provider supports. */
function checkScope(app: StandIn, change: Change, target: Target | null): void {
  if (!target?.master) return;
  const supported = app.state.calendars.get(change.calendarId)?.capabilities.recurrenceScopes ?? [];
  if (supported.length > 0 && !supported.includes(change.scope)) {
    throw new TRPCError({ code: "BAD_REQUEST", message: `This calendar can only change ${supported.join(" or ")} of a repeating event.` });
  }
}

/** The write path every write procedure shares: idempotency, rights, etags, proposals and the outbox. */
export function write(app: StandIn, req: WriteRequest): WriteResult {
  const key = `${req.viewerId}|${req.clientRequestId}`;
  const earlier = app.state.writes.get(key);
  if (earlier) return earlier;
  const access = requireAccess(app, req.viewerId, req.principalId);
  const target = req.change.op === "create" ? null : findTarget(app, req.principalId, req.change.targetEventId!, req.change.targetInstanceId);
  if (target) req.change.calendarId = target.record.calendarId;
  const verdict = judge(app, access, req, target);
  checkScope(app, req.change, target);
  let result: WriteResult;
  const currentEtag = target ? target.record.providerIds.etag : null;
  if (target && req.baseEtag !== null && req.baseEtag !== currentEtag) {
    result = { kind: "conflict", id: newId(app.now()), eventId: target.record.id, remoteEtag: currentEtag };
  } else if (verdict.propose && access.kind === "delegate") {
    result = { kind: "proposal", id: createProposal(app, req.principalId, access.delegation.id, verdict.grant!, req.viewerId, req.change, currentEtag).id };
  } else {
    const calendar = app.state.calendars.get(req.change.calendarId)!;
    const conn = app.state.connections.get(calendar.connectionId);
    const delegationId = access.kind === "delegate" ? access.delegation.id : null;
    if (conn && conn.status !== "active" && conn.status !== "rate_limited") {
      const commandId = newId(app.now());
      app.state.outbox.push({
        commandId, connectionId: conn.id, principalId: req.principalId, viewerId: req.viewerId, delegationId, change: structuredClone(req.change),
      });
      result = { kind: "queued", id: commandId, eventId: req.change.op === "create" ? null : target!.record.id, reason: "outbox" };
    } else {
      result = commit(app, req.principalId, req.change, req.viewerId, delegationId, null).result;
    }
  }
  app.state.writes.set(key, result);
  return result;
}

/** Earlier changes that left an event at `from` now find it at `to`. */
function followEtag(state: State, undoneId: string, eventId: string, from: string | null, to: string | null): void {
  for (const [auditId, entry] of state.undoLog) {
    if (auditId === undoneId || state.undone.has(auditId)) continue;
    if (Object.hasOwn(entry.etagsAfter, eventId) && entry.etagsAfter[eventId] === from) {
      entry.etagsAfter[eventId] = to;
      state.undoLog.touch(auditId);
    }
  }
}

/** The fields that put an event back as a stored copy shows it. */
function fieldsOf(e: StoredEvent): EventDraftT {
  return {
    title: e.title, start: e.start, end: e.end, description: e.description, location: e.location, status: e.status,
    visibility: e.visibility, transparency: e.transparency, categories: [...e.categories], conferenceUrl: e.conferenceUrl,
    attendees: e.attendees.filter((g) => !g.isOrganizer).map((g) => ({ email: g.email, name: g.name ?? undefined, isOptional: g.isOptional })),
    ...(e.rrule && e.kind !== "exception" ? { rrule: e.rrule } : {}),
  } as EventDraftT;
}

/**
 * A delegate's undo is a write under the grant it holds now: refused with the grant's reason when it no
 * longer allows the change, and sent as a proposal (returned) when the grant asks for approval.
 */
function judgeUndo(app: StandIn, access: Extract<PrincipalAccess, { kind: "delegate" }>, viewerId: string, principalId: string,
  action: string, entry: UndoEntry): Proposal | null {
  const before = entry.restore[0];
  if (!before) return null;
  const restoring = action === "event.delete";
  const change: Change = restoring
    ? { op: "create", scope: "series", calendarId: before.calendarId, targetEventId: null, targetInstanceId: null, payload: fieldsOf(before) }
    : { op: "update", scope: "series", calendarId: before.calendarId, targetEventId: before.id, targetInstanceId: null, payload: fieldsOf(before) };
  const target = restoring ? null : findTarget(app, principalId, before.id, null);
  const req: WriteRequest = { viewerId, principalId, clientRequestId: "", change, baseEtag: null, addsGuests: false };
  const verdict = judge(app, access, req, target);
  if (!verdict.propose) return null;
  return createProposal(app, principalId, access.delegation.id, verdict.grant!, viewerId, change,
    target ? target.record.providerIds.etag : null, restoring);
}

const UNDOABLE = new Set(["event.update", "event.move", "event.delete"]);

export function undo(app: StandIn, viewerId: string, principalId: string, auditEventId: string, clientRequestId: string): WriteResult {
  const key = `${viewerId}|${clientRequestId}`;
  const earlier = app.state.writes.get(key);
  if (earlier) return earlier;
  const access = requireAccess(app, viewerId, principalId);
  const a = app.state.audit.find((x) => x.id === auditEventId && x.tenantId === principalId);
  if (!a) throw notFound("Activity");
  if (!UNDOABLE.has(a.action)) throw new TRPCError({ code: "BAD_REQUEST", message: "This change can’t be undone." });
  if (access.kind !== "owner" && a.actorId !== viewerId) throw deny("owner_only", "Only the owner or the person who made a change can undo it.");
  if (app.state.undone.has(a.id)) throw new TRPCError({ code: "CONFLICT", message: "This change was already undone." });
  const entry = app.state.undoLog.get(a.id);
  if (!entry) throw new TRPCError({ code: "BAD_REQUEST", message: "This change can’t be undone." });
  for (const [id, etag] of Object.entries(entry.etagsAfter)) {
    if ((app.state.events.get(id)?.providerIds.etag ?? null) !== etag) {
      throw new TRPCError({ code: "CONFLICT", message: "The event changed since; it can’t be undone." });
    }
  }
  if (access.kind === "delegate") {
    const proposal = judgeUndo(app, access, viewerId, principalId, a.action, entry);
    if (proposal) {
      const result: WriteResult = { kind: "proposal", id: proposal.id };
      app.state.writes.set(key, result);
      return result;
    }
  }
  const now = app.now();
  for (const id of entry.created) app.state.events.delete(id);
  for (const r of entry.restore) {
    const back = clone(r);
    touch(app.state, back, now);
    app.state.events.set(back.id, back);
    // The event is as the earlier change left it, under a new etag: that change stays undoable.
    followEtag(app.state, a.id, r.id, r.providerIds.etag, back.providerIds.etag);
  }
  app.state.undone.add(a.id);
  const commandId = newId(now);
  const eventId = a.target.id;
  const restoredId = entry.restore[0]?.id ?? eventId;
  appendAudit(app.state, principalId, now, {
    actorType: "user", actorId: viewerId, delegationId: access.kind === "delegate" ? access.delegation.id : null,
    action: a.action === "event.delete" ? "event.restore" : a.action, target: { type: "event", id: restoredId },
    before: a.after, after: auditSnapshot(app.state.events.get(restoredId)), commandId, proposalId: null, undoOfAuditEventId: a.id,
  });
  const result: WriteResult = { kind: "applied", id: commandId, eventId: restoredId };
  app.state.writes.set(key, result);
  return result;
}

export { instanceIdOf };

import { TRPCError } from "@trpc/server";
import { newId, secretToken } from "../lib/ids";
import { toInstant } from "../lib/time";
import { calendarAccess, grantFor } from "../store/access";
import { appendAudit } from "../store/state";
import {
  BeginConnectInput, CalendarUpdateInput, ConnectionIdInput, IdInput, PrincipalInput, ReauthorizeInput, SetUpsertInput,
} from "../schemas";
import { authedProcedure, router } from "../trpc/init";
import { z } from "zod";
import { CalendarItem, CalendarSet, Connection, ConnectStart, SyncNowResult } from "@pellory/contract";
import type { StandIn } from "../app";
import type { ConnectStartRecord } from "../store/types";
import { notFound, ok, requireAccess, requireOwner } from "./helpers";
import { flushOutbox } from "./writes";

/** The calendars of a principal that the viewer may see, with the viewer's rights on each. */
export function visibleCalendars(app: StandIn, viewerId: string, principalId: string) {
  const access = requireAccess(app, viewerId, principalId);
  return [...app.state.calendars.values()].filter((c) => c.tenantId === principalId).flatMap((c) => {
    const conn = app.state.connections.get(c.connectionId);
    if (!conn || conn.status === "disconnected") return [];
    const grant = access.kind === "delegate" ? grantFor(app.state, access.delegation.id, c.id) : null;
    const rights = calendarAccess(access, grant, c);
    if (!rights) return [];
    return [{ ...c, capabilities: { ...c.capabilities, recurrenceScopes: [...c.capabilities.recurrenceScopes] }, provider: conn.provider, connectionStatus: conn.status, access: rights }];
  });
}

/** Connect starts in flight: state to who asked and for what. */
export const CONNECT_START_MS = 10 * 60_000;

export function beginConnectStart(app: StandIn, rec: Omit<ConnectStartRecord, "expiresAt">): { authorizeUrl: string; state: string } {
  const state = secretToken(24);
  app.connectStarts.set(state, { ...rec, expiresAt: app.now() + CONNECT_START_MS });
  return { authorizeUrl: `${app.baseUrl}/oauth/${rec.provider}/consent?state=${encodeURIComponent(state)}`, state };
}

function ownConnection(app: StandIn, userId: string, connectionId: string) {
  const c = app.state.connections.get(connectionId);
  if (!c || c.tenantId !== userId) throw notFound("Connection");
  return c;
}

export const calendarsRouter = router({
  list: authedProcedure.input(PrincipalInput).output(z.array(CalendarItem)).query(({ ctx, input }) => visibleCalendars(ctx.app, ctx.userId, input.principalId)),

  update: authedProcedure.input(CalendarUpdateInput).mutation(({ ctx, input }) => {
    const app = ctx.app;
    const c = app.state.calendars.get(input.calendarId);
    if (!c) throw notFound("Calendar");
    requireOwner(app, ctx.userId, c.tenantId);
    const before = { ...c };
    const p = input.patch;
    if (p.name !== undefined) c.name = p.name;
    if (p.color !== undefined) c.color = p.color;
    if (p.syncEnabled !== undefined) c.syncEnabled = p.syncEnabled;
    if (p.isDefault === true) {
      if (!c.capabilities.writable) throw new TRPCError({ code: "BAD_REQUEST", message: "A read-only calendar can’t be the default." });
      for (const other of app.state.calendars.values()) if (other.tenantId === c.tenantId) other.isDefault = false;
      c.isDefault = true;
    } else if (p.isDefault === false) c.isDefault = false;
    c.updatedAt = toInstant(app.now());
    appendAudit(app.state, c.tenantId, app.now(), {
      actorType: "user", actorId: ctx.userId, delegationId: null, action: "calendar.update", target: { type: "calendar", id: c.id },
      before, after: { ...c }, commandId: null, proposalId: null, undoOfAuditEventId: null,
    });
    return ok;
  }),
});

export const connectionsRouter = router({
  list: authedProcedure.output(z.array(Connection)).query(({ ctx }) =>
    [...ctx.app.state.connections.values()].filter((c) => c.tenantId === ctx.userId && c.status !== "disconnected").map((c) => ({ ...c }))),

  beginConnect: authedProcedure.input(BeginConnectInput).output(ConnectStart).mutation(({ ctx, input }) =>
    beginConnectStart(ctx.app, { userId: ctx.userId, provider: input.provider, connectionId: null, client: input.client, dcLocation: input.dcLocation ?? null })),

  reauthorize: authedProcedure.input(ReauthorizeInput).output(ConnectStart).mutation(({ ctx, input }) => {
    const c = ownConnection(ctx.app, ctx.userId, input.connectionId);
    if (c.provider !== "google" && c.provider !== "microsoft" && c.provider !== "zoho") {
      throw new TRPCError({ code: "BAD_REQUEST", message: "This connection is not made through a provider sign-in." });
    }
    return beginConnectStart(ctx.app, { userId: ctx.userId, provider: c.provider, connectionId: c.id, client: input.client, dcLocation: c.dcLocation });
  }),

  pause: authedProcedure.input(ConnectionIdInput).mutation(({ ctx, input }) => setStatus(ctx.app, ctx.userId, input.connectionId, "pause")),
  resume: authedProcedure.input(ConnectionIdInput).mutation(({ ctx, input }) => setStatus(ctx.app, ctx.userId, input.connectionId, "resume")),
  disconnect: authedProcedure.input(ConnectionIdInput).mutation(({ ctx, input }) => setStatus(ctx.app, ctx.userId, input.connectionId, "disconnect")),

  syncNow: authedProcedure.input(ConnectionIdInput).output(SyncNowResult).mutation(({ ctx, input }) => {
    const c = ownConnection(ctx.app, ctx.userId, input.connectionId);
    if (c.status !== "active" && c.status !== "rate_limited") {
      throw new TRPCError({ code: "PRECONDITION_FAILED", message: "This connection is not syncing right now." });
    }
    const now = toInstant(ctx.app.now());
    const calendars = [...ctx.app.state.calendars.values()].filter((k) => k.connectionId === c.id && k.syncEnabled);
    for (const k of calendars) k.lastSyncAt = now;
    c.lastSyncAt = now;
    return { enqueued: calendars.length };
  }),
});

function setStatus(app: StandIn, userId: string, connectionId: string, action: "pause" | "resume" | "disconnect") {
  const c = ownConnection(app, userId, connectionId);
  const now = app.now();
  if (action === "pause") c.status = "paused";
  else if (action === "resume") {
    if (c.status !== "paused" && c.status !== "error") throw new TRPCError({ code: "PRECONDITION_FAILED", message: "Only a paused connection can resume." });
    c.status = "active";
    c.lastError = null;
    flushOutbox(app, c.id);
  } else {
    c.status = "disconnected";
    app.state.outbox = app.state.outbox.filter((o) => o.connectionId !== c.id);
    const gone = new Set([...app.state.calendars.values()].filter((k) => k.connectionId === c.id).map((k) => k.id));
    for (const id of gone) app.state.calendars.delete(id);
    for (const e of app.state.events.values()) if (gone.has(e.calendarId)) app.state.events.delete(e.id);
    for (const s of app.state.sets.values()) s.calendarIds = s.calendarIds.filter((id) => !gone.has(id));
    for (const g of app.state.grants.values()) if (g.calendarId && gone.has(g.calendarId)) app.state.grants.delete(g.id);
  }
  c.updatedAt = toInstant(now);
  appendAudit(app.state, userId, now, {
    actorType: "user", actorId: userId, delegationId: null, action: `connection.${action}`, target: { type: "connection", id: c.id },
    before: null, after: { status: c.status }, commandId: null, proposalId: null, undoOfAuditEventId: null,
  });
  return ok;
}

export const setsRouter = router({
  list: authedProcedure.input(PrincipalInput).output(z.array(CalendarSet)).query(({ ctx, input }) => {
    requireAccess(ctx.app, ctx.userId, input.principalId);
    return [...ctx.app.state.sets.values()]
      .filter((s) => s.userId === ctx.userId && s.principalUserId === input.principalId)
      .map((s) => ({ ...s, calendarIds: [...s.calendarIds] }));
  }),

  upsert: authedProcedure.input(SetUpsertInput).output(CalendarSet).mutation(({ ctx, input }) => {
    const app = ctx.app;
    const visible = new Set(visibleCalendars(app, ctx.userId, input.principalId).map((c) => c.id));
    const unknown = input.calendarIds.filter((id) => !visible.has(id));
    if (unknown.length > 0) throw new TRPCError({ code: "BAD_REQUEST", message: "A chosen calendar is not one you can see." });
    const now = toInstant(app.now());
    const mine = [...app.state.sets.values()].filter((s) => s.userId === ctx.userId && s.principalUserId === input.principalId);
    if (input.hotkey !== null && mine.some((s) => s.hotkey === input.hotkey && s.id !== input.id)) {
      throw new TRPCError({ code: "CONFLICT", message: `Key ${input.hotkey} already shows another set.` });
    }
    let set = input.id ? app.state.sets.get(input.id) : undefined;
    if (input.id && (!set || set.userId !== ctx.userId)) throw notFound("Set");
    if (!set) {
      set = { id: newId(app.now()), userId: ctx.userId, principalUserId: input.principalId, name: input.name, calendarIds: [], hotkey: null, createdAt: now, updatedAt: now };
      app.state.sets.set(set.id, set);
    }
    set.name = input.name;
    set.calendarIds = [...new Set(input.calendarIds)];
    set.hotkey = input.hotkey;
    set.principalUserId = input.principalId;
    set.updatedAt = now;
    return { ...set, calendarIds: [...set.calendarIds] };
  }),

  remove: authedProcedure.input(IdInput).mutation(({ ctx, input }) => {
    const set = ctx.app.state.sets.get(input.id);
    if (!set || set.userId !== ctx.userId) throw notFound("Set");
    ctx.app.state.sets.delete(set.id);
    return ok;
  }),
});

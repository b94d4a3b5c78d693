import { TRPCError } from "@trpc/server";
import { parseInstant } from "../lib/time";
import { materialise, occurrencesOf, proposalOverlaps, proposalView, toView, type Materialised, type ViewContext } from "../store/views";
import { searchIndexOf } from "../store/searchText";
import { EventGetInput, EventRangeInput, SearchInput } from "../schemas";
import { authedProcedure, router } from "../trpc/init";
import { z } from "zod";
import { EventView } from "@pellory/contract";
import type { StandIn } from "../app";
import { notFound, requireAccess } from "./helpers";
import { visibleCalendars } from "./library";

const DAY = 86_400_000;

function byStart(a: Record<string, unknown>, b: Record<string, unknown>): number {
  const s = parseInstant(a.start as string) - parseInstant(b.start as string);
  return s !== 0 ? s : parseInstant(b.end as string) - parseInstant(a.end as string);
}

/** Who sees what: the calendars shown and the context views are shaped in. */
function viewScope(app: StandIn, viewerId: string, principalId: string, only?: Set<string>): { ids: Set<string>; ctx: ViewContext } {
  const access = requireAccess(app, viewerId, principalId);
  const calendars = visibleCalendars(app, viewerId, principalId).filter((c) => c.syncEnabled && (!only || only.has(c.id)));
  return { ids: new Set(calendars.map((c) => c.id)), ctx: { state: app.state, viewerId, principalId, access } };
}

/** Pending proposals to create an event in [fromMs, toMs), as the viewer sees them on the calendars shown. */
function proposalViews(app: StandIn, principalId: string, ids: Set<string>, ctx: ViewContext, fromMs: number, toMs: number) {
  const views: Record<string, unknown>[] = [];
  for (const p of app.state.proposals.values()) {
    if (p.tenantId !== principalId || !ids.has(p.calendarId) || !proposalOverlaps(p, fromMs, toMs)) continue;
    const v = proposalView(ctx, p);
    if (v) views.push(v);
  }
  return views;
}

/** The viewer's EventViews of a principal's calendars in [fromMs, toMs). */
// Views are shaped by toView; the procedures' output schema checks every one of them.
export function eventViews(app: StandIn, viewerId: string, principalId: string, fromMs: number, toMs: number,
  only?: Set<string>): EventView[] {
  const { ids, ctx } = viewScope(app, viewerId, principalId, only);
  const views = materialise(app.state, ids, fromMs, toMs).flatMap((m) => {
    const v = toView(ctx, m);
    return v ? [v] : [];
  });
  views.push(...proposalViews(app, principalId, ids, ctx, fromMs, toMs));
  return views.sort(byStart) as unknown as EventView[];
}

/**
 * The first `limit` views in [fromMs, toMs) that `keep`, in the order `eventViews` gives, where
 * only events whose own words hold `needle` (lower case) can be kept. Series and single events
 * are taken in the order of the earliest start any of their records has, a few at a time: once
 * enough are kept that start before the next one could, the rest are never expanded or shaped.
 */
function searchViews(app: StandIn, viewerId: string, principalId: string, fromMs: number, toMs: number, only: Set<string> | undefined,
  needle: string, keep: (view: Record<string, unknown>) => boolean, limit: number): EventView[] {
  const { ids, ctx } = viewScope(app, viewerId, principalId, only);
  const index = searchIndexOf(app.state.events);
  // Per series (or single event) that holds the text in any of its records: its own record,
  // where it stands among the events (the order of a tie), and the earliest start of its records
  // (a moved occurrence may start before the series).
  const queue = index.seriesHolding(needle, ids, fromMs, toMs).sort((a, b) => a.earliestMs - b.earliestMs);
  type Item = { startMs: number; endMs: number; position: number; seq: number; occurrence?: Materialised; view?: Record<string, unknown> | null };
  const byOrder = (a: Item, b: Item) => a.startMs - b.startMs || b.endMs - a.endMs || a.position - b.position || a.seq - b.seq;
  let seq = 0;
  // Proposals come after stored events on a tie, as in `eventViews`.
  const pool: Item[] = proposalViews(app, principalId, ids, ctx, fromMs, toMs).map((view) => ({
    startMs: parseInstant(view.start as string), endMs: parseInstant(view.end as string), position: Number.MAX_SAFE_INTEGER, seq: seq++, view,
  }));
  // Occurrences are ordered before they are shaped, and shaped only up to the limit-th hit.
  const walk = (): Item[] => {
    const hits: Item[] = [];
    for (let k = 0; k < pool.length && hits.length < limit; k++) {
      const item = pool[k]!;
      if (item.view === undefined) item.view = toView(ctx, item.occurrence!);
      if (item.view && keep(item.view)) hits.push(item);
      // What lies past the limit-th hit can only move further back.
      if (hits.length === limit) pool.length = k + 1;
    }
    return hits;
  };
  let hits: Item[] = [];
  let next = 0;
  for (let batch = 32; next < queue.length; batch *= 2) {
    for (const { place } of queue.slice(next, next + batch)) {
      const own = index.record(place);
      const records = own.kind === "single" ? [own] : [own, ...index.exceptions(place, ids)];
      for (const m of occurrencesOf(records, fromMs, toMs)) {
        pool.push({ startMs: m.startMs, endMs: m.endMs, position: place, seq: seq++, occurrence: m });
      }
    }
    next += batch;
    pool.sort(byOrder);
    hits = walk();
    if (hits.length === limit && next < queue.length && hits[limit - 1]!.startMs < queue[next]!.earliestMs) break;
  }
  if (queue.length === 0) hits = walk();
  return hits.map((h) => h.view) as unknown as EventView[];
}

function calendarFilter(app: StandIn, viewerId: string, principalId: string, setId?: string, calendarIds?: string[]): Set<string> | undefined {
  let only: Set<string> | undefined;
  if (setId) {
    const set = app.state.sets.get(setId);
    if (!set || set.userId !== viewerId || set.principalUserId !== principalId) throw notFound("Calendar set");
    only = new Set(set.calendarIds);
  }
  if (calendarIds) {
    const asked = new Set(calendarIds);
    only = only ? new Set([...only].filter((id) => asked.has(id))) : asked;
  }
  return only;
}

export const eventsRouter = router({
  week: authedProcedure.input(EventRangeInput).output(z.array(EventView)).query(({ ctx, input }) => {
    const only = calendarFilter(ctx.app, ctx.userId, input.principalId, input.setId, input.calendarIds);
    return eventViews(ctx.app, ctx.userId, input.principalId, parseInstant(input.from), parseInstant(input.to), only);
  }),

  get: authedProcedure.input(EventGetInput).output(EventView).query(({ ctx, input }) => {
    const now = ctx.app.now();
    const found = eventViews(ctx.app, ctx.userId, input.principalId, now - 400 * DAY, now + 400 * DAY)
      .find((v) => v.instanceId === input.instanceId);
    if (!found) throw notFound("Event");
    return found;
  }),
});

export const searchRouter = router({
  events: authedProcedure.input(SearchInput).output(z.array(EventView)).query(async ({ ctx, input, signal }) => {
    // Searches come one a keystroke: one whose client left while it waited behind others (the
    // page asked for a longer text meanwhile) is not done. The turn of the event loop lets the
    // stand-in see connections closed while it was busy.
    await new Promise((resolve) => setImmediate(resolve));
    if (signal?.aborted || ctx.req.socket?.destroyed) throw new TRPCError({ code: "CLIENT_CLOSED_REQUEST", message: "The search was cancelled." });
    // Around the seeded day, so a stand-in seeded on a fixed day searches the days it holds.
    const now = parseInstant(`${ctx.app.seedDay()}T12:00:00.000Z`);
    const from = input.from ? parseInstant(input.from) : now - 90 * DAY;
    const to = input.to ? parseInstant(input.to) : now + 365 * DAY;
    if (to <= from) throw new TRPCError({ code: "BAD_REQUEST", message: "to must be after from" });
    const needle = input.query.toLocaleLowerCase();
    const holds = (f: unknown) => typeof f === "string" && f.toLocaleLowerCase().includes(needle);
    const only = input.calendarIds ? new Set(input.calendarIds) : undefined;
    // Only what the viewer may read is searched: busy views carry no text.
    const keep = (v: Record<string, unknown>) =>
      (v.redaction === "full" ? [v.title, v.description, v.location] : v.redaction === "titles" ? [v.title] : []).some(holds);
    return searchViews(ctx.app, ctx.userId, input.principalId, from, to, only, needle, keep, input.limit ?? 50);
  }),
});

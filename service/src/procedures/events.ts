import { TRPCError } from "@trpc/server";
import { parseInstant } from "../lib/time";
import { materialise, proposalOverlaps, proposalView, toView, type ViewContext } from "../store/views";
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

/** The viewer's EventViews of a principal's calendars in [fromMs, toMs). */
// Views are shaped by toView; the procedures' output schema checks every one of them.
export function eventViews(app: StandIn, viewerId: string, principalId: string, fromMs: number, toMs: number,
  only?: Set<string>): EventView[] {
  const access = requireAccess(app, viewerId, principalId);
  const calendars = visibleCalendars(app, viewerId, principalId).filter((c) => c.syncEnabled && (!only || only.has(c.id)));
  const ids = new Set(calendars.map((c) => c.id));
  const ctx: ViewContext = { state: app.state, viewerId, principalId, access };
  const views = materialise(app.state, ids, fromMs, toMs).flatMap((m) => {
    const v = toView(ctx, m);
    return v ? [v] : [];
  });
  for (const p of app.state.proposals.values()) {
    if (p.tenantId !== principalId || !ids.has(p.calendarId) || !proposalOverlaps(p, fromMs, toMs)) continue;
    const v = proposalView(ctx, p);
    if (v) views.push(v);
  }
  return views.sort(byStart) as unknown as EventView[];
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
  events: authedProcedure.input(SearchInput).output(z.array(EventView)).query(({ ctx, input }) => {
    const now = ctx.app.now();
    const from = input.from ? parseInstant(input.from) : now - 90 * DAY;
    const to = input.to ? parseInstant(input.to) : now + 365 * DAY;
    if (to <= from) throw new TRPCError({ code: "BAD_REQUEST", message: "to must be after from" });
    const needle = input.query.toLocaleLowerCase();
    const only = input.calendarIds ? new Set(input.calendarIds) : undefined;
    const hits = eventViews(ctx.app, ctx.userId, input.principalId, from, to, only).filter((v) =>
      // Only what the viewer may read is searched: busy views carry no text.
      (v.redaction === "full" ? [v.title, v.description, v.location] : v.redaction === "titles" ? [v.title] : [])
        .some((f) => typeof f === "string" && f.toLocaleLowerCase().includes(needle)));
    return hits.slice(0, input.limit ?? 50);
  }),
});

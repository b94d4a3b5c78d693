import { stableId } from "../lib/ids";
import { parseInstant, toInstant } from "../lib/time";
import { personHueForEmail, personHueForUser } from "../lib/hue";
import { calendarAccess, grantFor, hiddenByGrantFilter, showsOnlyBusy, type PrincipalAccess } from "./access";
import { expand, type Occurrence } from "./recurrence";
import type { State } from "./state";
import type { Calendar, EventTime, Grant, Proposal, StoredEvent } from "./types";

export function timeMs(t: EventTime): number {
  return "instant" in t ? parseInstant(t.instant) : Date.parse(`${t.date}T00:00:00.000Z`);
}

function viewInstant(t: EventTime): string {
  return "instant" in t ? toInstant(parseInstant(t.instant)) : `${t.date}T00:00:00.000Z`;
}

export function timeKey(t: EventTime): string {
  return "date" in t ? t.date : toInstant(parseInstant(t.instant));
}

/** One occurrence of a stored event, before it is shaped for a viewer. */
export interface Materialised {
  instanceId: string;
  event: StoredEvent;
  master: StoredEvent | null;
  start: EventTime;
  end: EventTime;
  originalStart: EventTime | null;
  startMs: number;
  endMs: number;
}

export function instanceIdOf(eventId: string, originalStart: EventTime | null): string {
  return originalStart === null ? stableId(`instance|${eventId}`) : stableId(`instance|${eventId}|${timeKey(originalStart)}`);
}

export function overlaps(startMs: number, endMs: number, fromMs: number, toMs: number): boolean {
  return startMs < toMs && (endMs > fromMs || startMs === fromMs);
}

/**
 * Every live occurrence on the given calendars overlapping [fromMs, toMs); with `series`, only
 * those of the named single events and series (a series' exceptions with it).
 */
export function materialise(state: State, calendarIds: Set<string>, fromMs: number, toMs: number,
  series?: ReadonlySet<string>): Materialised[] {
  const live: StoredEvent[] = [];
  for (const e of state.events.values()) {
    if (e.deletedAt !== null || !calendarIds.has(e.calendarId)) continue;
    if (series && !series.has(e.id) && !(e.masterId !== null && series.has(e.masterId))) continue;
    live.push(e);
  }
  return occurrencesOf(live, fromMs, toMs);
}

/** The occurrences of the given live records (each series with its exceptions) overlapping [fromMs, toMs). */
export function occurrencesOf(live: readonly StoredEvent[], fromMs: number, toMs: number): Materialised[] {
  const out: Materialised[] = [];
  const exceptionsByMaster = new Map<string, Map<string, StoredEvent>>();
  for (const e of live) {
    if (e.kind === "exception" && e.masterId && e.originalStart) {
      const m = exceptionsByMaster.get(e.masterId) ?? new Map<string, StoredEvent>();
      m.set(timeKey(e.originalStart), e);
      exceptionsByMaster.set(e.masterId, m);
    }
  }
  for (const e of live) {
    if (e.kind === "single") {
      const startMs = timeMs(e.start);
      const endMs = timeMs(e.end);
      if (overlaps(startMs, endMs, fromMs, toMs)) {
        out.push({ instanceId: singleInstanceId(e), event: e, master: null, start: e.start, end: e.end, originalStart: null, startMs, endMs });
      }
    } else if (e.kind === "master" && e.rrule) {
      const exceptions = exceptionsByMaster.get(e.id);
      for (const { occ, key, instanceId, startMs: occStartMs, endMs: occEndMs } of expansionOf(e, e.rrule, fromMs, toMs)) {
        const ex = exceptions?.get(key);
        if (ex?.status === "cancelled") continue;
        const startMs = ex ? timeMs(ex.start) : occStartMs;
        const endMs = ex ? timeMs(ex.end) : occEndMs;
        if (!overlaps(startMs, endMs, fromMs, toMs)) continue;
        // Callers may keep these times in records they change: each gets copies of the kept ones.
        const start = ex ? ex.start : { ...occ.start };
        const end = ex ? ex.end : { ...occ.end };
        out.push({ instanceId, event: ex ?? e, master: e, start, end, originalStart: { ...occ.originalStart }, startMs, endMs });
      }
    }
  }
  return out;
}

interface Expansion {
  /** What the occurrences were expanded from: the series' times, rule and exdates, and the range. */
  from: string;
  occurrences: { occ: Occurrence; key: string; instanceId: string; startMs: number; endMs: number }[];
}

// Expanding a rule (wall clocks in the series' zone) and hashing each occurrence's id cost more
// than everything else a read does with a series, and most reads ask for the same few ranges.
// Kept by the record itself and checked against what it was made from, so a series changed in
// place, or put in place of another, is expanded afresh.
const expansions = new WeakMap<StoredEvent, Expansion[]>();
const EXPANSIONS_PER_SERIES = 4;

function expansionOf(e: StoredEvent, rrule: string, fromMs: number, toMs: number): Expansion["occurrences"] {
  // Exceptions may have moved into the range from outside it: widen the expansion by a month.
  const lo = fromMs - 31 * 86_400_000;
  const hi = toMs + 31 * 86_400_000;
  const from = JSON.stringify([e.id, e.start, e.end, rrule, e.exdates, lo, hi]);
  const kept = expansions.get(e) ?? [];
  const hit = kept.find((x) => x.from === from);
  if (hit) return hit.occurrences;
  const occurrences = expand(e.start, e.end, rrule, e.exdates, lo, hi).map((occ) => {
    const key = timeKey(occ.originalStart);
    return { occ, key, instanceId: stableId(`instance|${e.id}|${key}`), startMs: timeMs(occ.start), endMs: timeMs(occ.end) };
  });
  kept.unshift({ from, occurrences });
  kept.length = Math.min(kept.length, EXPANSIONS_PER_SERIES);
  expansions.set(e, kept);
  return occurrences;
}

const singleIds = new WeakMap<StoredEvent, { id: string; instanceId: string }>();

function singleInstanceId(e: StoredEvent): string {
  const known = singleIds.get(e);
  if (known && known.id === e.id) return known.instanceId;
  const instanceId = instanceIdOf(e.id, null);
  singleIds.set(e, { id: e.id, instanceId });
  return instanceId;
}

export interface ViewContext {
  state: State;
  viewerId: string;
  principalId: string;
  access: PrincipalAccess;
  /** Grants to judge by, when previewing a delegation the viewer does not hold. */
  grantsOf?: (calendarId: string) => Grant | null;
}

function providerOf(state: State, calendar: Calendar) {
  return state.connections.get(calendar.connectionId)?.provider ?? "google";
}

function personRef(state: State, userId: string) {
  const u = state.users.get(userId);
  return {
    userId, displayName: (u?.name ?? u?.email ?? "Someone").slice(0, 200), email: u?.email ?? "unknown@example.com",
    hue: personHueForUser(userId),
  };
}

export function personRefFor(state: State, userId: string | null, email: string) {
  if (userId) return personRef(state, userId);
  return { userId: null, displayName: email, email, hue: personHueForEmail(email) };
}

/** Shapes one occurrence for the viewer, or null when the viewer may not see it. */
export function toView(ctx: ViewContext, m: Materialised): Record<string, unknown> | null {
  const { state } = ctx;
  const calendar = state.calendars.get(m.event.calendarId);
  if (!calendar) return null;
  const grant = ctx.access.kind === "delegate"
    ? (ctx.grantsOf ? ctx.grantsOf(calendar.id) : grantFor(state, ctx.access.delegation.id, calendar.id)) : null;
  const access = calendarAccess(ctx.access, grant, calendar);
  if (!access) return null;
  const e = m.event;
  let redaction: "full" | "titles" | "busy";
  if (access.role === "owner") redaction = "full";
  else if (showsOnlyBusy(access.visibility) || (grant && hiddenByGrantFilter(grant, e))) redaction = "busy";
  else redaction = access.visibility === "titles" ? "titles" : "full";

  const own = access.role === "owner" || e.createdByUserId === ctx.viewerId;
  const writable = calendar.capabilities.writable && redaction !== "busy";
  const canEdit = writable && (access.edit === "all" || (access.edit === "own" && own));
  const canDelete = writable && (access.delete === "all" || (access.delete === "own" && own));
  const capabilities = { update: canEdit, delete: canDelete, move: canEdit, invite: canEdit && access.canInvite, mode: access.mode };
  const allDay = "date" in m.start;
  const base = {
    instanceId: m.instanceId,
    eventId: e.id,
    calendarId: calendar.id,
    principalId: ctx.principalId,
    provider: providerOf(state, calendar),
    start: viewInstant(m.start),
    end: viewInstant(m.end),
    allDay,
    timeZone: "timeZone" in m.start ? m.start.timeZone : null,
    status: e.status,
    transparency: e.transparency,
    isException: e.kind === "exception",
    recurrenceMasterId: m.master ? m.master.id : null,
    source: m.master && providerOf(state, calendar) === "zoho" ? "local_expand" : "provider",
    proposal: null,
    own,
    readOnly: !canEdit && !canDelete,
    capabilities,
    etag: e.providerIds.etag,
  };
  const rrule = m.master ? m.master.rrule : e.rrule;
  if (redaction === "busy") return { ...base, redaction };
  if (redaction === "titles") return { ...base, redaction, title: e.title, categories: [...e.categories], rrule };
  const viewer = state.users.get(ctx.viewerId);
  const self = viewer ? e.attendees.find((a) => a.email.toLowerCase() === viewer.email.toLowerCase()) : undefined;
  return {
    ...base, redaction, title: e.title, description: e.description, location: e.location, visibility: e.visibility,
    categories: [...e.categories], organizer: e.organizer ? { ...e.organizer } : null,
    attendees: e.attendees.map((a) => ({ ...a, isSelf: !!viewer && a.email.toLowerCase() === viewer.email.toLowerCase() })),
    conferenceUrl: e.conferenceUrl, rrule, selfResponse: self ? self.response : null,
  };
}

/** A pending proposal to create an event, shown on the owner's calendar until it is decided. */
export function proposalView(ctx: ViewContext, p: Proposal): Record<string, unknown> | null {
  if (p.op !== "create" || p.state !== "pending") return null;
  const calendar = ctx.state.calendars.get(p.calendarId);
  if (!calendar) return null;
  const draft = p.payload as { title: string; start: EventTime; end: EventTime; description?: string; location?: string };
  const own = p.proposedByUserId === ctx.viewerId;
  const access = ctx.access.kind === "owner" || own;
  if (!access) return null;
  return {
    instanceId: stableId(`proposal|${p.id}`), eventId: null, calendarId: calendar.id, principalId: ctx.principalId,
    provider: providerOf(ctx.state, calendar), start: viewInstant(draft.start), end: viewInstant(draft.end),
    allDay: "date" in draft.start, timeZone: "timeZone" in draft.start ? draft.start.timeZone : null,
    status: "tentative", transparency: "opaque", isException: false, recurrenceMasterId: null, source: "proposal",
    proposal: { id: p.id, state: p.state, proposedBy: personRef(ctx.state, p.proposedByUserId) },
    own, readOnly: true, capabilities: { update: false, delete: false, move: false, invite: false, mode: null },
    etag: null, redaction: "full", title: draft.title, description: draft.description ?? null,
    location: draft.location ?? null, visibility: "default", categories: [], organizer: null, attendees: [],
    conferenceUrl: null, rrule: null, selfResponse: null,
  };
}

export function proposalOverlaps(p: Proposal, fromMs: number, toMs: number): boolean {
  if (p.op !== "create") return false;
  const d = p.payload as { start: EventTime; end: EventTime };
  return overlaps(timeMs(d.start), timeMs(d.end), fromMs, toMs);
}

export { personRef };

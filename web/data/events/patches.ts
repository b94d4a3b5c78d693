// The optimistic changes of the writes, as pure functions of a principal's cached
// slices: each returns only the slices it changes, with their new events.
import {
  isAllDayTime, uuidv7,
  type EventDraft, type EventPatch, type EventTime, type EventView, type RecurrenceScope,
} from "@pellory/contract";
import { eventTimeToInstant, overlapsSlice, sameEvents, sortSliceEvents, type CachedSlice, type SliceUpdate } from "./slices";

const noCapabilities = { update: false, delete: false, move: false, invite: false, mode: null } as const;

/** A new occurrence as it shows until the service's answer replaces it. */
export function draftView(
  slices: readonly CachedSlice[], principalId: string, calendarId: string, draft: EventDraft, instanceId: string = uuidv7(),
): EventView {
  const sameCalendar = slices.flatMap((s) => s.events).find((v) => v.calendarId === calendarId);
  const start = eventTimeToInstant(draft.start);
  return {
    redaction: "full",
    instanceId: instanceId as EventView["instanceId"],
    eventId: null,
    calendarId: calendarId as EventView["calendarId"],
    principalId: principalId as EventView["principalId"],
    provider: sameCalendar?.provider ?? "google",
    start,
    end: laterOf(start, eventTimeToInstant(draft.end)),
    allDay: isAllDayTime(draft.start),
    timeZone: isAllDayTime(draft.start) ? null : draft.start.timeZone,
    status: draft.status ?? "confirmed",
    transparency: draft.transparency ?? "opaque",
    isException: false,
    recurrenceMasterId: null,
    source: "provider",
    proposal: null,
    own: true,
    readOnly: true,
    capabilities: { ...noCapabilities },
    etag: null,
    title: draft.title,
    description: draft.description ?? null,
    location: draft.location ?? null,
    visibility: draft.visibility ?? "default",
    categories: draft.categories ? [...draft.categories] : [],
    organizer: null,
    attendees: [],
    conferenceUrl: draft.conferenceUrl ?? null,
    rrule: draft.rrule ?? null,
    selfResponse: null,
  };
}

/** An end never shows before its start, whatever a half-made change says. */
function laterOf(start: string, end: string): string {
  return Date.parse(end) < Date.parse(start) ? start : end;
}

function placed(events: readonly EventView[], view: EventView, slice: CachedSlice): EventView[] {
  const rest = events.filter((v) => v.instanceId !== view.instanceId);
  if (overlapsSlice(view.start, view.end, slice.from, slice.to)) rest.push(view);
  return sortSliceEvents(rest);
}

function sameView(a: EventView, b: EventView): boolean {
  const x = a as unknown as Record<string, unknown>, y = b as unknown as Record<string, unknown>;
  const keys = new Set([...Object.keys(x), ...Object.keys(y)]);
  return [...keys].every((k) => x[k] === y[k] || (Array.isArray(x[k]) && JSON.stringify(x[k]) === JSON.stringify(y[k])));
}

/** Adds a draft to the slices of the hook's set (or of all calendars) whose range it overlaps. A series shows its first occurrence only. */
export function insertDraft(slices: readonly CachedSlice[], view: EventView, setId: string | null): SliceUpdate[] {
  return slices
    .filter((s) => (s.setId === null || s.setId === setId) && overlapsSlice(view.start, view.end, s.from, s.to))
    .map((s) => ({ key: s.key, events: sortSliceEvents([...s.events, view]) }));
}

function findView(slices: readonly CachedSlice[], test: (v: EventView) => boolean): EventView | undefined {
  for (const s of slices) {
    const hit = s.events.find(test);
    if (hit) return hit;
  }
  return undefined;
}

function setsHolding(slices: readonly CachedSlice[], instanceId: string): Set<string | null> {
  return new Set(slices.filter((s) => s.events.some((v) => v.instanceId === instanceId)).map((s) => s.setId));
}

/** The view with new times; the all-day flag and zone follow the new start. */
function withTimes(view: EventView, start: EventTime, end: EventTime): EventView {
  const s = eventTimeToInstant(start);
  return { ...view, start: s, end: laterOf(s, eventTimeToInstant(end)), allDay: isAllDayTime(start), timeZone: isAllDayTime(start) ? null : start.timeZone };
}

/** Moves one occurrence (whatever the scope) in every slice of the sets that held it. */
export function moveOccurrence(slices: readonly CachedSlice[], instanceId: string | null, start: EventTime, end: EventTime): SliceUpdate[] {
  if (instanceId === null) return [];
  const view = findView(slices, (v) => v.instanceId === instanceId);
  if (!view || view.capabilities.mode === "propose") return [];
  const moved = withTimes(view, start, end);
  return relocate(slices, instanceId, moved);
}

function relocate(slices: readonly CachedSlice[], instanceId: string, moved: EventView): SliceUpdate[] {
  const sets = setsHolding(slices, instanceId);
  const out: SliceUpdate[] = [];
  for (const s of slices) {
    if (!sets.has(s.setId)) continue;
    const events = placed(s.events, moved, s);
    if (!sameEvents(events, s.events)) out.push({ key: s.key, events });
  }
  return out;
}

/** The occurrence an update or delete aims at: by instance, else the first of the event or its series. */
export function findTarget(slices: readonly CachedSlice[], instanceId: string | null, eventId: string): EventView | undefined {
  const byInstance = instanceId === null ? undefined : findView(slices, (v) => v.instanceId === instanceId);
  return byInstance ?? findView(slices, (v) => v.eventId === eventId || v.recurrenceMasterId === eventId);
}

/** Whether a change of the target with this scope reaches the view. */
export function inScope(view: EventView, target: EventView, scope: RecurrenceScope): boolean {
  if (view.instanceId === target.instanceId) return true;
  if (scope === "instance" || view.proposal !== null) return false;
  const series = target.recurrenceMasterId ?? target.eventId;
  if (series === null) return false;
  if (view.recurrenceMasterId !== series && view.eventId !== series) return false;
  if (scope === "series") return true;
  return Date.parse(view.start) >= Date.parse(target.start);
}

/** A patch applied to the fields a view shows; guests and rules wait for the service. */
export function patchFields(view: EventView, patch: EventPatch): EventView {
  const next = { ...view } as EventView & Record<string, unknown>;
  if (patch.status !== undefined) next.status = patch.status;
  if (patch.transparency !== undefined) next.transparency = patch.transparency;
  if (next.redaction === "full" || next.redaction === "titles") {
    if (patch.title !== undefined) next.title = patch.title;
    if (patch.categories !== undefined) next.categories = [...patch.categories];
  }
  if (next.redaction === "full") {
    if (patch.description !== undefined) next.description = patch.description;
    if (patch.location !== undefined) next.location = patch.location;
    if (patch.visibility !== undefined) next.visibility = patch.visibility;
    if (patch.conferenceUrl !== undefined) next.conferenceUrl = patch.conferenceUrl;
  }
  return next;
}

/**
 * New times of the target. A start alone keeps the event's length (as the service
 * does), so the end never shows before the start; an end alone keeps the start.
 */
export function patchedTimes(view: EventView, start: EventTime | undefined, end: EventTime | undefined): { start: string; end: string } {
  const s = start ? eventTimeToInstant(start) : view.start;
  let e: string;
  if (end) e = eventTimeToInstant(end);
  else e = new Date(Date.parse(view.end) + (Date.parse(s) - Date.parse(view.start))).toISOString();
  return { start: s, end: laterOf(s, e) };
}

export interface TargetedChange {
  instanceId: string | null;
  eventId: string;
  scope: RecurrenceScope;
}

/** An update: every cached view in scope patched once; the target's times change only for a single event or one occurrence. */
export function patchInScope(slices: readonly CachedSlice[], change: TargetedChange & { patch: EventPatch }): SliceUpdate[] {
  const target = findTarget(slices, change.instanceId, change.eventId);
  if (!target || target.capabilities.mode === "propose") return [];
  const { patch, scope } = change;
  const timesChange = (patch.start !== undefined || patch.end !== undefined) && (scope === "instance" || target.recurrenceMasterId === null);

  const patched = new Map<string, EventView>();
  for (const s of slices) {
    for (const v of s.events) {
      if (patched.has(v.instanceId) || !inScope(v, target, scope)) continue;
      let next = patchFields(v, patch);
      if (timesChange && v.instanceId === target.instanceId) {
        const t = patchedTimes(v, patch.start, patch.end);
        next = { ...next, start: t.start, end: t.end };
        if (patch.start) next = { ...next, allDay: isAllDayTime(patch.start), timeZone: isAllDayTime(patch.start) ? null : patch.start.timeZone };
      }
      patched.set(v.instanceId, sameView(next, v) ? v : next);
    }
  }
  if (patched.size === 0) return [];

  const sets = timesChange ? setsHolding(slices, target.instanceId) : new Set<string | null>();
  const movedTarget = patched.get(target.instanceId)!;
  const out: SliceUpdate[] = [];
  for (const s of slices) {
    let events = s.events.map((v) => patched.get(v.instanceId) ?? v);
    if (timesChange && sets.has(s.setId)) events = placed(events, movedTarget, s);
    if (!sameEvents(events, s.events)) out.push({ key: s.key, events: sortSliceEvents(events) });
  }
  return out;
}

/** A delete: every view in scope leaves every slice; the others keep their order. */
export function removeInScope(slices: readonly CachedSlice[], change: TargetedChange): SliceUpdate[] {
  const target = findTarget(slices, change.instanceId, change.eventId);
  if (!target || target.capabilities.mode === "propose") return [];
  const out: SliceUpdate[] = [];
  for (const s of slices) {
    const events = s.events.filter((v) => !inScope(v, target, change.scope));
    if (events.length !== s.events.length) out.push({ key: s.key, events });
  }
  return out;
}

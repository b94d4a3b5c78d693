// What a delegate would see of the owner's own events under grants that are not saved yet,
// by the same redaction rules the service applies.
import { redactEventView, type EventCapabilities, type EventTime, type EventView, type FullEventView, type Grant, type StoredEvent } from "@pellory/contract";

/** Stands in for a delegate who has not accepted yet: nobody's own events. */
export const NO_DELEGATE_YET = "00000000-0000-4000-8000-000000000000";

const NO_CAPABILITIES: EventCapabilities = Object.freeze({ update: false, delete: false, move: false, invite: false, mode: null });

function timeOf(view: FullEventView, instant: string): EventTime {
  return view.allDay ? { date: instant.slice(0, 10) } : { instant, timeZone: view.timeZone ?? "UTC" };
}

function recordOf(view: FullEventView): StoredEvent {
  return {
    id: (view.eventId ?? view.instanceId) as StoredEvent["id"],
    tenantId: view.principalId,
    calendarId: view.calendarId,
    kind: view.rrule ? "master" : "single",
    masterId: null,
    originalStart: null,
    rrule: view.rrule,
    exdates: [],
    title: view.title,
    description: view.description,
    location: view.location,
    start: timeOf(view, view.start),
    end: timeOf(view, view.end),
    status: view.status,
    visibility: view.visibility,
    transparency: view.transparency,
    categories: view.categories,
    organizer: view.organizer,
    attendees: view.attendees,
    conferenceUrl: view.conferenceUrl,
    providerIds: { providerEventId: view.instanceId, iCalUid: null, etag: view.etag },
    contentHash: "",
    providerUpdatedAt: null,
    deletedAt: null,
    createdAt: view.start,
    updatedAt: view.start,
  };
}

export function simulatePreview(views: readonly EventView[], grants: readonly Grant[], delegateUserId: string | null): EventView[] {
  const viewer = delegateUserId ?? NO_DELEGATE_YET;
  const fallback = grants.find((g) => g.calendarId === null) ?? null;
  const out: EventView[] = [];
  for (const view of views) {
    if (view.redaction !== "full") continue;
    if (view.proposal && (delegateUserId === null || view.proposal.proposedBy.userId !== delegateUserId)) continue;
    const grant = grants.find((g) => g.calendarId === view.calendarId) ?? fallback;
    const result = redactEventView(recordOf(view), grant, viewer);
    if (!result) continue;
    const kept = {
      instanceId: view.instanceId,
      eventId: view.eventId,
      calendarId: view.calendarId,
      principalId: view.principalId,
      provider: view.provider,
      start: view.start,
      end: view.end,
      allDay: view.allDay,
      timeZone: view.timeZone,
      status: view.status,
      isException: view.isException,
      recurrenceMasterId: view.recurrenceMasterId,
      source: view.source,
      proposal: view.proposal,
      transparency: result.transparency,
      own: view.proposal !== null,
      readOnly: true,
      capabilities: NO_CAPABILITIES,
    };
    if (result.redaction === "busy") {
      out.push({ ...kept, redaction: "busy", etag: null });
    } else if (result.redaction === "titles") {
      out.push({ ...kept, redaction: "titles", etag: view.etag, title: result.title, categories: result.categories, rrule: result.rrule });
    } else {
      const self = view.attendees.find((a) => a.isSelf);
      out.push({ ...view, ...kept, redaction: "full", etag: view.etag, selfResponse: self ? self.response : null });
    }
  }
  return out;
}

// Small builders of event views for the view-model tests; each view is checked by the contract.
import { EventView } from "@pellory/contract";

export const userId = "0190a1b2-0000-7000-8000-000000000001";
export const otherId = "0190a1b2-0000-7000-8000-000000000002";
const calendarId = "0190a1b2-0000-7000-8000-0000000000c1";

let counter = 0;

export function eventView(overrides: Record<string, unknown> = {}): EventView {
  counter += 1;
  const base = {
    instanceId: `0190a1b2-0000-7000-9000-${String(counter).padStart(12, "0")}`,
    eventId: `0190a1b2-0000-7000-8000-${String(counter).padStart(12, "0")}`,
    calendarId,
    principalId: userId,
    provider: "google",
    start: "2026-03-04T15:00:00.000Z",
    end: "2026-03-04T16:00:00.000Z",
    allDay: false,
    timeZone: "America/Chicago",
    status: "confirmed",
    transparency: "opaque",
    isException: false,
    recurrenceMasterId: null,
    source: "provider",
    proposal: null,
    own: true,
    readOnly: false,
    capabilities: { update: true, delete: true, move: true, invite: true, mode: null },
    etag: null,
    redaction: "full",
    title: "Planning",
    description: null,
    location: null,
    visibility: "default",
    categories: [],
    organizer: null,
    attendees: [],
    conferenceUrl: null,
    rrule: null,
    selfResponse: null,
  };
  const merged: Record<string, unknown> = { ...base, ...overrides };
  if (merged.redaction === "busy") {
    for (const k of ["title", "description", "location", "visibility", "categories", "organizer", "attendees", "conferenceUrl", "rrule", "selfResponse"]) delete merged[k];
  } else if (merged.redaction === "titles") {
    for (const k of ["description", "location", "visibility", "organizer", "attendees", "conferenceUrl", "selfResponse"]) delete merged[k];
  }
  return EventView.parse(merged);
}

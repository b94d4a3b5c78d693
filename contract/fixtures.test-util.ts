// Small shared fixtures for the contract's tests.
export const T0 = "2026-09-28T13:00:00.000Z";
export const T1 = "2026-09-28T14:00:00.000Z";
export const ids = {
  user: "01928c4e-7a3b-7c2d-8e4f-000000000001",
  other: "01928c4e-7a3b-7c2d-8e4f-000000000002",
  calendar: "01928c4e-7a3b-7c2d-8e4f-000000000003",
  event: "01928c4e-7a3b-7c2d-8e4f-000000000004",
  master: "01928c4e-7a3b-7c2d-8e4f-000000000005",
  instance: "01928c4e-7a3b-7c2d-8e4f-000000000006",
  proposal: "01928c4e-7a3b-7c2d-8e4f-000000000007",
  command: "01928c4e-7a3b-7c2d-8e4f-000000000008",
  delegation: "01928c4e-7a3b-7c2d-8e4f-000000000009",
  grant: "01928c4e-7a3b-7c2d-8e4f-00000000000a",
  connection: "01928c4e-7a3b-7c2d-8e4f-00000000000b",
  set: "01928c4e-7a3b-7c2d-8e4f-00000000000c",
  audit: "01928c4e-7a3b-7c2d-8e4f-00000000000d",
  notification: "01928c4e-7a3b-7c2d-8e4f-00000000000e",
} as const;

export const timed = (instant: string, timeZone = "Europe/Berlin") => ({ instant, timeZone });
export const allDay = (date: string) => ({ date });

export function storedEvent(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: ids.event,
    tenantId: ids.user,
    calendarId: ids.calendar,
    kind: "single",
    masterId: null,
    originalStart: null,
    rrule: null,
    exdates: [],
    title: "Team sync",
    description: "Weekly sync",
    location: "Room 4",
    start: timed(T0),
    end: timed(T1),
    status: "confirmed",
    visibility: "default",
    transparency: "opaque",
    categories: ["Work"],
    organizer: { email: "ada@example.com", name: "Ada", isSelf: true },
    attendees: [
      { email: "bob@example.com", name: null, response: "accepted", isOrganizer: false, isOptional: false, isSelf: false },
    ],
    conferenceUrl: "https://zoom.us/j/123456789",
    providerIds: { providerEventId: "abc", iCalUid: null, etag: "\"1\"" },
    contentHash: "0".repeat(64),
    providerUpdatedAt: null,
    deletedAt: null,
    createdAt: T0,
    updatedAt: T0,
    ...overrides,
  };
}

type Issue = { message: string; path: PropertyKey[] };
/** The issues of a failed parse as [message, path] pairs. */
export function issuesOf(result: { success: boolean; error?: { issues: Issue[] } }): [string, PropertyKey[]][] {
  return (result.error?.issues ?? []).map((i) => [i.message, i.path]);
}

import { z } from "zod";
import { ContentHash, Email, Etag, Provider } from "./common";
import { GrantMode, ProposalState } from "./enums";
import { CalendarId, CalendarSetId, CommandId, EventId, InstanceId, ProposalId, UserId } from "./ids";
import { PersonRef } from "./people";
import { CalendarDate, Instant, TimeZoneId, dateInZone, daysBetween } from "./time";

// ---- time of an event -------------------------------------------------------

export const TimedEventTime = z.object({ instant: Instant, timeZone: TimeZoneId });
export type TimedEventTime = z.infer<typeof TimedEventTime>;

/** An all-day time; as an end it is exclusive (a one-day event on D ends on D + 1). */
export const AllDayEventTime = z.object({ date: CalendarDate });
export type AllDayEventTime = z.infer<typeof AllDayEventTime>;

export const EventTime = z.union([AllDayEventTime, TimedEventTime]);
export type EventTime = z.infer<typeof EventTime>;

export function isAllDayTime(time: EventTime): time is AllDayEventTime {
  return "date" in time && typeof time.date === "string";
}

/** The part of a zod refinement context the contract's rules use. */
export interface IssueSink {
  addIssue(issue: { code: "custom"; message: string; path?: PropertyKey[] }): void;
}

function report(ctx: IssueSink, message: string, path?: PropertyKey[]): void {
  ctx.addIssue(path ? { code: "custom", message, path } : { code: "custom", message });
}

/**
 * The span rule of a start and an end. Only the first failing step is
 * reported. Returns whether the span is sound.
 */
export function checkEventSpan(span: { start: EventTime; end: EventTime }, ctx: IssueSink): boolean {
  const startAllDay = isAllDayTime(span.start);
  const endAllDay = isAllDayTime(span.end);
  if (startAllDay !== endAllDay) {
    report(ctx, "start and end must both be timed or both be all-day", ["end"]);
    return false;
  }
  if (startAllDay && endAllDay) {
    const start = (span.start as AllDayEventTime).date;
    const end = (span.end as AllDayEventTime).date;
    if (!(daysBetween(start, end) > 0)) {
      report(ctx, "all-day end date is exclusive and must be after the start date", ["end", "date"]);
      return false;
    }
    return true;
  }
  const start = Date.parse((span.start as TimedEventTime).instant);
  const end = Date.parse((span.end as TimedEventTime).instant);
  if (end < start) {
    report(ctx, "end precedes start", ["end", "instant"]);
    return false;
  }
  return true;
}

// ---- enumerations -----------------------------------------------------------

export const EventKind = z.enum(["single", "master", "exception"]);
export type EventKind = z.infer<typeof EventKind>;
export const EventStatus = z.enum(["confirmed", "tentative", "cancelled"]);
export type EventStatus = z.infer<typeof EventStatus>;
export const EventVisibility = z.enum(["default", "public", "private", "confidential"]);
export type EventVisibility = z.infer<typeof EventVisibility>;
export const Transparency = z.enum(["opaque", "transparent"]);
export type Transparency = z.infer<typeof Transparency>;
export const AttendeeResponse = z.enum(["needs_action", "accepted", "declined", "tentative"]);
export type AttendeeResponse = z.infer<typeof AttendeeResponse>;
export const InstanceSource = z.enum(["provider", "local_expand", "proposal"]);
export type InstanceSource = z.infer<typeof InstanceSource>;
export const EventCreatedVia = z.enum(["direct", "proposal"]);
export type EventCreatedVia = z.infer<typeof EventCreatedVia>;
export const RedactionLevel = z.enum(["full", "titles", "busy"]);
export type RedactionLevel = z.infer<typeof RedactionLevel>;

// ---- records ----------------------------------------------------------------

export const Attendee = z.object({
  email: z.string().min(1).max(320),
  name: z.string().max(200).nullable(),
  response: AttendeeResponse,
  isOrganizer: z.boolean(),
  isOptional: z.boolean(),
  isSelf: z.boolean(),
});
export type Attendee = z.infer<typeof Attendee>;

export const Organizer = z.object({
  email: z.string().min(1).max(320),
  name: z.string().max(200).nullable(),
  isSelf: z.boolean(),
});
export type Organizer = z.infer<typeof Organizer>;

export const ProviderIds = z.object({
  providerEventId: z.string().min(1).max(1024),
  iCalUid: z.string().max(1024).nullable(),
  etag: Etag.nullable(),
});
export type ProviderIds = z.infer<typeof ProviderIds>;

/** zod's URL format; accepts any scheme, so links built from it go through `safeLinkUrl`. */
export const ConferenceUrl = z.url();

const Category = z.string().min(1).max(100);

export const EventFields = z.object({
  title: z.string().max(1024),
  description: z.string().max(65536).nullable(),
  location: z.string().max(2048).nullable(),
  start: EventTime,
  end: EventTime,
  status: EventStatus,
  visibility: EventVisibility,
  transparency: Transparency,
  categories: z.array(Category),
  organizer: Organizer.nullable(),
  attendees: z.array(Attendee),
  conferenceUrl: ConferenceUrl.nullable(),
});
export type EventFields = z.infer<typeof EventFields>;

export const Rrule = z
  .string()
  .min(6)
  .max(2048)
  .regex(/^FREQ=(?:SECONDLY|MINUTELY|HOURLY|DAILY|WEEKLY|MONTHLY|YEARLY)(?:;[A-Z]+=[^;]+)*$/, {
    message: "RRULE must start with FREQ= and contain only KEY=VALUE parts",
  });
export type Rrule = z.infer<typeof Rrule>;
export const rruleSchema = Rrule;

export const StoredEvent = z
  .object({
    id: EventId,
    tenantId: UserId,
    calendarId: CalendarId,
    kind: EventKind,
    masterId: EventId.nullable(),
    originalStart: EventTime.nullable(),
    rrule: Rrule.nullable(),
    exdates: z.array(EventTime),
    ...EventFields.shape,
    providerIds: ProviderIds,
    contentHash: ContentHash,
    providerUpdatedAt: Instant.nullable(),
    deletedAt: Instant.nullable(),
    createdAt: Instant,
    updatedAt: Instant,
  })
  .superRefine((e, ctx) => {
    checkEventSpan(e, ctx);
    if (e.kind === "exception") {
      if (e.masterId === null) report(ctx, "exception requires masterId", ["masterId"]);
      if (e.originalStart === null) report(ctx, "exception requires originalStart", ["originalStart"]);
    } else if (e.masterId !== null || e.originalStart !== null) {
      report(ctx, "only exceptions carry masterId / originalStart", ["masterId"]);
    }
    if (e.kind === "master" && e.rrule === null) report(ctx, "master requires rrule", ["rrule"]);
    if (e.kind !== "master" && (e.rrule !== null || e.exdates.length > 0)) {
      report(ctx, "only masters carry rrule / exdates", ["rrule"]);
    }
  });
export type StoredEvent = z.infer<typeof StoredEvent>;

export const Instance = z
  .object({
    id: InstanceId,
    tenantId: UserId,
    calendarId: CalendarId,
    eventId: EventId.nullable(),
    recurrenceMasterId: EventId.nullable(),
    providerInstanceId: z.string().max(1024).nullable(),
    instanceStart: Instant,
    instanceEnd: Instant,
    allDay: z.boolean(),
    timeZone: TimeZoneId.nullable(),
    isException: z.boolean(),
    cancelled: z.boolean(),
    source: InstanceSource,
    proposalId: ProposalId.nullable(),
    createdAt: Instant,
    updatedAt: Instant,
  })
  .superRefine((i, ctx) => {
    if (Date.parse(i.instanceEnd) < Date.parse(i.instanceStart)) {
      report(ctx, "instanceEnd precedes instanceStart", ["instanceEnd"]);
    }
    if (i.source === "proposal") {
      if (i.proposalId === null) report(ctx, "proposal instances require proposalId", ["proposalId"]);
    } else if (i.eventId === null) {
      report(ctx, "non-proposal instances require eventId", ["eventId"]);
    }
  });
export type Instance = z.infer<typeof Instance>;

export const EventOrigin = z.object({
  eventId: EventId,
  tenantId: UserId,
  createdByUserId: UserId,
  createdVia: EventCreatedVia,
  proposalId: ProposalId.nullable(),
  commandId: CommandId,
  createdAt: Instant,
});
export type EventOrigin = z.infer<typeof EventOrigin>;

export const OriginStamp = z.object({ v: z.literal(1), commandId: CommandId, createdByUserId: UserId });
export type OriginStamp = z.infer<typeof OriginStamp>;

// ---- write inputs -----------------------------------------------------------

export const GuestInput = z.object({
  email: Email,
  name: z.string().max(200).optional(),
  isOptional: z.boolean().optional(),
  response: AttendeeResponse.optional(),
});
export type GuestInput = z.infer<typeof GuestInput>;

const draftShape = {
  title: z.string().max(1024),
  description: z.string().max(65536).optional(),
  location: z.string().max(2048).optional(),
  start: EventTime,
  end: EventTime,
  status: EventStatus.optional(),
  visibility: EventVisibility.optional(),
  transparency: Transparency.optional(),
  categories: z.array(Category).optional(),
  attendees: z.array(GuestInput).optional(),
  rrule: Rrule.optional(),
  conferenceUrl: ConferenceUrl.optional(),
};

/** The draft's fields without the span rule (for composing other shapes). */
export const EventDraftFields = z.object(draftShape);

export const EventDraft = EventDraftFields.superRefine((d, ctx) => {
  checkEventSpan(d, ctx);
});
export type EventDraft = z.infer<typeof EventDraft>;
export const eventDraftSchema = EventDraft;

export const EventPatchFields = z.object({
  title: draftShape.title.optional(),
  description: z.string().max(65536).nullable().optional(),
  location: z.string().max(2048).nullable().optional(),
  start: EventTime.optional(),
  end: EventTime.optional(),
  status: EventStatus.optional(),
  visibility: EventVisibility.optional(),
  transparency: Transparency.optional(),
  categories: z.array(Category).optional(),
  attendees: z.array(GuestInput).optional(),
  rrule: Rrule.nullable().optional(),
  conferenceUrl: ConferenceUrl.nullable().optional(),
});

export const EventPatch = EventPatchFields.superRefine((p, ctx) => {
  if (Object.values(p).every((v) => v === undefined)) {
    report(ctx, "patch must change at least one field");
    return;
  }
  if (p.start !== undefined && p.end !== undefined) checkEventSpan({ start: p.start, end: p.end }, ctx);
});
export type EventPatch = z.infer<typeof EventPatch>;
export const eventPatchSchema = EventPatch;

export const EventMove = z.object({ start: EventTime, end: EventTime }).superRefine((m, ctx) => {
  checkEventSpan(m, ctx);
});
export type EventMove = z.infer<typeof EventMove>;
export const eventTimesSchema = EventMove;

// ---- the viewer's occurrence ------------------------------------------------

export const EventCapabilities = z.object({
  update: z.boolean(),
  delete: z.boolean(),
  move: z.boolean(),
  invite: z.boolean(),
  mode: GrantMode.nullable(),
});
export type EventCapabilities = z.infer<typeof EventCapabilities>;

export const EventViewProposal = z.object({ id: ProposalId, state: ProposalState, proposedBy: PersonRef });
export type EventViewProposal = z.infer<typeof EventViewProposal>;

const eventViewBase = {
  instanceId: InstanceId,
  eventId: EventId.nullable(),
  calendarId: CalendarId,
  principalId: UserId,
  provider: Provider,
  start: Instant,
  end: Instant,
  allDay: z.boolean(),
  timeZone: TimeZoneId.nullable(),
  status: EventStatus,
  transparency: Transparency,
  isException: z.boolean(),
  recurrenceMasterId: EventId.nullable(),
  source: InstanceSource,
  proposal: EventViewProposal.nullable(),
  own: z.boolean(),
  readOnly: z.boolean(),
  capabilities: EventCapabilities,
  etag: Etag.nullable(),
};

export const FullEventView = z.object({
  ...eventViewBase,
  redaction: z.literal("full"),
  title: z.string(),
  description: z.string().nullable(),
  location: z.string().nullable(),
  visibility: EventVisibility,
  categories: z.array(z.string()),
  organizer: Organizer.nullable(),
  attendees: z.array(Attendee),
  conferenceUrl: ConferenceUrl.nullable(),
  rrule: Rrule.nullable(),
  selfResponse: AttendeeResponse.nullable(),
});
export type FullEventView = z.infer<typeof FullEventView>;

export const TitlesEventView = z.object({
  ...eventViewBase,
  redaction: z.literal("titles"),
  title: z.string(),
  categories: z.array(z.string()),
  rrule: Rrule.nullable(),
});
export type TitlesEventView = z.infer<typeof TitlesEventView>;

export const BusyEventView = z.object({ ...eventViewBase, redaction: z.literal("busy") });
export type BusyEventView = z.infer<typeof BusyEventView>;

export const EventView = z.discriminatedUnion("redaction", [FullEventView, TitlesEventView, BusyEventView]);
export type EventView = z.infer<typeof EventView>;

// ---- range input ------------------------------------------------------------

export const MAX_RANGE_DAYS = 45;

/** The range rule of event queries and the delegate preview. */
export function checkQueryRange(range: { from: string; to: string }, ctx: IssueSink): boolean {
  if (!(Date.parse(range.to) > Date.parse(range.from))) {
    report(ctx, "to must be after from", ["to"]);
    return false;
  }
  if (daysBetween(dateInZone(range.from, "UTC"), dateInZone(range.to, "UTC")) > MAX_RANGE_DAYS) {
    report(ctx, "range exceeds 45 days", ["to"]);
    return false;
  }
  return true;
}

export const EventRangeInput = z
  .object({
    principalId: UserId,
    from: Instant,
    to: Instant,
    setId: CalendarSetId.optional(),
    calendarIds: z.array(CalendarId).max(100).optional(),
  })
  .superRefine((r, ctx) => {
    checkQueryRange(r, ctx);
  });
export type EventRangeInput = z.infer<typeof EventRangeInput>;

/** One occurrence by its instance id. */
export const EventGetInput = z.object({ principalId: UserId, instanceId: InstanceId });
export type EventGetInput = z.infer<typeof EventGetInput>;

/** Event search; the query is trimmed before its length is checked. */
export const EventSearchInput = z.object({
  principalId: UserId,
  query: z.string().trim().min(1).max(200),
  from: Instant.optional(),
  to: Instant.optional(),
  calendarIds: z.array(CalendarId).max(100).optional(),
  limit: z.int().min(1).max(100).optional(),
});
export type EventSearchInput = z.infer<typeof EventSearchInput>;

import { sha256Hex, stableId } from "../lib/ids";
import { addDays, toInstant, weekdayOf, zonedInstant } from "../lib/time";
import { appendAudit, auditSnapshot, nextEtag, type State } from "./state";
import { detectPreset, presetPolicy } from "./access";
import type {
  Attendee, Calendar, ConnectionCapabilities, Connection, EventTime, GrantPolicy, NotificationCategory,
  NotificationPrefs, Provider, StoredEvent, User,
} from "./types";

export const SEED_ZONE = "America/Chicago";

export const SEED_USERS = {
  alex: { email: "alex@pellory.test", name: "Alex Morgan" },
  sam: { email: "sam@pellory.test", name: "Sam Rivera" },
  jordan: { email: "jordan@pellory.test", name: "Jordan Lee" },
  casey: { email: "casey@pellory.test", name: "Casey Kim" },
} as const;

/** The address of the seeded invitation that nobody has accepted yet. */
export const SEED_PENDING_INVITE_EMAIL = "priya@example.com";
/** The seeded pending invitation's link token, so a local run can open /invite#token=seed-invitation-priya. */
export const SEED_INVITATION_TOKEN = "seed-invitation-priya";

const id = (name: string) => stableId(`seed|${name}`);

export const seedIds = {
  user: (k: keyof typeof SEED_USERS) => id(`user|${k}`),
  calendar: (name: string) => id(`calendar|${name}`),
  connection: (name: string) => id(`connection|${name}`),
  event: (name: string) => id(`event|${name}`),
  delegation: (name: string) => id(`delegation|${name}`),
  proposal: (name: string) => id(`proposal|${name}`),
  set: (name: string) => id(`set|${name}`),
};

export function defaultPrefs(userId: string, updatedAt: string): NotificationPrefs {
  const all: NotificationCategory[] = ["proposal", "decision", "delegation", "invite", "sync_error", "agent", "system"];
  const categories = Object.fromEntries(all.map((c) => [c, { inApp: true, push: c === "proposal" || c === "decision", email: c === "invite" }])) as NotificationPrefs["categories"];
  return { userId, categories, emailDigest: "weekly", quietHours: null, updatedAt };
}

export function newUser(userId: string, email: string, name: string | null, at: string): User {
  return {
    id: userId, email, emailVerified: true, name, image: null, timeZone: SEED_ZONE, secondaryTimeZone: null,
    weekStartsOn: 0, locale: "en-US", createdAt: at, updatedAt: at,
  };
}

function capabilities(provider: Provider): ConnectionCapabilities {
  return {
    changeFeed: provider === "zoho" ? "poll" : "webhook", deltaSync: provider !== "zoho", etags: true,
    canInvite: true, recurrenceScopes: ["instance", "following", "series"], originTag: provider === "zoho" ? "db_only" : "native",
    supportsCategories: provider !== "google", supportsVisibility: true, supportsTransparency: true,
    supportsConferenceUrl: provider !== "zoho", maxBatch: provider === "google" ? 50 : null,
    requestBudgetPerMinute: provider === "zoho" ? 60 : 600,
  };
}

export function makeConnection(tenantId: string, connId: string, provider: Provider, email: string, displayName: string,
  at: string, extra: Partial<Connection> = {}): Connection {
  return {
    id: connId, tenantId, provider, providerAccountId: `acct-${sha256Hex(connId).slice(0, 12)}`, email, displayName,
    dcLocation: provider === "zoho" ? "eu" : null,
    scopes: provider === "google" ? ["https://www.googleapis.com/auth/calendar"] : provider === "microsoft" ? ["Calendars.ReadWrite", "offline_access"] : ["ZohoCalendar.calendar.ALL", "ZohoCalendar.event.ALL"],
    status: "active", capabilities: capabilities(provider), accessExpiresAt: null, lastSyncAt: at, lastError: null,
    createdAt: at, updatedAt: at, ...extra,
  };
}

function withScopes(c: Connection, recurrenceScopes: Connection["capabilities"]["recurrenceScopes"]): Connection {
  return { ...c, capabilities: { ...c.capabilities, recurrenceScopes } };
}

export function makeCalendar(tenantId: string, calId: string, connectionId: string, name: string, color: string,
  at: string, extra: Partial<Calendar> = {}): Calendar {
  return {
    id: calId, tenantId, connectionId, providerCalendarId: `cal-${sha256Hex(calId).slice(0, 16)}`, name, color,
    timeZone: SEED_ZONE, isPrimary: false, isDefault: false, syncEnabled: true,
    capabilities: { canInvite: true, recurrenceScopes: ["instance", "following", "series"], writable: true },
    lastSyncAt: at, createdAt: at, updatedAt: at, ...extra,
  };
}

export function contentHashOf(e: Pick<StoredEvent, "title" | "description" | "location" | "start" | "end" | "status" | "visibility" | "transparency" | "categories" | "attendees" | "conferenceUrl" | "rrule" | "exdates">): string {
  return sha256Hex(JSON.stringify([e.title, e.description, e.location, e.start, e.end, e.status, e.visibility,
    e.transparency, e.categories, e.attendees, e.conferenceUrl, e.rrule, e.exdates]));
}

interface SeedEventSpec {
  name: string;
  calendar: string;
  title: string;
  start: EventTime;
  end: EventTime;
  rrule?: string;
  exdates?: EventTime[];
  description?: string;
  location?: string;
  conferenceUrl?: string;
  attendees?: [string, string | null, Attendee["response"]][];
  organizer?: [string, string | null];
  visibility?: StoredEvent["visibility"];
  transparency?: StoredEvent["transparency"];
  categories?: string[];
  status?: StoredEvent["status"];
  createdBy?: string;
}

/**
 * Seeds one signed-in user (Alex) with three providers' calendars, a few weeks
 * of events around `today` (a date in the seed zone), sets, delegations both
 * ways, proposals, notifications and an audit trail.
 */
export function seed(state: State, today: string, nowMs: number): void {
  const at = (daysAgo: number) => toInstant(nowMs - daysAgo * 86_400_000);
  const created = at(60);
  const users = Object.fromEntries(Object.entries(SEED_USERS).map(([k, u]) => {
    const user = newUser(seedIds.user(k as keyof typeof SEED_USERS), u.email, u.name, created);
    state.users.set(user.id, user);
    state.prefs.set(user.id, defaultPrefs(user.id, created));
    return [k, user];
  })) as Record<keyof typeof SEED_USERS, User>;
  const alex = users.alex.id;
  const sam = users.sam.id;
  const jordan = users.jordan.id;
  const casey = users.casey.id;

  // Connections and calendars.
  const conns = [
    makeConnection(alex, seedIds.connection("alex-google"), "google", "alex.morgan@gmail.example", "Alex Morgan", at(59), { lastSyncAt: at(0.01) }),
    makeConnection(alex, seedIds.connection("alex-microsoft"), "microsoft", "alex.morgan@contoso.example", "Alex Morgan (Contoso)", at(58), { lastSyncAt: at(0.02) }),
    makeConnection(alex, seedIds.connection("alex-zoho"), "zoho", "alex@side-project.example", "Side project", at(40), {
      status: "needs_reauth", lastSyncAt: at(2),
      lastError: { at: at(1.9), code: "auth_expired", message: "Zoho asked Pellory to sign in again." },
    }),
    makeConnection(sam, seedIds.connection("sam-google"), "google", "sam.rivera@gmail.example", "Sam Rivera", at(50)),
    makeConnection(jordan, seedIds.connection("jordan-microsoft"), "microsoft", "jordan.lee@contoso.example", "Jordan Lee", at(50)),
    // Providers that change a repeating series only whole, or one occurrence or the whole series.
    withScopes(makeConnection(jordan, seedIds.connection("jordan-caldav"), "caldav", "jordan@club.example", "Book club server", at(45)), ["series"]),
    withScopes(makeConnection(jordan, seedIds.connection("jordan-google"), "google", "jordan.lee@gmail.example", "Jordan Lee", at(45)), ["instance", "series"]),
  ];
  for (const c of conns) state.connections.set(c.id, c);
  const cal = (key: string, tenant: string, conn: string, name: string, color: string, extra: Partial<Calendar> = {}) => {
    const c = makeCalendar(tenant, seedIds.calendar(key), seedIds.connection(conn), name, color, created, extra);
    state.calendars.set(c.id, c);
  };
  cal("personal", alex, "alex-google", "Personal", "#1A73E8", { isPrimary: true, isDefault: true });
  cal("family", alex, "alex-google", "Family", "#33B679");
  cal("holidays", alex, "alex-google", "Holidays in United States", "#0B8043", {
    capabilities: { canInvite: false, recurrenceScopes: [], writable: false },
  });
  cal("work", alex, "alex-microsoft", "Work", "#7B3FE4", { isPrimary: true });
  cal("team", alex, "alex-microsoft", "Team rota", "#E67C73");
  cal("side", alex, "alex-zoho", "Side project", "#F6BF26", { isPrimary: true });
  cal("sam-work", sam, "sam-google", "Sam – Work", "#039BE5", { isPrimary: true, isDefault: true });
  cal("sam-home", sam, "sam-google", "Sam – Home", "#8E24AA");
  cal("jordan-work", jordan, "jordan-microsoft", "Jordan – Work", "#D50000", { isPrimary: true, isDefault: true });
  cal("jordan-club", jordan, "jordan-caldav", "Book club", "#F4511E", { capabilities: { canInvite: false, recurrenceScopes: ["series"], writable: true } });
  cal("jordan-shifts", jordan, "jordan-google", "Shifts", "#0B8043", { capabilities: { canInvite: true, recurrenceScopes: ["instance", "series"], writable: true } });

  // Events.
  const zone = SEED_ZONE;
  const t = (day: number, hhmm: string): EventTime => {
    const [h, m] = hhmm.split(":").map(Number) as [number, number];
    return { instant: toInstant(zonedInstant(addDays(today, day), h * 60 + m, zone)), timeZone: zone };
  };
  const d = (day: number): EventTime => ({ date: addDays(today, day) });
  const monday = -((weekdayOf(today) + 6) % 7);
  const specs: SeedEventSpec[] = [
    { name: "standup", calendar: "work", title: "Team stand-up", start: t(monday - 21, "09:30"), end: t(monday - 21, "09:45"),
      rrule: "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", exdates: [t(monday + 4, "09:30")],
      conferenceUrl: "https://teams.microsoft.com/l/meetup-join/19%3ameeting_standup%40thread.v2/0",
      organizer: ["alex.morgan@contoso.example", "Alex Morgan"],
      attendees: [["alex.morgan@contoso.example", "Alex Morgan", "accepted"], ["jordan.lee@contoso.example", "Jordan Lee", "accepted"], ["dana@contoso.example", "Dana Ortiz", "tentative"]] },
    { name: "one-on-one", calendar: "work", title: "1:1 with Jordan", start: t(monday - 13, "14:00"), end: t(monday - 13, "14:30"),
      rrule: "FREQ=WEEKLY;BYDAY=TU", location: "Zoom: zoom.us/j/5551234567.",
      attendees: [["jordan.lee@contoso.example", "Jordan Lee", "accepted"]], organizer: ["alex.morgan@contoso.example", "Alex Morgan"] },
    { name: "planning", calendar: "work", title: "Quarterly planning", start: t(1, "10:00"), end: t(1, "12:00"),
      description: "Agenda in the shared folder. Join: https://meet.google.com/abc-defg-hij", location: "Room 4B",
      attendees: [["alex.morgan@contoso.example", "Alex Morgan", "accepted"], ["sam.rivera@gmail.example", "Sam Rivera", "needs_action"], ["lee@contoso.example", null, "declined"]],
      organizer: ["alex.morgan@contoso.example", "Alex Morgan"] },
    { name: "design-review", calendar: "work", title: "Design review", start: t(1, "11:00"), end: t(1, "12:30"),
      conferenceUrl: "https://zoom.us/j/98765432100", categories: ["Design"] },
    { name: "lunch-sam", calendar: "personal", title: "Lunch with Sam", start: t(1, "12:00"), end: t(1, "13:00"), location: "Corner Bistro" },
    { name: "dentist", calendar: "personal", title: "Dentist", start: t(3, "08:30"), end: t(3, "09:15"), visibility: "private" },
    { name: "gym", calendar: "personal", title: "Gym", start: t(monday - 14, "07:00"), end: t(monday - 14, "08:00"),
      rrule: "FREQ=WEEKLY;BYDAY=MO,WE,FR", transparency: "transparent" },
    { name: "red-eye", calendar: "personal", title: "Flight to Denver", start: t(5, "22:15"), end: t(6, "01:05"), location: "ORD → DEN" },
    { name: "offsite", calendar: "work", title: "Company offsite", start: d(8), end: d(11), location: "Lake Geneva" },
    { name: "birthday", calendar: "family", title: "Mum’s birthday", start: d(4), end: d(5), rrule: "FREQ=YEARLY" },
    { name: "school-play", calendar: "family", title: "School play", start: t(2, "18:00"), end: t(2, "19:30") },
    { name: "family-dinner", calendar: "family", title: "Family dinner", start: t(monday - 7, "18:30"), end: t(monday - 7, "20:00"), rrule: "FREQ=WEEKLY;BYDAY=SU;COUNT=8" },
    { name: "holiday", calendar: "holidays", title: "Founders’ Day (observed)", start: d(12), end: d(13), transparency: "transparent" },
    { name: "rota", calendar: "team", title: "On call", start: d(monday), end: d(monday + 7), transparency: "transparent" },
    { name: "rota-next", calendar: "team", title: "On call (backup)", start: d(monday + 14), end: d(monday + 21), transparency: "transparent" },
    { name: "launch", calendar: "side", title: "Beta launch", start: t(6, "16:00"), end: t(6, "17:00"), categories: ["Launch"] },
    { name: "conference", calendar: "side", title: "IndieConf", start: d(15), end: d(17), location: "Austin" },
    { name: "retro", calendar: "work", title: "Sprint retro", start: t(-3, "15:00"), end: t(-3, "16:00"), conferenceUrl: "https://meet.google.com/xyz-abcd-efg" },
    { name: "customer-call", calendar: "work", title: "Customer call – Northwind", start: t(-1, "13:00"), end: t(-1, "13:45"),
      description: "Dial-in: https://acme.webex.com/meet/northwind", createdBy: jordan },
    { name: "interview", calendar: "work", title: "Interview: backend engineer", start: t(0, "15:30"), end: t(0, "16:30"), categories: ["Hiring"] },
    { name: "focus", calendar: "work", title: "Focus time", start: t(0, "13:00"), end: t(0, "15:00"), transparency: "transparent" },
    { name: "doctor", calendar: "personal", title: "Doctor appointment", start: t(-5, "10:00"), end: t(-5, "10:30"), visibility: "private" },
    { name: "sam-standup", calendar: "sam-work", title: "Sales sync", start: t(monday - 14, "09:00"), end: t(monday - 14, "09:30"), rrule: "FREQ=WEEKLY;BYDAY=MO,TH" },
    { name: "sam-client", calendar: "sam-work", title: "Client visit – Contoso", start: t(2, "10:00"), end: t(2, "11:30"), location: "Contoso HQ" },
    { name: "sam-board", calendar: "sam-work", title: "Board prep", start: t(4, "14:00"), end: t(4, "16:00"), description: "Confidential numbers", categories: ["Board"] },
    { name: "sam-dentist", calendar: "sam-home", title: "Physio", start: t(1, "17:30"), end: t(1, "18:15"), visibility: "private" },
    { name: "sam-trip", calendar: "sam-home", title: "Weekend in Chicago", start: d(9), end: d(11) },
    { name: "jordan-review", calendar: "jordan-work", title: "Code review", start: t(1, "15:00"), end: t(1, "16:00") },
    { name: "jordan-club", calendar: "jordan-club", title: "Book club", start: t(monday - 4, "19:00"), end: t(monday - 4, "20:30"), rrule: "FREQ=WEEKLY;BYDAY=TH" },
    { name: "jordan-shift", calendar: "jordan-shifts", title: "Early shift", start: t(monday - 7, "07:00"), end: t(monday - 7, "11:00"), rrule: "FREQ=WEEKLY;BYDAY=MO,WE" },
  ];
  for (const s of specs) {
    const calendar = state.calendars.get(seedIds.calendar(s.calendar))!;
    const e: StoredEvent = {
      id: seedIds.event(s.name), tenantId: calendar.tenantId, calendarId: calendar.id, kind: s.rrule ? "master" : "single",
      masterId: null, originalStart: null, rrule: s.rrule ?? null, exdates: s.exdates ?? [], title: s.title,
      description: s.description ?? null, location: s.location ?? null, start: s.start, end: s.end,
      status: s.status ?? "confirmed", visibility: s.visibility ?? "default", transparency: s.transparency ?? "opaque",
      categories: s.categories ?? [],
      organizer: s.organizer ? { email: s.organizer[0], name: s.organizer[1], isSelf: false } : null,
      attendees: (s.attendees ?? []).map(([email, name, response]) => ({
        email, name, response, isOrganizer: s.organizer?.[0] === email, isOptional: false, isSelf: false,
      })),
      conferenceUrl: s.conferenceUrl ?? null,
      providerIds: { providerEventId: `pev-${s.name}`, iCalUid: `${s.name}@pellory.test`, etag: nextEtag(state) },
      contentHash: "", providerUpdatedAt: created, deletedAt: null, createdAt: created, updatedAt: created,
      createdByUserId: s.createdBy ?? null,
    };
    e.contentHash = contentHashOf(e);
    state.events.set(e.id, e);
  }
  // A moved occurrence of the stand-up this week: Wednesday at 10:00.
  const master = state.events.get(seedIds.event("standup"))!;
  const moved: StoredEvent = {
    ...master, id: seedIds.event("standup-moved"), kind: "exception", masterId: master.id,
    originalStart: t(monday + 2, "09:30"), rrule: null, exdates: [], start: t(monday + 2, "10:00"), end: t(monday + 2, "10:15"),
    title: "Team stand-up (moved)", providerIds: { providerEventId: "pev-standup-moved", iCalUid: master.providerIds.iCalUid, etag: nextEtag(state) },
  };
  moved.contentHash = contentHashOf(moved);
  state.events.set(moved.id, moved);

  // Sets.
  const set = (key: string, name: string, calendars: string[], hotkey: number | null) => {
    const s = { id: seedIds.set(key), userId: alex, principalUserId: alex, name, calendarIds: calendars.map(seedIds.calendar), hotkey, createdAt: created, updatedAt: created };
    state.sets.set(s.id, s);
  };
  set("work", "Work", ["work", "team"], 1);
  set("home", "Home", ["personal", "family"], 2);

  // Delegations: Jordan helps Alex (proposals), Alex helps Sam, Casey's access is suspended, Priya is invited.
  const delegation = (key: string, tenantId: string, delegateUserId: string | null, email: string,
    status: "invited" | "active" | "suspended", label: string | null, daysAgo: number) => {
    const dl = {
      id: seedIds.delegation(key), tenantId, delegateUserId, invitedEmail: email, status, label, expiresAt: null,
      invitedAt: at(daysAgo), acceptedAt: status === "invited" ? null : at(daysAgo - 1),
      suspendedAt: status === "suspended" ? at(3) : null, revokedAt: null, createdAt: at(daysAgo), updatedAt: at(daysAgo - 1),
    };
    state.delegations.set(dl.id, dl);
    return dl;
  };
  const grant = (key: string, delegationId: string, tenantId: string, calendar: string | null, p: GrantPolicy) => {
    const g = {
      id: id(`grant|${key}`), tenantId, delegationId, calendarId: calendar ? seedIds.calendar(calendar) : null,
      preset: detectPreset(p), ...p, version: 1, createdAt: at(20), updatedAt: at(20),
    };
    state.grants.set(g.id, g);
    return g;
  };
  const dJordan = delegation("jordan-helps-alex", alex, jordan, SEED_USERS.jordan.email, "active", "Team assistant", 21);
  grant("jordan-work", dJordan.id, alex, "work", presetPolicy("scheduler", "propose"));
  grant("jordan-default", dJordan.id, alex, null, { ...presetPolicy("viewer"), visibility: "free_busy", hidePrivate: true });
  const dSam = delegation("alex-helps-sam", sam, alex, SEED_USERS.alex.email, "active", null, 30);
  grant("sam-work", dSam.id, sam, "sam-work", presetPolicy("assistant"));
  grant("sam-home", dSam.id, sam, "sam-home", { ...presetPolicy("viewer"), visibility: "titles", hidePrivate: true });
  const dCasey = delegation("casey-helps-alex", alex, casey, SEED_USERS.casey.email, "suspended", "Former EA", 40);
  grant("casey-default", dCasey.id, alex, null, presetPolicy("manager"));
  state.suspensions.set(dCasey.id, "owner");
  const dPriya = delegation("priya-invited", alex, null, SEED_PENDING_INVITE_EMAIL, "invited", "Household", 2);
  grant("priya-default", dPriya.id, alex, "family", presetPolicy("viewer"));
  const digest = sha256Hex(SEED_INVITATION_TOKEN);
  state.invitations.set(digest, { digest, delegationId: dPriya.id, state: "open" });

  // Proposals from Jordan on Alex's work calendar.
  const proposal = (key: string, state_: "pending" | "applied" | "rejected", op: "create" | "move", payload: unknown,
    target: string | null, note: string | null, daysAgo: number) => {
    const p = {
      id: seedIds.proposal(key), tenantId: alex, delegationId: dJordan.id, calendarId: seedIds.calendar("work"),
      proposedByUserId: jordan, grantVersion: 1, baseEtag: null as string | null, state: state_, note,
      decidedByUserId: state_ === "pending" ? null : alex, decidedAt: state_ === "pending" ? null : at(daysAgo - 0.5),
      decisionNote: state_ === "rejected" ? "Clashes with the offsite." : null, commandId: state_ === "applied" ? id(`command|${key}`) : null,
      expiresAt: at(daysAgo - 14), createdAt: at(daysAgo), updatedAt: at(daysAgo), op, scope: "series" as const,
      targetEventId: target, targetInstanceId: null, payload,
    };
    // A proposal remembers the version of the event it changes, as the write path records it.
    if (target) p.baseEtag = state.events.get(target)?.providerIds.etag ?? null;
    state.proposals.set(p.id, p);
    return p;
  };
  const pVendor = proposal("vendor-call", "pending", "create", {
    title: "Vendor call – Fabrikam", start: t(2, "15:00"), end: t(2, "15:30"), description: "Pricing follow-up",
  }, null, "They can only do Wednesday afternoon.", 0.2);
  const pMove = proposal("move-review", "pending", "move", { start: t(1, "14:00"), end: t(1, "15:30") },
    seedIds.event("design-review"), "Overlaps planning; can we push it?", 0.1);
  proposal("hiring-sync", "applied", "create", { title: "Hiring sync", start: t(-2, "11:00"), end: t(-2, "11:30") }, null, null, 4);
  proposal("offsite-prep", "rejected", "create", { title: "Offsite prep", start: t(8, "09:00"), end: t(8, "10:00") }, null, null, 3);

  // Notifications.
  const note = (key: string, userId: string, category: NotificationCategory, title: string, body: string,
    link: string | null, daysAgo: number, read: boolean, data: unknown = null) => {
    const n = {
      id: id(`notification|${key}`), userId, tenantId: alex, category, title, body, link, data,
      channels: ["in_app" as const], readAt: read ? at(daysAgo - 0.1) : null, expiresAt: null, createdAt: at(daysAgo),
    };
    state.notifications.set(n.id, n);
  };
  note("vendor", alex, "proposal", "Jordan Lee proposed “Vendor call – Fabrikam”", "On your Work calendar.", `/inbox/${pVendor.id}`, 0.2, false);
  note("move", alex, "proposal", "Jordan Lee proposed moving “Design review”", "Overlaps planning; can we push it?", `/inbox/${pMove.id}`, 0.1, false);
  note("zoho", alex, "sync_error", "Side project needs you to sign in again", "Zoho asked Pellory to sign in again.", "/settings/connections", 1.9, false);
  note("sam-grants", alex, "delegation", "Sam Rivera changed what you can do", "You can now edit Sam – Work.", null, 5, true,
    { type: "grants.changed", delegationId: dSam.id, calendarIds: [seedIds.calendar("sam-work")] });
  note("welcome", alex, "system", "Welcome to Pellory", "Your calendars from Google, Microsoft and Zoho are in one place.", "/", 59, true);
  note("decision", jordan, "decision", "Alex Morgan approved “Hiring sync”", "It is on the Work calendar.", null, 3.5, false);

  // Activity.
  const audit = (daysAgo: number, action: string, target: { type: string; id: string }, actorId: string | null,
    extra: { before?: unknown; after?: unknown; delegationId?: string | null; proposalId?: string | null } = {}) =>
    appendAudit(state, alex, nowMs, {
      at: at(daysAgo), actorType: actorId ? "user" : "system", actorId, delegationId: extra.delegationId ?? null, action, target,
      before: extra.before ?? null, after: extra.after ?? null, commandId: null, proposalId: extra.proposalId ?? null, undoOfAuditEventId: null,
    });
  audit(59, "connection.connect", { type: "connection", id: seedIds.connection("alex-google") }, alex);
  audit(58, "connection.connect", { type: "connection", id: seedIds.connection("alex-microsoft") }, alex);
  audit(40, "connection.connect", { type: "connection", id: seedIds.connection("alex-zoho") }, alex);
  audit(40, "delegation.invite", { type: "delegation", id: dCasey.id }, alex);
  audit(21, "delegation.invite", { type: "delegation", id: dJordan.id }, alex);
  audit(20, "delegation.accept", { type: "delegation", id: dJordan.id }, jordan, { delegationId: dJordan.id });
  audit(20, "grant.create", { type: "grant", id: id("grant|jordan-work") }, alex, { delegationId: dJordan.id });
  audit(4, "proposal.create", { type: "proposal", id: seedIds.proposal("hiring-sync") }, jordan,
    { delegationId: dJordan.id, proposalId: seedIds.proposal("hiring-sync"), after: { op: "create", title: "Hiring sync", restore: false } });
  audit(3.5, "proposal.approve", { type: "proposal", id: seedIds.proposal("hiring-sync") }, alex,
    { proposalId: seedIds.proposal("hiring-sync"), after: { amended: false } });
  audit(3, "delegation.suspend", { type: "delegation", id: dCasey.id }, alex);
  audit(3, "proposal.reject", { type: "proposal", id: seedIds.proposal("offsite-prep") }, alex,
    { proposalId: seedIds.proposal("offsite-prep"), after: { note: "Clashes with the offsite." } });
  audit(2, "delegation.invite", { type: "delegation", id: dPriya.id }, alex);
  audit(1, "event.create", { type: "event", id: seedIds.event("customer-call") }, jordan,
    { delegationId: dJordan.id, after: auditSnapshot(state.events.get(seedIds.event("customer-call"))) });
  audit(0.2, "proposal.create", { type: "proposal", id: pVendor.id }, jordan,
    { delegationId: dJordan.id, proposalId: pVendor.id, after: { op: "create", title: "Vendor call – Fabrikam", restore: false } });
  audit(0.1, "proposal.create", { type: "proposal", id: pMove.id }, jordan,
    { delegationId: dJordan.id, proposalId: pMove.id, after: { op: "move", title: "Design review", restore: false } });
}

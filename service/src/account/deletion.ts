import type { StandIn } from "../app";
import { newId } from "../lib/ids";
import { toInstant } from "../lib/time";
import type { ConnectionStatus, NotificationCategory } from "../store/types";
import { appendAudit } from "../store/state";

export const GRACE_DAYS = 7;
const DAY = 86_400_000;

function notify(app: StandIn, userId: string, tenantId: string | null, category: NotificationCategory, title: string, body: string, link: string | null) {
  const now = app.now();
  const id = newId(now);
  app.state.notifications.set(id, {
    id, userId, tenantId, category, title: title.slice(0, 200), body, link, data: null, channels: ["in_app"], readAt: null, expiresAt: null, createdAt: toInstant(now),
  });
}

const nameOf = (app: StandIn, userId: string) => {
  const u = app.state.users.get(userId);
  return u ? (u.name ?? u.email) : "Someone";
};

/**
 * Confirms a deletion: signs out everywhere, pauses syncing, suspends delegations both ways and tells
 * the people on the other side, and mails the details. Each change is remembered so a sign-in before
 * the date puts it back as it was.
 */
export function scheduleDeletion(app: StandIn, userId: string): string {
  const s = app.state;
  const now = app.now();
  const scheduledFor = toInstant(now + GRACE_DAYS * DAY);
  const pausedConnections: Record<string, ConnectionStatus> = {};
  for (const c of s.connections.values()) {
    if (c.tenantId !== userId || c.status === "disconnected" || c.status === "paused") continue;
    pausedConnections[c.id] = c.status;
    c.status = "paused";
    c.updatedAt = toInstant(now);
  }
  const suspended: string[] = [];
  for (const d of s.delegations.values()) {
    if ((d.tenantId !== userId && d.delegateUserId !== userId) || d.status !== "active") continue;
    d.status = "suspended";
    d.suspendedAt = toInstant(now);
    s.suspensions.set(d.id, "account_deletion");
    suspended.push(d.id);
    const other = d.tenantId === userId ? d.delegateUserId : d.tenantId;
    if (!other) continue;
    const who = nameOf(app, userId);
    if (d.tenantId === userId) notify(app, other, d.tenantId, "delegation", `${who} is deleting their account`, `Your access to ${who}'s calendars is paused.`, null);
    else notify(app, other, d.tenantId, "delegation", `${who} is deleting their account`, `${who} can't help with your calendars for now.`, null);
  }
  s.deletions.set(userId, { userId, scheduledFor, pausedConnections, suspendedDelegations: suspended });
  appendAudit(s, userId, now, {
    actorType: "user", actorId: userId, delegationId: null, action: "account.delete", target: { type: "user", id: userId },
    before: null, after: { scheduledFor }, commandId: null, proposalId: null, undoOfAuditEventId: null,
  });
  const user = s.users.get(userId);
  if (user) {
    app.magicLinks.deliver({
      to: user.email, subject: `Your Pellory account will be deleted on ${scheduledFor.slice(0, 10)}`,
      url: `${app.options.webOrigin}/signin`, at: now,
    });
  }
  app.sessions.revokeUser(userId);
  return scheduledFor;
}

/** Signing in again before the deletion date cancels it and brings back what it paused or suspended. */
export function cancelPendingDeletion(app: StandIn, userId: string): void {
  const s = app.state;
  const pending = s.deletions.get(userId);
  if (!pending) return;
  s.deletions.delete(userId);
  for (const [id, status] of Object.entries(pending.pausedConnections ?? {})) {
    const c = s.connections.get(id);
    if (c && c.status === "paused") { c.status = status; c.updatedAt = toInstant(app.now()); }
  }
  for (const d of s.delegations.values()) {
    if ((d.tenantId === userId || d.delegateUserId === userId) && d.status === "suspended" && s.suspensions.get(d.id) === "account_deletion") {
      d.status = "active";
      d.suspendedAt = null;
      s.suspensions.delete(d.id);
    }
  }
}

/** Deletes every record of a user whose deletion date has passed; the activity log stays. */
function purgeUser(app: StandIn, userId: string): void {
  const s = app.state;
  const calendarIds = new Set([...s.calendars.values()].filter((c) => c.tenantId === userId).map((c) => c.id));
  const delegationIds = new Set([...s.delegations.values()].filter((d) => d.tenantId === userId || d.delegateUserId === userId).map((d) => d.id));
  const drop = <V>(map: Map<string, V>, gone: (v: V) => boolean) => { for (const [k, v] of map) if (gone(v)) map.delete(k); };
  const now = toInstant(app.now());
  for (const p of s.proposals.values()) {
    if ((p.tenantId === userId || p.proposedByUserId === userId || delegationIds.has(p.delegationId)) && p.state === "pending") {
      p.state = "withdrawn"; p.updatedAt = now;
    }
  }
  drop(s.events, (e) => calendarIds.has(e.calendarId) || e.tenantId === userId);
  drop(s.calendars, (c) => c.tenantId === userId);
  drop(s.connections, (c) => c.tenantId === userId);
  drop(s.sets, (x) => x.userId === userId || x.principalUserId === userId);
  drop(s.grants, (g) => delegationIds.has(g.delegationId) || g.tenantId === userId);
  drop(s.delegations, (d) => delegationIds.has(d.id));
  drop(s.invitations, (i) => delegationIds.has(i.delegationId));
  for (const id of delegationIds) s.suspensions.delete(id);
  drop(s.notifications, (n) => n.userId === userId);
  drop(s.push, (p) => p.userId === userId);
  s.prefs.delete(userId);
  s.exports = s.exports.filter((e) => e.userId !== userId);
  for (const [k, d] of app.exportDownloads) if (d.userId === userId) app.exportDownloads.delete(k);
  app.sessions.revokeUser(userId);
  s.users.delete(userId);
  s.deletions.delete(userId);
}

/** Carries out every deletion whose date has passed (the service's clock, which tests move). */
export function runDueDeletions(app: StandIn): void {
  const now = app.now();
  for (const d of [...app.state.deletions.values()]) if (Date.parse(d.scheduledFor) <= now) purgeUser(app, d.userId);
}

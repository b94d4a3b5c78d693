import { strToU8, zipSync } from "fflate";
import type { StandIn } from "../app";
import { calendarToICalendar } from "./ical";

const json = (value: unknown) => strToU8(JSON.stringify(value, null, 2));

/** A log entry's event snapshot without the sync digest, which entries of earlier versions still carry. */
function withoutDigest(side: unknown): unknown {
  if (!side || typeof side !== "object" || Array.isArray(side)) return side;
  const { contentHash: _h, ...rest } = side as Record<string, unknown>;
  return rest;
}

/**
 * Everything the service keeps about one user, as a zip. Connections leave out their scopes, and events and the
 * activity log leave out their internal hashes, so nothing in it can stand for a credential.
 */
export function buildExportArchive(app: StandIn, userId: string): Uint8Array {
  const s = app.state;
  const calendars = [...s.calendars.values()].filter((c) => c.tenantId === userId);
  const files: Record<string, Uint8Array> = {
    "profile.json": json(s.users.get(userId) ?? null),
    "settings.json": json({ notifications: s.prefs.get(userId) ?? null, calendarSets: [...s.sets.values()].filter((x) => x.userId === userId) }),
    "connections.json": json([...s.connections.values()].filter((c) => c.tenantId === userId)
      .map(({ scopes: _scopes, accessExpiresAt: _expiry, ...c }) => c)),
    "people.json": json([...s.delegations.values()].filter((d) => d.tenantId === userId || d.delegateUserId === userId).map((d) => {
      const other = s.users.get(d.tenantId === userId ? (d.delegateUserId ?? "") : d.tenantId);
      return {
        role: d.tenantId === userId ? "helps you" : "you help", name: other?.name ?? null, email: other?.email ?? d.invitedEmail,
        status: d.status, label: d.label, expiresAt: d.expiresAt, invitedAt: d.invitedAt, acceptedAt: d.acceptedAt,
        grants: [...s.grants.values()].filter((g) => g.delegationId === d.id).map(({ id: _id, tenantId: _t, delegationId: _d, ...g }) => g),
      };
    })),
    "proposals.json": json([...s.proposals.values()].filter((p) => p.tenantId === userId || p.proposedByUserId === userId)),
    "activity.json": json(s.audit.filter((a) => a.tenantId === userId).map(({ hash: _h, prevHash: _p, ...a }) => ({
      ...a, before: withoutDigest(a.before), after: withoutDigest(a.after),
    }))),
  };
  for (const c of calendars) {
    const events = [...s.events.values()].filter((e) => e.calendarId === c.id && e.deletedAt === null);
    files[`calendars/${c.id}.ics`] = strToU8(calendarToICalendar(c, events, app.now()));
    files[`calendars/${c.id}.json`] = json({ calendar: c, events: events.map(({ contentHash: _hash, ...e }) => e) });
  }
  return zipSync(files, { level: 6 });
}

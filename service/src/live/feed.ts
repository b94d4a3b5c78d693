import { LiveMessage } from "@pellory/contract";
import type { State } from "../store/state";
import type { AuditEvent, StoredEvent } from "../store/types";

export interface Outgoing {
  userId: string;
  message: LiveMessage;
}

const HOUR = 3_600_000;
// An all-day date is a different span in every zone; these hours cover every zone there is.
const ZONE_SLACK_MS = 14 * HOUR;

type Span = { from: number; to: number } | null;

function timeMs(t: unknown, end: boolean): number | null {
  const time = t as { instant?: unknown; date?: unknown } | null;
  if (typeof time?.instant === "string") return Date.parse(time.instant);
  if (typeof time?.date === "string") return Date.parse(`${time.date}T00:00:00.000Z`) + (end ? ZONE_SLACK_MS : -ZONE_SLACK_MS);
  return null;
}

/** The span a stored event covers; null for a series (any of its weeks may change) or a shape not understood. */
function spanOf(e: Partial<StoredEvent>): Span {
  if (e.kind === "master" || e.rrule) return null;
  const from = timeMs(e.start, false);
  const to = timeMs(e.end, true);
  return from === null || to === null || Number.isNaN(from) || Number.isNaN(to) ? null : { from, to: Math.max(from, to) };
}

function changedRange(before: unknown, after: unknown): { from: string; to: string } | null {
  const spans = [before, after].filter((x): x is Partial<StoredEvent> => typeof x === "object" && x !== null).map(spanOf);
  if (spans.length === 0 || spans.some((s) => s === null)) return null;
  const from = Math.min(...spans.map((s) => s!.from));
  const to = Math.max(...spans.map((s) => s!.to));
  return { from: new Date(from).toISOString(), to: new Date(to).toISOString() };
}

const DECIDED = new Set(["proposal.approve", "proposal.reject", "proposal.withdraw", "proposal.expire"]);

/**
 * What the changes since the last look cause on the live channel, read from the audit chain
 * (every applied change is in it) and the notifications; each message goes to the users who see it.
 */
export class LiveFeed {
  private audit: AuditEvent[] | null = null;
  private seenAudit = 0;
  private notifications: Map<string, unknown> | null = null;
  private readonly seenNotifications = new Set<string>();

  /** Starts from what the state holds now, without messages for it. */
  private catchUp(state: State): void {
    this.audit = state.audit;
    this.seenAudit = state.audit.length;
    this.notifications = state.notifications;
    this.seenNotifications.clear();
    for (const id of state.notifications.keys()) this.seenNotifications.add(id);
  }

  take(state: State): Outgoing[] {
    // A reset or a restore puts new collections in place: what they hold is not news.
    if (this.audit !== state.audit || this.notifications !== state.notifications || state.audit.length < this.seenAudit) {
      this.catchUp(state);
      return [];
    }
    const out: Outgoing[] = [];
    const push = (userIds: (string | null | undefined)[], raw: unknown) => {
      const parsed = LiveMessage.safeParse(raw);
      if (!parsed.success) return;
      for (const userId of new Set(userIds)) if (userId) out.push({ userId, message: parsed.data });
    };
    for (const a of state.audit.slice(this.seenAudit)) this.fromAudit(state, a, push);
    this.seenAudit = state.audit.length;
    for (const n of state.notifications.values()) {
      if (this.seenNotifications.has(n.id)) continue;
      this.seenNotifications.add(n.id);
      push([n.userId], { type: "notification.created", at: n.createdAt, notificationId: n.id, category: n.category });
    }
    return out;
  }

  private fromAudit(state: State, a: AuditEvent, push: (userIds: (string | null | undefined)[], raw: unknown) => void): void {
    const tenant = a.tenantId;
    const delegates = () => [...state.delegations.values()].filter((d) => d.tenantId === tenant && d.status === "active").map((d) => d.delegateUserId);
    if (a.action.startsWith("event.")) {
      const before = a.before as Partial<StoredEvent> | null;
      const after = a.after as Partial<StoredEvent> | null;
      const calendarId = after?.calendarId ?? before?.calendarId;
      push([tenant, ...delegates()], { type: "calendar.changed", at: a.at, principalId: tenant, calendarId, range: changedRange(before, after) });
      return;
    }
    if (a.action === "proposal.create" || DECIDED.has(a.action)) {
      const p = state.proposals.get(a.proposalId ?? a.target.id);
      if (!p) return;
      push([tenant, p.proposedByUserId], a.action === "proposal.create"
        ? { type: "proposal.created", at: a.at, principalId: tenant, proposalId: p.id, calendarId: p.calendarId }
        : { type: "proposal.decided", at: a.at, principalId: tenant, proposalId: p.id, state: p.state });
      return;
    }
    if (a.action.startsWith("delegation.") && a.target.type === "delegation") {
      const d = state.delegations.get(a.target.id);
      if (!d) return;
      push([tenant, d.delegateUserId], { type: "delegation.changed", at: a.at, principalId: tenant, delegationId: d.id, status: d.status });
    }
  }
}

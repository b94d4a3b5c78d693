// Which notifications show where, under which tab, and where each one leads.
import { parseNotificationData, type Notification, type NotificationCategory } from "@pellory/contract";
import { safeInAppPath } from "../../design/format/paths";

export type NotificationTab = "all" | "proposal" | "decision" | "delegation" | "invite" | "sync";

export const notificationTabs: { id: NotificationTab; label: string }[] = [
  { id: "all", label: "All" },
  { id: "proposal", label: "Proposals" },
  { id: "decision", label: "Decisions" },
  { id: "delegation", label: "People" },
  { id: "invite", label: "Invites" },
  { id: "sync", label: "Sync" },
];

export type CategoryTone = "warn" | "success" | "info" | "danger" | "muted";
export const notificationCategories: Record<NotificationCategory, { label: string; tone: CategoryTone }> = {
  proposal: { label: "Proposal", tone: "warn" },
  decision: { label: "Decision", tone: "success" },
  delegation: { label: "Delegate access", tone: "info" },
  invite: { label: "Invitation", tone: "info" },
  sync_error: { label: "Sync problem", tone: "danger" },
  agent: { label: "Mac app", tone: "warn" },
  system: { label: "Account", tone: "muted" },
};

export function tabOf(category: NotificationCategory): NotificationTab {
  if (category === "sync_error" || category === "agent") return "sync";
  if (category === "system") return "all";
  return category;
}

/** On the user's own calendars everything shows; on an owner's, only what concerns that owner or nobody in particular. */
export function shownNotifications(items: readonly Notification[], principalId: string, userId: string): Notification[] {
  if (principalId === userId) return [...items];
  return items.filter((n) => n.tenantId === null || n.tenantId === principalId);
}

export function inTab(items: readonly Notification[], tab: NotificationTab): Notification[] {
  return tab === "all" ? [...items] : items.filter((n) => tabOf(n.category) === tab);
}

/** "All" and every tab that has something to show, in order. */
export function visibleTabs(items: readonly Notification[]): typeof notificationTabs {
  return notificationTabs.filter((t) => t.id === "all" || items.some((n) => tabOf(n.category) === t.id));
}

export interface NotificationAction { label: string; path: string }

export function notificationAction(n: Pick<Notification, "data">): NotificationAction | null {
  const data = parseNotificationData(n.data);
  if (data?.type === "grants.changed") return { label: "See your access", path: `/settings/people?access=${encodeURIComponent(data.delegationId)}` };
  return null;
}

/** Where opening a notification leads, always a path inside the app; null when it leads nowhere. */
export function notificationTarget(n: Pick<Notification, "data" | "link">): string | null {
  const action = notificationAction(n);
  const raw = action?.path ?? n.link;
  return raw ? safeInAppPath(raw) : null;
}

/**
 * What "Mark all read" sends: everything on the user's own calendars, where everything shows; only the
 * unread ones shown on an owner's, so notifications the user cannot see stay unread. Null when none is unread.
 */
export function markAllInput(shown: readonly Notification[], own: boolean): { all: true } | { ids: string[] } | null {
  const unread = shown.filter((n) => n.readAt === null).map((n) => n.id);
  if (unread.length === 0) return null;
  return own ? { all: true } : { ids: unread };
}

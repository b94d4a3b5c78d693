/** The inbox button's accessible name for an unread count. */
export function inboxLabel(unread: number): string {
  return unread > 0 ? `Inbox, ${unread} unread` : "Inbox";
}

/** The badge text, capped so it fits. */
export function unreadBadge(unread: number): string | null {
  if (unread <= 0) return null;
  return unread > 99 ? "99+" : String(unread);
}

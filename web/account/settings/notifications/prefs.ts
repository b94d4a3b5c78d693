import type { NotificationCategory, NotificationPrefs, NotificationPrefsUpdate } from "@pellory/contract";

export type Channel = "inApp" | "push" | "email";
export interface ChannelChoice { inApp: boolean; push: boolean; email: boolean }

export const channels: readonly { id: Channel; label: string }[] = [
  { id: "inApp", label: "In app" },
  { id: "push", label: "Push" },
  { id: "email", label: "E-mail" },
];

export const categories: readonly { id: NotificationCategory; label: string; hint: string }[] = [
  { id: "proposal", label: "Proposals", hint: "A delegate proposes a change" },
  { id: "decision", label: "Decisions", hint: "Your proposal was approved or declined" },
  { id: "delegation", label: "Delegate access", hint: "Invitations accepted, access changed or expiring" },
  { id: "invite", label: "Meeting invitations", hint: "Someone invited you to an event" },
  { id: "sync_error", label: "Sync problems", hint: "An account needs reconnecting" },
  { id: "agent", label: "Mac app", hint: "The Mac connector is offline with changes waiting" },
  { id: "system", label: "Account", hint: "Security notices, such as a new sign-in or a deletion request" },
];

export const defaultChoice: Readonly<ChannelChoice> = Object.freeze({ inApp: true, push: false, email: false });

/** A category the record leaves out counts as in-app only. */
export function choiceOf(prefs: Pick<NotificationPrefs, "categories">, id: NotificationCategory): ChannelChoice {
  const c = (prefs.categories as Partial<Record<NotificationCategory, ChannelChoice>>)[id];
  return c ? { ...c } : { ...defaultChoice };
}

export const quietDefault = { startMinute: 22 * 60, endMinute: 7 * 60 } as const;

/** The record with an update applied: changed categories merged, digest and quiet hours replaced when given. */
export function applyPrefsUpdate(prefs: NotificationPrefs, update: NotificationPrefsUpdate): NotificationPrefs {
  return {
    ...prefs,
    categories: { ...prefs.categories, ...(update.categories as NotificationPrefs["categories"] | undefined) },
    ...(update.emailDigest !== undefined ? { emailDigest: update.emailDigest } : {}),
    ...(update.quietHours !== undefined ? { quietHours: update.quietHours } : {}),
  };
}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/**
 * Takes back one failed update from the current record: each field goes back to what it was before
 * that update, unless a later change has replaced the update's value since (then the later one stays).
 */
export function revertPrefsUpdate(current: NotificationPrefs, before: NotificationPrefs, update: NotificationPrefsUpdate): NotificationPrefs {
  const next: NotificationPrefs = { ...current, categories: { ...current.categories } };
  for (const [id, sent] of Object.entries(update.categories ?? {}) as [NotificationCategory, ChannelChoice | undefined][]) {
    if (!sent) continue;
    const now = choiceOf(current, id);
    const was = choiceOf(before, id);
    const merged = { ...now };
    for (const ch of ["inApp", "push", "email"] as const) {
      if (sent[ch] !== was[ch] && now[ch] === sent[ch]) merged[ch] = was[ch];
    }
    next.categories[id] = merged;
  }
  if (update.emailDigest !== undefined && current.emailDigest === update.emailDigest) next.emailDigest = before.emailDigest;
  if (update.quietHours !== undefined && same(current.quietHours, update.quietHours)) next.quietHours = before.quietHours;
  return next;
}

/** "HH:MM" for minutes after midnight. */
export function minuteToTime(minute: number): string {
  return `${String(Math.floor(minute / 60)).padStart(2, "0")}:${String(minute % 60).padStart(2, "0")}`;
}

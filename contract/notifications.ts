import { z } from "zod";
import { Cursor, JsonValue, PageInput } from "./common";
import { CalendarId, DelegationId, NotificationId, PushSubscriptionId, UserId } from "./ids";
import { InAppPath } from "./links";
import { Instant } from "./time";

export const NotificationCategory = z.enum(["proposal", "decision", "delegation", "invite", "sync_error", "agent", "system"]);
export type NotificationCategory = z.infer<typeof NotificationCategory>;
export const NotificationChannel = z.enum(["in_app", "push", "native", "email"]);
export type NotificationChannel = z.infer<typeof NotificationChannel>;
export const ChannelChoice = z.object({ inApp: z.boolean(), push: z.boolean(), email: z.boolean() });
export type ChannelChoice = z.infer<typeof ChannelChoice>;
export const EmailDigest = z.enum(["off", "daily", "weekly"]);
export type EmailDigest = z.infer<typeof EmailDigest>;

/** `link` opens inside the app, so only an in-app path is taken. */
export const Notification = z.object({
  id: NotificationId,
  userId: UserId,
  tenantId: UserId.nullable(),
  category: NotificationCategory,
  title: z.string().min(1).max(200),
  body: z.string().max(2000),
  link: z.string().max(2048).pipe(InAppPath).nullable(),
  data: JsonValue.nullable(),
  channels: z.array(NotificationChannel),
  readAt: Instant.nullable(),
  expiresAt: Instant.nullable(),
  createdAt: Instant,
});
export type Notification = z.infer<typeof Notification>;

export const NotificationData = z.discriminatedUnion("type", [
  z.object({
    type: z.literal("grants.changed"),
    delegationId: DelegationId,
    calendarIds: z.array(CalendarId.nullable()),
  }),
]);
export type NotificationData = z.infer<typeof NotificationData>;

/** The typed content of a notification's (or push message's) data, or null when it does not fit. */
export function parseNotificationData(data: unknown): NotificationData | null {
  const result = NotificationData.safeParse(data);
  return result.success ? result.data : null;
}

const categoryChoices = Object.fromEntries(NotificationCategory.options.map((c) => [c, ChannelChoice])) as Record<
  NotificationCategory,
  typeof ChannelChoice
>;

const Minute = z.int().min(0).max(1439);
export const QuietHours = z.object({ startMinute: Minute, endMinute: Minute });
export type QuietHours = z.infer<typeof QuietHours>;

export const NotificationPrefs = z.object({
  userId: UserId,
  categories: z.object(categoryChoices),
  emailDigest: EmailDigest,
  quietHours: QuietHours.nullable(),
  updatedAt: Instant,
});
export type NotificationPrefs = z.infer<typeof NotificationPrefs>;

export const NotificationPrefsUpdate = z.object({
  categories: z.object(categoryChoices).partial().optional(),
  emailDigest: EmailDigest.optional(),
  quietHours: QuietHours.nullable().optional(),
});
export type NotificationPrefsUpdate = z.infer<typeof NotificationPrefsUpdate>;

const PushKeys = z.object({ p256dh: z.string().min(1), auth: z.string().min(1) });

export const PushSubscription = z.object({
  id: PushSubscriptionId,
  userId: UserId,
  endpoint: z.url(),
  keys: PushKeys,
  userAgent: z.string().max(512).nullable(),
  lastUsedAt: Instant.nullable(),
  createdAt: Instant,
  updatedAt: Instant,
});
export type PushSubscription = z.infer<typeof PushSubscription>;

export const PushSubscriptionInput = z.object({
  endpoint: z.url(),
  keys: PushKeys,
  userAgent: z.string().max(512).optional(),
});
export type PushSubscriptionInput = z.infer<typeof PushSubscriptionInput>;

export const PushUnregisterInput = z.object({ endpoint: z.url() });
export type PushUnregisterInput = z.infer<typeof PushUnregisterInput>;

export const NotificationListInput = z.object({ unreadOnly: z.boolean().optional(), ...PageInput.shape });
export type NotificationListInput = z.infer<typeof NotificationListInput>;

export const NotificationPage = z.object({
  items: z.array(Notification),
  nextCursor: Cursor.nullable(),
  unreadCount: z.int().min(0),
});
export type NotificationPage = z.infer<typeof NotificationPage>;

export const MarkReadInput = z.union([
  z.object({ ids: z.array(NotificationId).min(1).max(500) }),
  z.object({ all: z.literal(true) }),
]);
export type MarkReadInput = z.infer<typeof MarkReadInput>;

export const MarkReadResult = z.object({ updated: z.int().min(0) });
export type MarkReadResult = z.infer<typeof MarkReadResult>;

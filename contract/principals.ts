import { z } from "zod";
import { Email } from "./common";
import { sha256Hex } from "./hash";
import { UserId, Uuid } from "./ids";
import { Instant, TimeZoneId } from "./time";

export const WeekStart = z.union([z.literal(0), z.literal(1)]);
export type WeekStart = z.infer<typeof WeekStart>;

export const User = z.object({
  id: UserId,
  email: Email,
  emailVerified: z.boolean(),
  name: z.string().max(200).nullable(),
  /** Any absolute URL; show it only through `safeLinkUrl`. */
  image: z.url().nullable(),
  timeZone: TimeZoneId,
  secondaryTimeZone: TimeZoneId.nullable(),
  weekStartsOn: WeekStart,
  locale: z.string().min(2).max(35),
  createdAt: Instant,
  updatedAt: Instant,
});
export type User = z.infer<typeof User>;

export const PrincipalKind = z.enum(["self", "delegate"]);
export type PrincipalKind = z.infer<typeof PrincipalKind>;

export const Principal = z.object({
  userId: UserId,
  kind: PrincipalKind,
  displayName: z.string().min(1).max(200),
  email: Email,
  hue: z.int().min(0).max(359),
  delegationId: Uuid.nullable(),
});
export type Principal = z.infer<typeof Principal>;

export const Me = z.object({ user: User, principals: z.array(Principal) });
export type Me = z.infer<typeof Me>;

export const ProfileUpdateInput = z.object({
  name: z.string().max(200).nullable().optional(),
  timeZone: TimeZoneId.optional(),
  secondaryTimeZone: TimeZoneId.nullable().optional(),
  weekStartsOn: WeekStart.optional(),
  locale: z.string().min(2).max(35).optional(),
});
export type ProfileUpdateInput = z.infer<typeof ProfileUpdateInput>;

export const PERSON_HUES: readonly number[] = Object.freeze([5, 25, 55, 85, 120, 150, 180, 215, 245, 275, 305, 335]);

function hueOf(text: string): number {
  const n = parseInt(sha256Hex(text).slice(0, 8), 16);
  return PERSON_HUES[n % PERSON_HUES.length] ?? PERSON_HUES[0]!;
}

/** The same person has the same hue on every device. */
export function personHueForUser(userId: string): number {
  return hueOf(userId);
}

export function personHue(person: { userId?: string | null | undefined; email: string }): number {
  return person.userId ? hueOf(person.userId) : hueOf("email:" + person.email.trim().toLowerCase());
}

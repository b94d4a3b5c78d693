import { z } from "zod";
import { Email } from "./common";
import { UserId } from "./ids";

/** A person as other records show them. */
export const PersonRef = z.object({
  userId: UserId.nullable(),
  displayName: z.string().max(200),
  email: Email,
  hue: z.int().min(0).max(359),
});
export type PersonRef = z.infer<typeof PersonRef>;

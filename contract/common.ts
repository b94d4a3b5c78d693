import { z } from "zod";
import { Instant } from "./time";

export const contractVersion = "1.4.0";

export const Provider = z.enum(["google", "microsoft", "zoho", "eventkit", "caldav"]);
export type Provider = z.infer<typeof Provider>;

export const RecurrenceScope = z.enum(["instance", "following", "series"]);
export type RecurrenceScope = z.infer<typeof RecurrenceScope>;

export const ContentHash = z.string().regex(/^[0-9a-f]{64}$/);
export type ContentHash = z.infer<typeof ContentHash>;

export const Etag = z.string().min(1).max(1024);
export type Etag = z.infer<typeof Etag>;

export const ColorHex = z.string().regex(/^#[0-9a-fA-F]{6}$/);
export type ColorHex = z.infer<typeof ColorHex>;

/** Any JSON value; numbers must be finite. */
export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };
export const JsonValue: z.ZodType<JsonValue> = z.lazy(() =>
  z.union([z.string(), z.number(), z.boolean(), z.null(), z.array(JsonValue), z.record(z.string(), JsonValue)]),
);

export const Email = z.email().max(320);
export type Email = z.infer<typeof Email>;
export const emailSchema = Email;

export const Timestamps = z.object({ createdAt: Instant, updatedAt: Instant });
export type Timestamps = z.infer<typeof Timestamps>;

export const LastError = z.object({
  at: Instant,
  code: z.string().min(1).max(64),
  message: z.string().max(2000),
});
export type LastError = z.infer<typeof LastError>;

export const InstantRange = z
  .object({ from: Instant, to: Instant })
  .refine((r) => Date.parse(r.from) <= Date.parse(r.to), { message: "range end precedes start", path: ["to"] });
export type InstantRange = z.infer<typeof InstantRange>;

export const Cursor = z.string().min(1).max(512);
export type Cursor = z.infer<typeof Cursor>;

/** Mixed into list inputs: `SomeInput.extend(PageInput.shape)`. */
export const PageInput = z.object({
  cursor: Cursor.optional(),
  limit: z.int().min(1).max(200).optional(),
});
export type PageInput = z.infer<typeof PageInput>;

/** A page of items; `nextCursor` is null on the last page. */
export function Page<T extends z.ZodType>(item: T) {
  return z.object({ items: z.array(item), nextCursor: Cursor.nullable() });
}
export interface Page<T> {
  items: T[];
  nextCursor: Cursor | null;
}

export const OkResult = z.object({ ok: z.literal(true) });
export type OkResult = z.infer<typeof OkResult>;

import { TRPCError } from "@trpc/server";
import type { StandIn } from "../app";
import { principalAccess, type PrincipalAccess } from "../store/access";
import { deny } from "../trpc/init";

export function requireAccess(app: StandIn, viewerId: string, principalId: string): Exclude<PrincipalAccess, { kind: "denied" }> {
  const access = principalAccess(app.state, viewerId, principalId, app.now());
  if (access.kind === "denied") throw deny(access.reason);
  return access;
}

export function requireOwner(app: StandIn, viewerId: string, tenantId: string): void {
  if (viewerId !== tenantId) throw deny("owner_only");
}

export function notFound(what: string): TRPCError {
  return new TRPCError({ code: "NOT_FOUND", message: `${what} not found.` });
}

/** Pages over an already ordered list; the cursor is the offset of the next item. */
export function page<T>(items: T[], cursor: string | undefined, limit: number | undefined, fallbackLimit = 50) {
  const start = cursor ? Number.parseInt(cursor, 10) : 0;
  if (!Number.isInteger(start) || start < 0) throw new TRPCError({ code: "BAD_REQUEST", message: "Unknown cursor." });
  const n = limit ?? fallbackLimit;
  const slice = items.slice(start, start + n);
  return { items: slice, nextCursor: start + n < items.length ? String(start + n) : null };
}

export const ok = { ok: true as const };

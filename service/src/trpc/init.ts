import { TRPCError, initTRPC } from "@trpc/server";
import type { IncomingMessage } from "node:http";
import { denyReasonDataKey } from "@pellory/contract";
import type { StandIn } from "../app";
import type { DenyReason } from "../store/types";
import { FAULT_CODES, type TakenFaults } from "../testControl/faults";

export interface Context {
  app: StandIn;
  req: IncomingMessage;
  userId: string | null;
  /** The session token the request came with (bearer or cookie). */
  sessionToken: string | null;
  /** Faults injected for this request's calls; their delays are over before any call runs. */
  faults: TakenFaults;
}

/** Carries a deny reason from a refusal to the error formatter. */
export class DenyCause extends Error {
  constructor(readonly reason: DenyReason) {
    super(reason);
  }
}

const DENY_TEXT: Record<DenyReason, string> = {
  no_grant: "You have no access to these calendars.",
  hidden: "You can’t see this event.",
  not_own: "You can only change events you made.",
  no_create: "You can’t add events to this calendar.",
  no_edit: "You can’t edit events on this calendar.",
  no_delete: "You can’t delete events on this calendar.",
  no_invite: "You can’t invite guests on this calendar.",
  expired: "This access has expired.",
  suspended: "This access is suspended.",
  owner_only: "Only the owner can do that.",
};

export function deny(reason: DenyReason, message?: string): TRPCError {
  return new TRPCError({ code: "FORBIDDEN", message: message ?? DENY_TEXT[reason], cause: new DenyCause(reason) });
}

const t = initTRPC.context<Context>().create({
  isDev: false,
  errorFormatter({ shape, error }) {
    const reason = error.cause instanceof DenyCause ? error.cause.reason : null;
    return reason ? { ...shape, data: { ...shape.data, [denyReasonDataKey]: reason } } : shape;
  },
});

export const router = t.router;

function principalOf(input: unknown): string | null {
  if (typeof input !== "object" || input === null || !("principalId" in input)) return null;
  return typeof input.principalId === "string" ? input.principalId : null;
}

/** Injected faults: an error (with a deny reason when asked), after the delay the HTTP layer waited out. */
const faults = t.middleware(async ({ ctx, path, next, getRawInput }) => {
  // An input that cannot be read is left for the procedure's own parser to refuse.
  const principal = principalOf(await getRawInput().catch(() => null));
  const fault = ctx.faults.next(path) ?? (principal ? ctx.app.faults.takeForPrincipal(path, principal) : null);
  if (fault) {
    if (fault.kill) {
      // Once the other calls of its batch have run: a crash halfway through a request's work.
      await new Promise((r) => setImmediate(r));
      process.kill(process.pid, "SIGKILL");
    }
    if (fault.denyReason) throw deny(fault.denyReason, fault.message);
    if (fault.code) {
      throw new TRPCError({ code: fault.code as keyof typeof FAULT_CODES, message: fault.message ?? `injected ${fault.code}` });
    }
  }
  return next();
});

export const publicProcedure = t.procedure.use(faults);

export const authedProcedure = publicProcedure.use(({ ctx, next }) => {
  if (!ctx.userId) throw new TRPCError({ code: "UNAUTHORIZED", message: "Sign in to continue." });
  return next({ ctx: { ...ctx, userId: ctx.userId } });
});

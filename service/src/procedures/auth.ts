import { TRPCError } from "@trpc/server";
import { toInstant } from "../lib/time";
import { personHueForUser } from "../lib/hue";
import { DesktopCodeExchange, ProfileUpdate } from "../schemas";
import { authedProcedure, publicProcedure, router } from "../trpc/init";
import { DesktopToken, Me, User } from "@pellory/contract";
import type { StandIn } from "../app";
import { cancelPendingDeletion } from "../account/deletion";

export function meOf(app: StandIn, userId: string) {
  const user = app.state.users.get(userId);
  if (!user) throw new TRPCError({ code: "UNAUTHORIZED", message: "Sign in to continue." });
  const self = {
    userId: user.id, kind: "self" as const, displayName: (user.name ?? user.email).slice(0, 200), email: user.email,
    hue: personHueForUser(user.id), delegationId: null,
  };
  const now = app.now();
  const helping = [...app.state.delegations.values()]
    .filter((d) => d.delegateUserId === userId && d.status === "active" && (d.expiresAt === null || Date.parse(d.expiresAt) > now))
    .flatMap((d) => {
      const owner = app.state.users.get(d.tenantId);
      return owner ? [{
        userId: owner.id, kind: "delegate" as const, displayName: (owner.name ?? owner.email).slice(0, 200), email: owner.email,
        hue: personHueForUser(owner.id), delegationId: d.id,
      }] : [];
    });
  return { user: { ...user }, principals: [self, ...helping] };
}

export const authRouter = router({
  me: authedProcedure.output(Me).query(({ ctx }) => meOf(ctx.app, ctx.userId)),

  updateProfile: authedProcedure.input(ProfileUpdate).output(User).mutation(({ ctx, input }) => {
    const user = ctx.app.state.users.get(ctx.userId);
    if (!user) throw new TRPCError({ code: "UNAUTHORIZED", message: "Sign in to continue." });
    if (input.name !== undefined) user.name = input.name === null || input.name.trim() === "" ? null : input.name.trim();
    if (input.timeZone !== undefined) user.timeZone = input.timeZone;
    if (input.secondaryTimeZone !== undefined) user.secondaryTimeZone = input.secondaryTimeZone;
    if (input.weekStartsOn !== undefined) user.weekStartsOn = input.weekStartsOn;
    if (input.locale !== undefined) user.locale = input.locale;
    user.updatedAt = toInstant(ctx.app.now());
    return { ...user };
  }),

  exchangeDesktopCode: publicProcedure.input(DesktopCodeExchange).output(DesktopToken).mutation(({ ctx, input }) => {
    const app = ctx.app;
    const outcome = app.desktopCodes.exchange(input.code, input.codeVerifier, app.now());
    if (!outcome.ok) {
      throw new TRPCError({ code: "BAD_REQUEST", message: "That sign-in code is not valid any more." });
    }
    cancelPendingDeletion(app, outcome.userId);
    const { token, session } = app.sessions.create(outcome.userId, app.now());
    return { token, expiresAt: toInstant(session.expiresAt) };
  }),
});

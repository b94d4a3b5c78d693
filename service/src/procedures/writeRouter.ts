import { WriteCreateInput, WriteDeleteInput, WriteMoveInput, WriteUndoInput, WriteUpdateInput } from "../schemas";
import { authedProcedure, router } from "../trpc/init";
import { WriteResult } from "@pellory/contract";
import { undo, write } from "./writes";
import type { StandIn } from "../app";
import type { WriteProcedure } from "../testControl/writeControl";
import type { WriteResult as StoredWriteResult } from "../store/types";

/** Every write call goes into the test-control write log; test control may answer it in place of the store. */
function logged(ctx: { app: StandIn; userId: string }, procedure: WriteProcedure, input: unknown, call: () => StoredWriteResult): StoredWriteResult {
  return ctx.app.writeControl.run(ctx.app.now(), procedure, ctx.userId, input, call);
}

export const writeRouter = router({
  create: authedProcedure.input(WriteCreateInput).output(WriteResult).mutation(({ ctx, input }) => logged(ctx, "write.create", input, () => write(ctx.app, {
    viewerId: ctx.userId, principalId: input.principalId, clientRequestId: input.clientRequestId, baseEtag: null,
    addsGuests: (input.draft.attendees ?? []).length > 0,
    change: { op: "create", scope: "series", calendarId: input.calendarId, targetEventId: null, targetInstanceId: null, payload: input.draft },
  }))),

  update: authedProcedure.input(WriteUpdateInput).output(WriteResult).mutation(({ ctx, input }) => logged(ctx, "write.update", input, () => write(ctx.app, {
    viewerId: ctx.userId, principalId: input.principalId, clientRequestId: input.clientRequestId, baseEtag: input.baseEtag,
    addsGuests: input.patch.attendees !== undefined && input.patch.attendees.length > 0,
    change: { op: "update", scope: input.scope, calendarId: "", targetEventId: input.eventId, targetInstanceId: input.instanceId, payload: input.patch },
  }))),

  move: authedProcedure.input(WriteMoveInput).output(WriteResult).mutation(({ ctx, input }) => logged(ctx, "write.move", input, () => write(ctx.app, {
    viewerId: ctx.userId, principalId: input.principalId, clientRequestId: input.clientRequestId, baseEtag: input.baseEtag, addsGuests: false,
    change: { op: "move", scope: input.scope, calendarId: "", targetEventId: input.eventId, targetInstanceId: input.instanceId, payload: { start: input.start, end: input.end } },
  }))),

  delete: authedProcedure.input(WriteDeleteInput).output(WriteResult).mutation(({ ctx, input }) => logged(ctx, "write.delete", input, () => write(ctx.app, {
    viewerId: ctx.userId, principalId: input.principalId, clientRequestId: input.clientRequestId, baseEtag: input.baseEtag, addsGuests: false,
    change: { op: "delete", scope: input.scope, calendarId: "", targetEventId: input.eventId, targetInstanceId: input.instanceId, payload: null },
  }))),

  undo: authedProcedure.input(WriteUndoInput).output(WriteResult).mutation(({ ctx, input }) =>
    logged(ctx, "write.undo", input, () => undo(ctx.app, ctx.userId, input.principalId, input.auditEventId, input.clientRequestId))),
});

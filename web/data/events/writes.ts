import type { MutationOptions, QueryClient } from "@tanstack/react-query";
import type { inferRouterInputs, inferRouterOutputs } from "@trpc/server";
import type { ApiClient, AppRouter } from "../api/client";
import { eventsKeyPrefix, mutationKeys, procedureKeyPrefix } from "../api/keys";
import { invalidateAfterUndo } from "../api/invalidation";
import type { EventView } from "@pellory/contract";
import { draftView, insertDraft, moveOccurrence, patchInScope, removeInScope } from "./patches";
import { dropOp, recordOp, rememberBase, writeStarted, type SlicePatch } from "./pending";
import { cachedSlices } from "./slices";

type WriteInputs = inferRouterInputs<AppRouter>["write"];
export type CreateEventVariables = WriteInputs["create"];
export type MoveEventVariables = WriteInputs["move"];
export type UpdateEventVariables = WriteInputs["update"];
export type DeleteEventVariables = WriteInputs["delete"];
export type UndoVariables = WriteInputs["undo"];
export type WriteResultOut = inferRouterOutputs<AppRouter>["write"]["create"];

export type WriteKind = "create" | "move" | "resize" | "update" | "delete";

export interface WriteContext {
  /** Ends this write's count as running; tells whether it was the principal's last. */
  end: () => boolean;
  /** Its optimistic change, when it made one. */
  opId: number | null;
}

type WriteOptions<V> = MutationOptions<WriteResultOut, unknown, V, WriteContext>;

/**
 * Shared path of the five writes: before the request, running slice fetches of the
 * principal are cancelled and the patch is applied; a failure takes back this write's
 * change only; when the last running write for the principal settles, its slices are
 * refetched (update and delete also refetch single events).
 */
function optimisticWrite<V extends { principalId: string }>(
  queryClient: QueryClient,
  kind: WriteKind,
  send: (v: V) => Promise<WriteResultOut>,
  patchFor: (v: V, slices: ReturnType<typeof cachedSlices>) => SlicePatch | null,
): WriteOptions<V> {
  return {
    mutationKey: [...mutationKeys.write[kind]],
    mutationFn: send,
    retry: false,
    onMutate: async (v) => {
      const end = writeStarted(queryClient, v.principalId);
      try {
        await queryClient.cancelQueries({ queryKey: eventsKeyPrefix(v.principalId) });
        const slices = cachedSlices(queryClient, v.principalId);
        rememberBase(queryClient, v.principalId, slices);
        const patch = patchFor(v, slices);
        if (!patch) return { end, opId: null };
        for (const u of patch(slices)) queryClient.setQueryData<EventView[]>(u.key, u.events);
        return { end, opId: recordOp(queryClient, v.principalId, patch) };
      } catch (e) {
        end();
        throw e;
      }
    },
    onError: (_error, v, context) => {
      if (context?.opId != null) dropOp(queryClient, v.principalId, context.opId);
    },
    onSuccess: (result, v, context) => {
      // The service did not make this change (it awaits a decision or met a newer
      // version), so it stops showing; the other running writes keep theirs.
      if ((result.kind === "conflict" || result.kind === "proposal") && context?.opId != null) dropOp(queryClient, v.principalId, context.opId);
    },
    onSettled: async (_data, _error, v, context) => {
      const last = context ? context.end() : true;
      await Promise.all([
        last ? queryClient.invalidateQueries({ queryKey: eventsKeyPrefix(v.principalId) }) : null,
        kind === "update" || kind === "delete" ? queryClient.invalidateQueries({ queryKey: procedureKeyPrefix("events.get") }) : null,
      ]);
    },
  };
}

export function createEventOptions(queryClient: QueryClient, client: ApiClient, setId: string | null = null): WriteOptions<CreateEventVariables> {
  return optimisticWrite<CreateEventVariables>(queryClient, "create", (v) => client.write.create.mutate(v), (v, slices) => {
    // One id for the draft, so re-applying this change after another write fails shows the same view.
    const view = draftView(slices, v.principalId, v.calendarId, v.draft);
    return (s) => insertDraft(s, view, setId);
  });
}

function moveLike(kind: "move" | "resize") {
  return (queryClient: QueryClient, client: ApiClient): WriteOptions<MoveEventVariables> =>
    optimisticWrite<MoveEventVariables>(queryClient, kind, (v) => client.write.move.mutate(v), (v) =>
      (s) => moveOccurrence(s, v.instanceId, v.start, v.end));
}
export const moveEventOptions = moveLike("move");
export const resizeEventOptions = moveLike("resize");

export function updateEventOptions(queryClient: QueryClient, client: ApiClient): WriteOptions<UpdateEventVariables> {
  return optimisticWrite<UpdateEventVariables>(queryClient, "update", (v) => client.write.update.mutate(v), (v) =>
    (s) => patchInScope(s, { instanceId: v.instanceId, eventId: v.eventId, scope: v.scope, patch: v.patch }));
}

export function deleteEventOptions(queryClient: QueryClient, client: ApiClient): WriteOptions<DeleteEventVariables> {
  return optimisticWrite<DeleteEventVariables>(queryClient, "delete", (v) => client.write.delete.mutate(v), (v) =>
    (s) => removeInScope(s, { instanceId: v.instanceId, eventId: v.eventId, scope: v.scope }));
}

/** Undo shows nothing ahead of the service; it refetches the undo set, the slices only when no other write is running. */
export function undoOptions(queryClient: QueryClient, client: ApiClient): MutationOptions<WriteResultOut, unknown, UndoVariables, WriteContext> {
  return {
    mutationKey: [...mutationKeys.write.undo],
    mutationFn: (v) => client.write.undo.mutate(v),
    retry: false,
    onMutate: (v) => ({ end: writeStarted(queryClient, v.principalId), opId: null }),
    onSettled: async (_d, _e, v, context) => {
      const last = context ? context.end() : true;
      if (last) await invalidateAfterUndo(queryClient, v.principalId);
      else await Promise.all(["events.get", "audit"].map((p) => queryClient.invalidateQueries({ queryKey: procedureKeyPrefix(p) })));
    },
  };
}

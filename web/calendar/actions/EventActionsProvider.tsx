import { createContext, useContext, useMemo, useRef, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import type { CalendarItem, EventDraft, EventPatch, EventView, Principal, RecurrenceScope, WriteResult } from "@pellory/contract";
import { uuidv7 } from "@pellory/contract";
import { useTRPC } from "../../data/api/binding";
import { isConflictError } from "../../data/api/errors";
import { eventsKeyPrefix, procedureKeyPrefix } from "../../data/api/keys";
import { useWithdrawProposal } from "../../data/api/hooks";
import { useCreateEvent, useDeleteEvent, useMoveEvent, useResizeEvent, useUndoMutation, useUpdateEvent } from "../../data/events";
import { errorMessage, restoredToast, writeResultToast } from "../../design/messages";
import { toast, type ToastAction } from "../../design/toast";
import { cachedEtag, eventTimes, type EventRange } from "./eventTimes";
import { allowedScopes, chooseScope } from "./scope";
import { reportConflict } from "./conflicts";
import { useConflicts } from "./stores";
import { actionTexts, eventDisplayTitle, failureTitles, undoLabels, type MoveKind } from "./texts";
import { pushUndo, undoLast, UndoFailure } from "./undo";
import { undoCommand, type UndoPort } from "./undoCommand";

export type UpdateOutcome = "saved" | "failed" | "cancelled";

/** Every change of an event goes through these; none of them throws. */
export interface EventActions {
  createEvent: (calendarId: string, draft: EventDraft) => Promise<WriteResult | null>;
  updateEvent: (view: EventView, patch: EventPatch) => Promise<UpdateOutcome>;
  moveEvent: (view: EventView, range: EventRange, kind: MoveKind) => Promise<void>;
  /** True when deleted, sent for approval or queued. */
  deleteEvent: (view: EventView) => Promise<boolean>;
  undoLast: () => Promise<void>;
}

export interface EventActionsProviderProps {
  /** Whose calendars the changes go to. */
  principal: Pick<Principal, "userId" | "kind" | "displayName">;
  setId: string | null;
  userTimeZone: string;
  calendars: ReadonlyMap<string, Pick<CalendarItem, "provider" | "capabilities">>;
  children?: ReactNode;
}

const EventActionsContext = createContext<EventActions | null>(null);

export function useEventActions(): EventActions {
  const actions = useContext(EventActionsContext);
  if (!actions) throw new Error("useEventActions outside EventActionsProvider");
  return actions;
}

function failureToast(title: string, description?: string): void {
  toast(description === undefined ? { tone: "danger", title } : { tone: "danger", title, description });
}

/** A change of an event that has no id of its own yet: a proposal waits for its owner, anything else for its sync. */
function unsentFailure(view: EventView, title: string): void {
  failureToast(title, view.proposal ? actionTexts.proposalOnly : undefined);
}

type Sent = { ok: true; result: WriteResult } | { ok: false; error: unknown };

async function settle(p: Promise<WriteResult>): Promise<Sent> {
  try {
    return { ok: true, result: await p };
  } catch (error) {
    return { ok: false, error };
  }
}

const isConflict = (sent: Sent) => (sent.ok ? sent.result.kind === "conflict" : isConflictError(sent.error));

/** A series and its occurrences are one thing to the service: their changes are sent one after another. */
function seriesKey(view: EventView): string {
  return view.recurrenceMasterId ?? view.eventId ?? view.instanceId;
}

export function EventActionsProvider({ principal, setId, userTimeZone, calendars, children }: EventActionsProviderProps) {
  const queryClient = useQueryClient();
  const trpc = useTRPC();
  const create = useCreateEvent(setId);
  const update = useUpdateEvent();
  const move = useMoveEvent();
  const resize = useResizeEvent();
  const remove = useDeleteEvent();
  const undoMutation = useUndoMutation();
  const withdraw = useWithdrawProposal();

  // The actions stay the same functions for the page's life; each reads the newest inputs when it runs.
  const latest = useRef({ principal, userTimeZone, calendars });
  latest.current = { principal, userTimeZone, calendars };
  const mutations = useRef({ create, update, move, resize, remove, undoMutation, withdraw });
  mutations.current = { create, update, move, resize, remove, undoMutation, withdraw };
  const chains = useRef(new Map<string, Promise<unknown>>());
  /** Etags a change of this series was sent against and the service moved past. */
  const passedEtags = useRef(new Map<string, Set<string>>());

  const actions = useMemo<EventActions>(() => {
    const m = () => mutations.current;

    const ownerName = (p: EventActionsProviderProps["principal"]) => (p.kind === "self" ? null : p.displayName);
    const resultToast = (result: WriteResult, title: string, calendarId: string, p: EventActionsProviderProps["principal"]) =>
      writeResultToast(result, title, { provider: latest.current.calendars.get(calendarId)?.provider ?? null, ownerName: ownerName(p) });

    const refreshEvents = (principalId: string) =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: eventsKeyPrefix(principalId) }),
        queryClient.invalidateQueries({ queryKey: procedureKeyPrefix("events.get") }),
      ]);

    const undoPort = (principalId: string): UndoPort => ({
      principalId,
      withdrawProposal: (proposalId) => m().withdraw.mutateAsync({ proposalId: proposalId as never }),
      latestAudit: async (eventId) => {
        const page = await queryClient.fetchQuery({
          ...trpc.audit.list.queryOptions({ principalId: principalId as never, targetType: "event", targetId: eventId, limit: 20 }),
          staleTime: 0,
        });
        return page.items;
      },
      undo: (auditEventId, clientRequestId) =>
        m().undoMutation.mutateAsync({ principalId: principalId as never, auditEventId: auditEventId as never, clientRequestId }),
    });

    /**
     * Runs the changes of one series one after another. Each is sent against the newest version: when the
     * view in hand carries an etag an earlier change already moved past, the occurrence is read afresh.
     */
    const inOrder = <T,>(view: EventView, principalId: string, task: (current: EventView) => Promise<T>): Promise<T> => {
      const key = seriesKey(view);
      const run = (chains.current.get(key) ?? Promise.resolve()).then(async () => {
        const passed = passedEtags.current.get(key);
        let current = view;
        if (view.etag !== null && passed?.has(view.etag)) {
          current = await queryClient.fetchQuery({
            ...trpc.events.get.queryOptions({ principalId: principalId as never, instanceId: view.instanceId as never }),
            staleTime: 0,
          });
        }
        return task(current);
      });
      const tail = run.then(() => undefined, () => undefined);
      chains.current.set(key, tail);
      void tail.then(() => {
        if (chains.current.get(key) === tail) chains.current.delete(key);
      });
      return run;
    };
    const passed = (view: EventView, sent: Sent) => {
      if (!sent.ok || view.etag === null) return;
      if (sent.result.kind !== "applied" && sent.result.kind !== "queued") return;
      const key = seriesKey(view);
      const set = passedEtags.current.get(key) ?? new Set<string>();
      set.add(view.etag);
      passedEtags.current.set(key, set);
    };

    const undoable = (result: WriteResult, scope: RecurrenceScope) => result.kind !== "queued" && scope !== "following";

    const createEvent: EventActions["createEvent"] = async (calendarId, draft) => {
      const p = latest.current.principal;
      const sent = await settle(m().create.mutateAsync({ principalId: p.userId, clientRequestId: uuidv7(), calendarId: calendarId as never, draft }));
      // A conflict means the service kept something else: no success, and no undo that would delete it.
      if (!sent.ok || sent.result.kind === "conflict") {
        failureToast(failureTitles.create, sent.ok ? undefined : errorMessage(sent.error));
        return null;
      }
      const result = sent.result;
      let action: ToastAction | undefined;
      if (result.kind !== "queued") {
        action = pushUndo(undoLabels.create(draft.title), async () => {
          if (result.kind === "proposal") return undoCommand(undoPort(p.userId), result, null);
          await undoCreate(p.userId, result.eventId);
        });
      }
      toast({ ...resultToast(result, actionTexts.created, calendarId, p), tone: "success", ...(action ? { action } : {}) });
      return result;
    };

    /** Deletes exactly the version that was created; anything newer or unknown is left alone. */
    const undoCreate = async (principalId: string, eventId: string) => {
      let etag = cachedEtag(queryClient, principalId, eventId);
      if (etag === null) {
        await queryClient.refetchQueries({ queryKey: eventsKeyPrefix(principalId) });
        etag = cachedEtag(queryClient, principalId, eventId);
      }
      if (etag === null) throw new UndoFailure(actionTexts.tooOld);
      const result = await m().remove.mutateAsync({
        principalId: principalId as never, clientRequestId: uuidv7(), eventId: eventId as never, instanceId: null, scope: "series", baseEtag: etag,
      });
      if (result.kind === "conflict") throw new UndoFailure(actionTexts.deleteConflict);
    };

    const updateEvent: EventActions["updateEvent"] = async (view, patch) => {
      const { principal: p, calendars: cals } = latest.current;
      const title = eventDisplayTitle(view);
      const scope = await chooseScope("edit", view, title, cals.get(view.calendarId), allowedScopes("edit", patch));
      if (scope === null) return "cancelled";
      return save(view, patch, scope, false, p);
    };

    /** Sends an edit; `overwrite` sends it without a base version, over whatever the service holds. */
    const save = async (view: EventView, patch: EventPatch, scope: RecurrenceScope, overwrite: boolean,
      p: EventActionsProviderProps["principal"]): Promise<UpdateOutcome> => {
      if (view.eventId === null) {
        unsentFailure(view, failureTitles.save);
        return "failed";
      }
      return inOrder(view, p.userId, async (current) => {
        if (current.eventId === null) {
          unsentFailure(current, failureTitles.save);
          return "failed";
        }
        const sent = await settle(m().update.mutateAsync({
          principalId: p.userId, clientRequestId: uuidv7(), eventId: current.eventId, instanceId: current.instanceId, scope,
          baseEtag: overwrite ? null : current.etag, patch,
        }));
        passed(current, sent);
        if (isConflict(sent)) {
          reportConflict(current, async () => (await save(current, patch, scope, true, p)) === "saved", false, () => refreshEvents(p.userId));
          return "failed";
        }
        if (!sent.ok) {
          failureToast(failureTitles.save, errorMessage(sent.error));
          return "failed";
        }
        useConflicts.getState().clear(current.instanceId);
        const result = sent.result;
        const title = eventDisplayTitle(current);
        const action = undoable(result, scope)
          ? pushUndo(undoLabels.edit(title), () => undoCommand(undoPort(p.userId), result, current.eventId))
          : undefined;
        toast({ ...resultToast(result, actionTexts.saved, current.calendarId, p), tone: "success", ...(action ? { action } : {}) });
        return "saved";
      }).catch((error: unknown): UpdateOutcome => {
        failureToast(failureTitles.save, errorMessage(error));
        return "failed";
      });
    };

    const moveEvent: EventActions["moveEvent"] = async (view, range, kind) => {
      const { principal: p, calendars: cals } = latest.current;
      const scope = await chooseScope("move", view, eventDisplayTitle(view), cals.get(view.calendarId));
      if (scope === null) return;
      await sendMove(view, range, kind, scope, false, p);
    };

    const sendMove = async (view: EventView, range: EventRange, kind: MoveKind, scope: RecurrenceScope, overwrite: boolean,
      p: EventActionsProviderProps["principal"]): Promise<boolean> => {
      if (view.eventId === null) {
        unsentFailure(view, failureTitles.move(eventDisplayTitle(view), kind));
        return false;
      }
      const times = eventTimes(range, view.timeZone, latest.current.userTimeZone);
      const sent = await inOrder(view, p.userId, async (current) => {
        const mutation = kind === "move" ? m().move : m().resize;
        const s = await settle(mutation.mutateAsync({
          principalId: p.userId, clientRequestId: uuidv7(), eventId: current.eventId ?? (view.eventId as never), instanceId: current.instanceId,
          scope, baseEtag: overwrite ? null : current.etag, ...times,
        }));
        passed(current, s);
        return { s, current };
      }).catch((error: unknown) => ({ s: { ok: false, error } as Sent, current: view }));
      const { s, current } = sent;
      const title = eventDisplayTitle(current);
      if (isConflict(s)) {
        reportConflict(current, () => sendMove(current, range, kind, scope, true, p), true, () => refreshEvents(p.userId));
        return false;
      }
      if (!s.ok) {
        failureToast(failureTitles.move(title, kind), errorMessage(s.error));
        return false;
      }
      useConflicts.getState().clear(current.instanceId);
      const result = s.result;
      const action = undoable(result, scope)
        ? pushUndo(undoLabels.move(title, kind), () => undoCommand(undoPort(p.userId), result, current.eventId))
        : undefined;
      toast({ ...resultToast(result, kind === "move" ? actionTexts.moved : actionTexts.resized, current.calendarId, p), tone: "success", ...(action ? { action } : {}) });
      return true;
    };

    const deleteEvent: EventActions["deleteEvent"] = async (view) => {
      const { principal: p, calendars: cals } = latest.current;
      const title = eventDisplayTitle(view);
      if (view.eventId === null) {
        unsentFailure(view, failureTitles.delete(title));
        return false;
      }
      const scope = await chooseScope("delete", view, title, cals.get(view.calendarId));
      if (scope === null) return false;
      const { s, current } = await inOrder(view, p.userId, async (cur) => {
        const sent = await settle(m().remove.mutateAsync({
          principalId: p.userId, clientRequestId: uuidv7(), eventId: cur.eventId ?? (view.eventId as never), instanceId: cur.instanceId, scope, baseEtag: cur.etag,
        }));
        passed(cur, sent);
        return { s: sent, current: cur };
      }).catch((error: unknown) => ({ s: { ok: false, error } as Sent, current: view }));
      if (isConflict(s)) {
        failureToast(failureTitles.delete(title), actionTexts.deleteConflict);
        void refreshEvents(p.userId);
        return false;
      }
      if (!s.ok) {
        failureToast(failureTitles.delete(title), errorMessage(s.error));
        return false;
      }
      const result = s.result;
      let action: ToastAction | undefined;
      if (undoable(result, scope)) {
        const done = result.kind === "proposal" ? undefined : restoredToast(invitesGuests(current));
        action = pushUndo(undoLabels.delete(title), () => undoCommand(undoPort(p.userId), result, current.eventId), done);
      }
      toast({ ...resultToast(result, actionTexts.deleted, current.calendarId, p), tone: "success", ...(action ? { action } : {}) });
      return true;
    };

    return { createEvent, updateEvent, moveEvent, deleteEvent, undoLast };
  }, [queryClient, trpc]);

  return <EventActionsContext.Provider value={actions}>{children}</EventActionsContext.Provider>;
}

/** A restored copy invites again every guest who is neither its organizer nor the user. */
function invitesGuests(view: EventView): boolean {
  return view.redaction === "full" && view.attendees.some((a) => !a.isOrganizer && !a.isSelf);
}

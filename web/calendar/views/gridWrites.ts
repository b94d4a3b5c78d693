// Moving and resizing from the grid: the write for an event view, with the scope taken without asking
// where nothing needs asking, and failures shown.
import { useCallback, useRef } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { eventsKeyPrefix } from "../../data/api/keys";
import type { CalendarItem, EventTime, EventView, RecurrenceScope } from "@pellory/contract";
import { uuidv7 } from "@pellory/contract";
import { useMoveEvent, useResizeEvent } from "../../data/events";
import { errorMessage } from "../../design/messages/messages";
import { toast } from "../../design/toast";
import { toIsoMillis } from "../time/instants";
import type { CreateRange } from "./context";
import { isRecurringEvent } from "./gridEvent";

const allScopes: readonly RecurrenceScope[] = ["instance", "following", "series"];

/**
 * The scope of a move when it needs no question: `series` for an event outside a series, the one scope
 * left when the calendar supports only one; null when the user must choose.
 */
export function scopeWithoutAsking(view: EventView, calendar: Pick<CalendarItem, "capabilities"> | undefined): RecurrenceScope | null {
  if (!isRecurringEvent(view)) return "series";
  const supported = calendar?.capabilities.recurrenceScopes;
  const offered = supported && supported.length > 0 ? allScopes.filter((s) => supported.includes(s)) : allScopes;
  if (offered.length === 0) return "series";
  return offered.length === 1 ? (offered[0] as RecurrenceScope) : null;
}

/** The start and end sent for a range: dates for all-day ranges, else instants in the event's zone (or the user's). */
export function eventTimes(range: CreateRange, eventZone: string | null, userZone: string): { start: EventTime; end: EventTime } {
  if (range.allDay) return { start: { date: range.start.slice(0, 10) }, end: { date: range.end.slice(0, 10) } };
  const timeZone = eventZone ?? userZone;
  return { start: { instant: toIsoMillis(range.start), timeZone }, end: { instant: toIsoMillis(range.end), timeZone } };
}

/** An occurrence in the principal's cached week slices. */
export function cachedEventView(queryClient: QueryClient, principalId: string, instanceId: string): EventView | undefined {
  for (const [, data] of queryClient.getQueriesData<EventView[]>({ queryKey: eventsKeyPrefix(principalId) })) {
    const found = data?.find((v) => v.instanceId === instanceId);
    if (found) return found;
  }
  return undefined;
}

function quoted(title: string): string {
  return `\u201c${title}\u201d`;
}

export interface GridWriteArgs {
  principalId: string;
  userZone: string;
  loaded: ReadonlyMap<string, EventView>;
  calendarsById: ReadonlyMap<string, CalendarItem>;
}

/** The grid's move and resize: sends the change for the occurrence (loaded, else from the query cache). */
export function useGridWrites(args: GridWriteArgs): (id: string, range: CreateRange, kind: "move" | "resize") => void {
  const queryClient = useQueryClient();
  const move = useMoveEvent();
  const resize = useResizeEvent();
  const latest = useRef(args);
  latest.current = args;
  const mutations = useRef({ move, resize });
  mutations.current = { move, resize };
  return useCallback(
    (id, range, kind) => {
      const { principalId, userZone, loaded, calendarsById } = latest.current;
      const view = loaded.get(id) ?? cachedEventView(queryClient, principalId, id);
      if (!view || view.eventId === null) return;
      // A series needs the scope question of the event actions; without an answer nothing is sent.
      const scope = scopeWithoutAsking(view, calendarsById.get(view.calendarId));
      if (scope === null) return;
      const title = view.redaction === "busy" ? "Busy" : view.title;
      const mutation = kind === "move" ? mutations.current.move : mutations.current.resize;
      mutation.mutate(
        {
          principalId, clientRequestId: uuidv7(), eventId: view.eventId, instanceId: view.instanceId, scope, baseEtag: view.etag,
          ...eventTimes(range, view.timeZone, userZone),
        },
        {
          onSuccess: (result) => {
            if (result.kind === "conflict") {
              toast({ tone: "danger", title: `${quoted(title)} changed on the server`, description: "Open it to keep your change or take theirs." });
            }
          },
          onError: (error) => {
            toast({ tone: "danger", title: `${kind === "move" ? "Couldn't move" : "Couldn't resize"} ${quoted(title)}`, description: errorMessage(error) });
          },
        },
      );
    },
    [queryClient],
  );
}

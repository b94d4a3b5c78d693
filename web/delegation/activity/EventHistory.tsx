import { useMemo } from "react";
import { Link } from "@tanstack/react-router";
import type { AuditEvent, EventView } from "@pellory/contract";
import { useAuditList } from "../../data/api/hooks";
import { useCurrentPrincipal, useMe } from "../../data/session/useSession";
import { usePeopleDirectory } from "../people/directory";
import { AuditEntryRow } from "./AuditEntry";
import { undoneIds, undoOffer } from "./undo";
import { useAuditContext } from "./useAuditContext";
import { useAuditUndo } from "./useAuditUndo";

/** The newest changes to an event (and its series), with their undo offers. */
export function EventHistory({ event }: { event: EventView }) {
  const me = useMe().data!;
  const principal = useCurrentPrincipal(me);
  const own = principal.userId === me.user.id;
  const eventId = event.eventId;
  const masterId = event.recurrenceMasterId && event.recurrenceMasterId !== eventId ? event.recurrenceMasterId : null;
  const base = { principalId: principal.userId, targetType: "event" as const, limit: 20 };
  const mine = useAuditList({ ...base, targetId: eventId ?? "" } as never, { enabled: eventId !== null });
  const series = useAuditList({ ...base, targetId: masterId ?? "" } as never, { enabled: masterId !== null });
  const entries = useMemo(() => {
    const byId = new Map<string, AuditEvent>();
    for (const e of [...(mine.data?.pages[0]?.items ?? []), ...(series.data?.pages[0]?.items ?? [])] as AuditEvent[]) byId.set(e.id, e);
    return [...byId.values()].sort((a, b) => b.seq - a.seq);
  }, [mine.data, series.data]);
  const context = useAuditContext(entries, principal.userId);
  const people = usePeopleDirectory();
  const undo = useAuditUndo(principal.userId, own ? null : principal.displayName);
  if (!eventId) return null;
  const loading = mine.isPending || (masterId !== null && series.isPending);
  if (!loading && entries.length === 0) return null;
  const undone = undoneIds(entries);
  return (
    <section aria-labelledby="event-history" className="flex flex-col gap-1 border-t border-border pt-3">
      <div className="flex items-center justify-between">
        <h3 id="event-history" className="text-sm font-semibold">History</h3>
        <Link to="/audit" search={{ target: eventId, ...(own ? {} : { p: principal.userId }) } as never} className="text-xs text-accent underline">Full history</Link>
      </div>
      {loading && entries.length === 0 ? <p className="text-sm text-fg-muted">Loading history…</p> : null}
      <ul className="flex flex-col">
        {entries.slice(0, 4).map((e) => (
          <AuditEntryRow key={e.id} entry={e} context={context} people={people} userId={me.user.id} compact undone={undone.has(e.id)}
            offer={undoOffer(e, { isOwner: own, userId: me.user.id, email: me.user.email }, undone)} busy={undo.busyId === e.id} onUndo={() => void undo.run(e)} />
        ))}
      </ul>
    </section>
  );
}

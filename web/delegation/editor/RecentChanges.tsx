import type { AuditEvent } from "@pellory/contract";
import { useAuditList } from "../../data/api/hooks";
import { formatRelativeTime } from "../../design/format/relative";
import { Button } from "../../design/ui";
import { accessActions, describeAccessEntry, type AccessDescribeContext } from "../activity/describeAccess";
import type { PeopleLookup } from "../people/directory";

export interface RecentChangesProps {
  ownerId: string;
  delegationId: string;
  context: AccessDescribeContext;
  people: PeopleLookup;
  onOpenLog: () => void;
}

export function recentChangeLine(entry: AuditEvent, context: AccessDescribeContext, people: PeopleLookup, nowMs: number): string {
  const d = describeAccessEntry(entry, context);
  const who = people(entry.actorId)?.name ?? "Someone";
  const labels = d.changes.length > 0 ? ` (${d.changes.map((c) => c.label.toLowerCase()).join(", ")})` : "";
  const when = formatRelativeTime(entry.at, nowMs, context.locale, context.timeZone);
  return `${who} ${d.verb}${d.subject ? ` ${d.subject}` : ""}${labels} · ${when}`;
}

/** The last three access changes of this delegation; nothing while there are none. */
export function RecentChanges({ ownerId, delegationId, context, people, onOpenLog }: RecentChangesProps) {
  const log = useAuditList({ principalId: ownerId, delegationId, actions: [...accessActions], limit: 3 } as Parameters<typeof useAuditList>[0]);
  const entries = (log.data?.pages[0]?.items ?? []).slice(0, 3) as AuditEvent[];
  if (entries.length === 0) return null;
  const now = Date.now();
  return (
    <section aria-labelledby="recent-access-changes" className="flex flex-col gap-1">
      <div className="flex items-center justify-between">
        <h3 id="recent-access-changes" className="text-sm font-semibold">Recent changes to this access</h3>
        <Button variant="link" size="sm" onPress={onOpenLog}>Activity log</Button>
      </div>
      <ul className="flex flex-col gap-0.5 text-sm text-fg-muted">
        {entries.map((e) => <li key={e.id}>{recentChangeLine(e, context, people, now)}</li>)}
      </ul>
    </section>
  );
}

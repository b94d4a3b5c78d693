import { useState } from "react";
import type { AuditEvent } from "@pellory/contract";
import { formatRelativeTime } from "../../design/format/relative";
import { Avatar, Badge, Button } from "../../design/ui";
import { useMe } from "../../data/session/useSession";
import type { PeopleLookup } from "../people/directory";
import type { AuditDescribeContext } from "./describe";
import { describeAuditEntry } from "./describe";
import { changeText } from "./describeAccess";
import { undoDoneLabel, type UndoOffer } from "./undo";

export function actorName(entry: Pick<AuditEvent, "actorType" | "actorId">, people: PeopleLookup): string {
  if (entry.actorType === "system") return "Pellory";
  if (entry.actorType === "provider") return "The provider";
  return people(entry.actorId)?.name ?? "Someone";
}

export interface AuditEntryRowProps {
  entry: AuditEvent;
  context: AuditDescribeContext;
  people: PeopleLookup;
  userId: string;
  undone: boolean;
  offer: UndoOffer | null;
  busy: boolean;
  onUndo: () => void;
  compact?: boolean;
}

/** One log entry: who did what, when, the changes, and the undo offer. */
export function AuditEntryRow({ entry, context, people, userId, undone, offer, busy, onUndo, compact = false }: AuditEntryRowProps) {
  const [open, setOpen] = useState(false);
  const d = describeAuditEntry(entry, context);
  const name = actorName(entry, people);
  const person = people(entry.actorId);
  // "You" in the sentence, the user's own name on the avatar.
  const me = useMe().data;
  const avatarName = person?.isMe ? (me?.user.name || me?.user.email || name) : name;
  const done = undoDoneLabel(entry.action);
  const subject = d.subject ? ` ${d.subject}` : "";
  const detail = d.detail ?? (compact && d.changes[0] ? changeText(d.changes[0]) : null);
  return (
    <li data-audit-id={entry.id} className="flex gap-2 py-2 text-sm">
      <Avatar name={avatarName} {...(person ? { hue: person.hue } : {})} size="sm" decorative />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <p>
          <span className="font-semibold">{name}</span> {d.verb}{d.subject ? <> <strong className="font-semibold">{d.subject}</strong></> : null}
          {undone ? (compact ? ` · ${done.toLowerCase()}` : <> <Badge size="sm">{done}</Badge></>) : null}
        </p>
        {detail ? <p className="text-fg-muted">{detail}</p> : null}
        <p className="text-xs text-fg-muted">
          {formatRelativeTime(entry.at, Date.now(), context.locale, context.timeZone)}
          {!compact && entry.delegationId && entry.actorId !== userId ? " · as a delegate" : ""}
        </p>
        {!compact && d.changes.length > 1 ? (
          <>
            <Button size="sm" variant="link" className="self-start" aria-expanded={open} onPress={() => setOpen(!open)}>
              {open ? "Hide changes" : `Show ${d.changes.length} changes`}
            </Button>
            {open ? (
              <ul className="flex flex-col gap-0.5 pl-2">
                {d.changes.map((c) => (
                  <li key={c.label}>
                    {c.label}: {c.before !== null ? <><s className="text-fg-muted">{c.before}</s> <span aria-hidden>→</span><span className="sr-only"> changed to </span> </> : null}
                    {c.after ?? "none"}
                  </li>
                ))}
              </ul>
            ) : null}
          </>
        ) : null}
        {offer ? (
          <div className="flex flex-col gap-1">
            {offer.explanation ? <p className="text-xs text-fg-muted">{offer.explanation}</p> : null}
            <Button size="sm" className="self-start" isPending={busy} aria-label={`${offer.label}: ${name} ${d.verb}${subject}`} onPress={onUndo}>{offer.label}</Button>
          </div>
        ) : null}
      </div>
    </li>
  );
}

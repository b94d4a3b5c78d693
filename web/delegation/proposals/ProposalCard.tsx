import { useId, useState } from "react";
import { TextArea, TextField, Label } from "react-aria-components";
import type { ProposalView } from "@pellory/contract";
import { formatRelativeTime } from "../../design/format/relative";
import { Avatar, Badge, Button, CalendarDot } from "../../design/ui";
import { classNames, inputClasses } from "../../design/ui/classes";
import { calendarHue } from "../../design/tokens/colour";
import { firstName, personColors } from "../people/people";
import { EditAndApproveForm } from "./EditAndApproveForm";
import { proposalStateLabels } from "./labels";
import { proposalSummary, type ProposalSummary } from "./summary";
import type { ProposalActions } from "./useProposalActions";
import { useViewer } from "./viewer";

export type ProposalRole = "owner" | "proposer";
type Running = "approve" | "edit" | "decline" | "withdraw" | null;

export interface ProposalCardProps {
  view: ProposalView;
  role: ProposalRole;
  actions: ProposalActions;
  ownerName: string;
  highlighted?: boolean;
  onDeciding?: (busy: boolean) => void;
  onDecided?: (proposalId: string) => void;
}

function TimeLine({ summary }: { summary: ProposalSummary }) {
  const change = summary.timeChange;
  if (!change) return null;
  return (
    <p className="flex flex-wrap items-baseline gap-1.5 text-sm">
      {change.before !== null ? (
        <>
          <s className="text-fg-muted"><span className="sr-only">From </span>{change.before}</s>
          <span aria-hidden>→</span>
        </>
      ) : null}
      <strong className="font-semibold"><span className="sr-only">{change.before !== null ? "to " : "Now "}</span>{change.after}</strong>
    </p>
  );
}

function DeclineForm({ name, busy, onCancel, onDecline }: { name: string; busy: boolean; onCancel: () => void; onDecline: (note: string) => void }) {
  const [note, setNote] = useState("");
  return (
    <form
      className="flex flex-col gap-2"
      onSubmit={(e) => { e.preventDefault(); onDecline(note); }}
    >
      <TextField value={note} onChange={setNote} maxLength={2000} autoFocus className="flex flex-col gap-1">
        <Label className="text-xs font-medium text-fg-muted">Note to {name} (optional)</Label>
        <TextArea rows={2} className={classNames(inputClasses(), "h-auto resize-y py-1.5")} />
      </TextField>
      <div className="flex justify-end gap-2">
        <Button size="sm" variant="ghost" onPress={onCancel} isDisabled={busy}>Cancel</Button>
        <Button size="sm" variant="danger" type="submit" isPending={busy}>Decline</Button>
      </div>
    </form>
  );
}

/** A proposal as the owner decides it or its proposer follows it. */
export function ProposalCard({ view, role, actions, ownerName, highlighted = false, onDeciding, onDecided }: ProposalCardProps) {
  const { timeZone, locale } = useViewer();
  const summary = proposalSummary(view, { timeZone, locale });
  const { proposal } = view;
  const name = firstName(view.proposedBy.displayName);
  const [running, setRunning] = useState<Running>(null);
  const [declining, setDeclining] = useState(false);
  const [editing, setEditing] = useState(false);
  const headingId = useId();
  const pending = proposal.state === "pending";
  const state = proposalStateLabels[proposal.state];

  const run = async (kind: Exclude<Running, null>, call: () => Promise<boolean>) => {
    setRunning(kind);
    onDeciding?.(true);
    let ok = false;
    try { ok = await call(); } finally {
      setRunning(null);
      onDeciding?.(false);
    }
    if (ok) onDecided?.(proposal.id);
    return ok;
  };

  const whereLine = summary.timeChange && summary.day ? summary.day : !summary.timeChange && summary.when ? summary.when : null;
  return (
    <article
      aria-labelledby={headingId}
      data-proposal-id={proposal.id}
      data-highlighted={highlighted || undefined}
      className={classNames(
        "flex flex-col gap-2 rounded-card border bg-surface-1 p-3",
        highlighted ? "border-accent ring-2 ring-accent" : "border-border",
      )}
    >
      <div className="flex items-start gap-2">
        <Avatar name={view.proposedBy.displayName} hue={personColors(view.proposedBy)} size="sm" decorative />
        <h3 id={headingId} className="min-w-0 flex-1 text-sm">
          {role === "owner" ? (
            <><strong className="font-semibold">{name}</strong> {summary.verb} <strong className="font-semibold">{summary.title}</strong></>
          ) : (
            <>You proposed to {summary.ownVerb} <strong className="font-semibold">{summary.title}</strong></>
          )}
        </h3>
        <span className="shrink-0 text-xs text-fg-muted">{formatRelativeTime(proposal.createdAt, Date.now(), locale, timeZone)}</span>
      </div>
      <p className="flex items-center gap-1.5 text-xs text-fg-muted">
        <CalendarDot hue={calendarHue(view.calendar.color, view.calendar.id)} size="sm" />
        <span>{view.calendar.name}{whereLine ? ` · ${whereLine}` : ""}</span>
      </p>
      <TimeLine summary={summary} />
      {summary.changes.length > 0 ? (
        <ul className="list-disc pl-5 text-sm">{summary.changes.map((c) => <li key={c}>{c}</li>)}</ul>
      ) : null}
      {proposal.note ? (
        <p className="text-sm italic"><span className="sr-only">{name}'s note: </span>“{proposal.note}”</p>
      ) : null}
      {!pending ? (
        <div className="flex flex-col gap-1">
          <Badge variant={state.tone} className="self-start">{state.label}</Badge>
          {proposal.decisionNote ? <p className="text-sm">“{proposal.decisionNote}”</p> : null}
        </div>
      ) : null}
      {pending && role === "owner" ? (
        declining ? (
          <DeclineForm
            name={name}
            busy={running === "decline"}
            onCancel={() => setDeclining(false)}
            onDecline={(note) => void run("decline", () => actions.decline(view, summary.title, note)).then((ok) => { if (ok) setDeclining(false); })}
          />
        ) : (
          <div className="flex flex-wrap gap-2">
            <Button size="sm" variant="primary" isPending={running === "approve"} isDisabled={running !== null && running !== "approve"}
              onPress={() => void run("approve", () => actions.approve(view, summary.title))}>Approve</Button>
            {proposal.op !== "delete" ? (
              <Button size="sm" isPending={running === "edit"} isDisabled={running !== null && running !== "edit"} onPress={() => setEditing(true)}>Edit &amp; approve</Button>
            ) : null}
            <Button size="sm" variant="ghost" isDisabled={running !== null} onPress={() => setDeclining(true)}>Decline…</Button>
          </div>
        )
      ) : null}
      {pending && role === "proposer" ? (
        <div className="flex flex-wrap items-center gap-2">
          <Badge variant="warn">Waiting for {ownerName}</Badge>
          <Button size="sm" variant="ghost" isPending={running === "withdraw"} onPress={() => void run("withdraw", () => actions.withdraw(view, summary.title))}>Withdraw</Button>
        </div>
      ) : null}
      {editing ? (
        <EditAndApproveForm
          view={view}
          summary={summary}
          proposerName={name}
          timeZone={timeZone}
          onClose={() => setEditing(false)}
          onApprove={(payload) => run("edit", () => actions.approve(view, summary.title, payload))}
        />
      ) : null}
    </article>
  );
}

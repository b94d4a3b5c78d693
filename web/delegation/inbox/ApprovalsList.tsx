import { useEffect, useMemo, useRef } from "react";
import { Inbox } from "lucide-react";
import type { Principal, ProposalView } from "@pellory/contract";
import { useDelegations, useProposals } from "../../data/api/hooks";
import { formatRelativeTime } from "../../design/format/relative";
import { Badge, Button } from "../../design/ui";
import { classNames } from "../../design/ui/classes";
import { decidedStates, proposalStateLabels } from "../proposals/labels";
import { ProposalCard } from "../proposals/ProposalCard";
import { proposalSummary } from "../proposals/summary";
import { useProposalActions } from "../proposals/useProposalActions";
import { useViewer } from "../proposals/viewer";
import { useInviteDialog } from "../invitations/store";
import { useInboxPanel } from "./store";
import { useDecisionFocus } from "./useDecisionFocus";

export interface ApprovalsListProps {
  principal: Principal;
  variant: "page" | "popover";
  focusedProposalId?: string | null;
}

function RecentlyDecided({ views, focusedProposalId }: { views: ProposalView[]; focusedProposalId: string | null }) {
  const { timeZone, locale } = useViewer();
  if (views.length === 0) return null;
  const now = Date.now();
  return (
    <section aria-labelledby="recently-decided" className="flex flex-col gap-1">
      <h3 id="recently-decided" className="text-xs font-semibold uppercase tracking-wide text-fg-muted">Recently decided</h3>
      <ul className="flex flex-col gap-1">
        {views.map((v) => {
          const s = proposalSummary(v, { timeZone, locale });
          const state = proposalStateLabels[v.proposal.state];
          return (
            <li key={v.proposal.id} data-proposal-id={v.proposal.id} data-highlighted={v.proposal.id === focusedProposalId || undefined}
              className={classNames("flex flex-wrap items-center gap-1.5 rounded-pill-sm px-1 py-0.5 text-sm", v.proposal.id === focusedProposalId && "ring-2 ring-accent")}>
              <Badge variant={state.tone} size="sm">{state.label.replace(" · ", ", ")}</Badge>
              <span>{s.title}{s.when ? ` · ${s.when}` : ""}{v.proposal.decisionNote ? ` · “${v.proposal.decisionNote}”` : ""}</span>
              <span className="text-xs text-fg-muted">{formatRelativeTime(v.proposal.decidedAt ?? v.proposal.updatedAt, now, locale, timeZone)}</span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export function ApprovalsList({ principal, variant, focusedProposalId = null }: ApprovalsListProps) {
  const { userId } = useViewer();
  const own = principal.userId === userId;
  const name = principal.displayName;
  const pending = useProposals({ principalId: principal.userId, states: ["pending"], limit: 100 });
  const decided = useProposals({ principalId: principal.userId, states: decidedStates, limit: variant === "page" ? 20 : 5 });
  const delegations = useDelegations({ enabled: own });
  const actions = useProposalActions();
  const views = useMemo(() => (pending.data?.items ?? []) as ProposalView[], [pending.data]);
  const ids = useMemo(() => views.map((v) => v.proposal.id), [views]);
  const container = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const focus = useDecisionFocus(ids, container, list);
  const scrolled = useRef<string | null>(null);
  const showInvite = useInviteDialog((s) => s.show);
  const closeInbox = useInboxPanel((s) => s.setOpen);

  // The card named in the address is brought into view once per id.
  useEffect(() => {
    if (!focusedProposalId || scrolled.current === focusedProposalId) return;
    const el = container.current?.querySelector(`[data-proposal-id="${CSS.escape(focusedProposalId)}"]`);
    if (el) { scrolled.current = focusedProposalId; el.scrollIntoView({ block: "center" }); }
  });

  let body;
  if (pending.isPending) body = <p className="text-sm text-fg-muted">Loading approvals…</p>;
  else if (views.length === 0) {
    const helps = (delegations.data?.asOwner ?? []).some((d) => d.delegation.status !== "revoked");
    body = (
      <div className="flex flex-col items-center gap-1 py-4 text-center">
        <Inbox aria-hidden className="text-fg-muted" />
        <p className="text-sm font-semibold">{own ? "Nothing waiting for you" : `Nothing waiting for ${name}`}</p>
        <p className="text-sm text-fg-muted">
          {!own ? `Changes you propose on ${name}'s calendars wait here until they decide.`
            : helps ? "Changes your delegates propose appear here for your approval."
              : "Invite someone to help with your calendars; changes they propose appear here."}
        </p>
        {own && delegations.isSuccess && !helps ? (
          // The popover gives way to the dialog; on the page closing it changes nothing.
          <Button size="sm" variant="primary" className="mt-2" onPress={() => { closeInbox(false); showInvite(); }}>Invite someone</Button>
        ) : null}
      </div>
    );
  } else {
    body = (
      <>
        {own && views.length > 1 ? (
          <Button size="sm" variant="primary" className="self-start" onPress={() => void actions.approveAll(views).then((out) => {
            if (out.failed.length === 0) focus.onDecided(ids);
          })}>Approve all {views.length}</Button>
        ) : null}
        <ul ref={list} tabIndex={-1} aria-label={own ? "Waiting for your approval" : `Waiting for ${name}`} className="flex flex-col gap-2 outline-none">
          {views.map((v) => (
            <li key={v.proposal.id}>
              <ProposalCard view={v} role={own ? "owner" : "proposer"} actions={actions} ownerName={name}
                highlighted={v.proposal.id === focusedProposalId} onDeciding={focus.onDeciding} onDecided={(id) => focus.onDecided([id])} />
            </li>
          ))}
        </ul>
      </>
    );
  }
  return (
    <div ref={container} tabIndex={-1} className="flex flex-col gap-3 outline-none">
      {body}
      <RecentlyDecided views={(decided.data?.items ?? []) as ProposalView[]} focusedProposalId={focusedProposalId} />
    </div>
  );
}

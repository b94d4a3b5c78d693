import { useMemo, useState } from "react";
import { MoreHorizontal } from "lucide-react";
import { Link, useNavigate } from "@tanstack/react-router";
import type { DelegationView, Me } from "@pellory/contract";
import { useCalendars, useDelegations, useProposals } from "../../data/api/hooks";
import { Avatar, Badge, Button, IconButton, Menu, MenuItem, MenuTrigger } from "../../design/ui";
import { buttonClassName } from "../../design/ui/classes";
import { usePermissionEditor } from "../editor/store";
import { useInviteDialog } from "../invitations/store";
import { isOwnerSuspension, suspensionOf, suspensionOwnerText } from "../invitations/suspension";
import { useDelegationActions } from "../invitations/useDelegationActions";
import { pendingByProposer } from "../people/pending";
import { accessSummary, delegateColors, delegateName, firstName, isCurrentDelegation, suspensionBadge } from "../people/people";
import { accessUntilLabel } from "../policy";
import { usePreviewAs } from "../preview/store";
import { ConfirmDialog } from "./ConfirmDialog";
import { SectionCard } from "./SectionCard";

function statusBadge(view: DelegationView, timeZone: string, locale: string) {
  const d = view.delegation;
  if (d.status === "invited") {
    const day = new Intl.DateTimeFormat(locale, { weekday: "short", month: "short", day: "numeric", timeZone: "UTC" }).format(new Date(d.invitedAt));
    return <Badge variant="info">{`Invited ${day}`}</Badge>;
  }
  const suspended = suspensionBadge(view);
  if (suspended) return <Badge variant="warn">{suspended}</Badge>;
  if (d.expiresAt) return <Badge variant="neutral">{accessUntilLabel(d.expiresAt, timeZone, locale)}</Badge>;
  return <Badge variant="success">Active</Badge>;
}

function DelegateRow({ view, me, calendarIds, pending, onRevoke }: { view: DelegationView; me: Me; calendarIds: string[]; pending: number; onRevoke: () => void }) {
  const openEditor = usePermissionEditor((s) => s.open);
  const openPreview = usePreviewAs((s) => s.open);
  const actions = useDelegationActions();
  const navigate = useNavigate();
  const name = delegateName(view);
  const status = view.delegation.status;
  const reason = suspensionOf(view);
  const ownerText = suspensionOwnerText(view, me.user.timeZone, me.user.locale);
  return (
    <li className="flex flex-wrap items-start gap-3 border-b border-border py-3 last:border-b-0">
      <Avatar name={name} hue={delegateColors(view)} size="md" decorative />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{name}</span>
          {statusBadge(view, me.user.timeZone, me.user.locale)}
          {pending > 0 ? <Badge variant="warn">{`${pending} waiting for you`}</Badge> : null}
        </div>
        <p className="text-sm text-fg-muted">{`${view.delegation.invitedEmail} · ${accessSummary(view, calendarIds)}`}</p>
        {ownerText ? <p className="text-sm">{ownerText}</p> : null}
      </div>
      <div className="flex items-center gap-1">
        <Button size="sm" onPress={() => openEditor(view.delegation.id)}>Edit access</Button>
        <Button size="sm" variant="ghost" onPress={() => openPreview({ delegationId: view.delegation.id, draft: null })}>{`Preview as ${firstName(name)}`}</Button>
        <MenuTrigger>
          <IconButton icon={MoreHorizontal} size="sm" aria-label={`More for ${name}`} />
          <Menu
            placement="bottom end"
            onAction={(key) => {
              if (key === "resend") void actions.resend(view);
              else if (key === "suspend") void actions.suspend(view);
              else if (key === "resume") void actions.resume(view);
              else if (key === "activity") void navigate({ to: "/audit", search: { delegate: view.delegation.id } });
              else if (key === "revoke") onRevoke();
            }}
          >
            {status === "invited" ? <MenuItem id="resend">Resend invitation</MenuItem> : null}
            {status === "active" ? <MenuItem id="suspend">Suspend access</MenuItem> : null}
            {status === "suspended" && isOwnerSuspension(reason) ? <MenuItem id="resume">Resume access</MenuItem> : null}
            <MenuItem id="activity">Activity</MenuItem>
            <MenuItem id="revoke" isDanger>{status === "invited" ? "Cancel invitation…" : "Revoke access…"}</MenuItem>
          </Menu>
        </MenuTrigger>
      </div>
    </li>
  );
}

function RevokeDialog({ view, onClose }: { view: DelegationView; onClose: () => void }) {
  const actions = useDelegationActions();
  const name = delegateName(view);
  const invited = view.delegation.status === "invited";
  return (
    <ConfirmDialog
      title={invited ? `Cancel the invitation to ${name}?` : `Revoke ${name}'s access?`}
      keepLabel={invited ? "Keep invitation" : "Keep access"}
      confirmLabel={invited ? "Cancel invitation" : "Revoke access"}
      onConfirm={() => actions.revoke(view)}
      onClose={onClose}
    >
      <p>{invited
        ? "The link in their e-mail stops working. You can invite them again later."
        : `${name} loses access to your calendars at once. Their permissions are deleted; everything they did stays in your audit log. To pause access instead, suspend it.`}</p>
    </ConfirmDialog>
  );
}

/** "People who help you": the owner's delegates and what each may do. */
export function OwnerCard({ me }: { me: Me }) {
  const delegations = useDelegations();
  const calendars = useCalendars(me.user.id);
  const proposals = useProposals({ principalId: me.user.id, states: ["pending"] });
  const showInvite = useInviteDialog((s) => s.show);
  const [revoking, setRevoking] = useState<DelegationView | null>(null);
  const calendarIds = useMemo(() => (calendars.data ?? []).filter((c) => c.access.role === "owner").map((c) => c.id), [calendars.data]);
  const pending = useMemo(() => pendingByProposer(proposals.data?.items ?? []), [proposals.data]);
  const current = (delegations.data?.asOwner ?? []).filter(isCurrentDelegation);
  return (
    <SectionCard title="People who help you" description="They see and change your calendars exactly as you allow, and every change they make is in your activity log.">
      {delegations.isPending ? <p className="text-sm text-fg-muted">Loading…</p>
        : current.length === 0 ? <p className="text-sm text-fg-muted">Nobody yet.</p>
        : (
          <ul aria-label="People who help you">
            {current.map((view) => (
              <DelegateRow key={view.delegation.id} view={view} me={me} calendarIds={calendarIds}
                pending={view.delegation.delegateUserId ? (pending.get(view.delegation.delegateUserId) ?? 0) : 0} onRevoke={() => setRevoking(view)} />
            ))}
          </ul>
        )}
      <div className="flex items-center gap-3">
        <Button variant="primary" onPress={showInvite}>Invite someone</Button>
        <Link to="/audit" className={buttonClassName("link", "md")}>Activity log</Link>
      </div>
      {revoking ? <RevokeDialog view={revoking} onClose={() => setRevoking(null)} /> : null}
    </SectionCard>
  );
}

import { useMemo } from "react";
import { UserPlus } from "lucide-react";
import { Button as AriaButton } from "react-aria-components";
import type { DelegationView, Principal } from "@pellory/contract";
import { useCalendars, useDelegations, useProposals } from "../../data/api/hooks";
import { emitCommand } from "../../data/services/commandBus";
import { useMe } from "../../data/session/useSession";
import { Avatar, Button, IconButton } from "../../design/ui";
import { classNames, focusRing } from "../../design/ui/classes";
import { usePermissionEditor } from "../editor/store";
import { useInviteDialog } from "../invitations/store";
import { useCurrentChoice, useSwitchPrincipal } from "../principals/hooks";
import { pendingByProposer } from "./pending";
import { accessSummary, delegateColors, delegateName, isCurrentDelegation, personColors, suspensionBadge } from "./people";

const rowClass = classNames("flex min-w-0 flex-1 items-center gap-2 rounded-pill-sm px-2 py-1 text-left data-hovered:bg-surface-hover", focusRing);

function statusOf(view: DelegationView, calendarIds: readonly string[] | undefined): string {
  if (view.delegation.status === "invited") return "Invited";
  return suspensionBadge(view) ?? accessSummary(view, calendarIds);
}

export function proposalsBadgeLabel(count: number, name: string): string {
  return `${count} ${count === 1 ? "proposal" : "proposals"} from ${name} waiting for you`;
}

function DelegateRow({ view, calendarIds, pending }: { view: DelegationView; calendarIds: readonly string[] | undefined; pending: number }) {
  const open = usePermissionEditor((s) => s.open);
  const name = delegateName(view);
  const status = statusOf(view, calendarIds);
  return (
    <li className="flex items-center gap-1">
      <AriaButton onPress={() => open(view.delegation.id)} className={rowClass}>
        <Avatar name={name} hue={delegateColors(view)} size="sm" decorative />
        <span className="flex min-w-0 flex-col">
          {/* Named by its content, "name, status. Edit access", so what shows is part of the name. */}
          <span className="truncate text-sm text-fg">{name}<span className="sr-only">,</span></span>
          <span className="truncate text-xs text-fg-muted">{status}<span className="sr-only">. Edit access</span></span>
        </span>
      </AriaButton>
      {pending > 0 ? (
        <AriaButton
          aria-label={proposalsBadgeLabel(pending, name)}
          onPress={() => emitCommand({ type: "inbox", tab: "approvals" })}
          className={classNames("shrink-0 rounded-full bg-warn-bg px-1.5 text-2xs font-semibold leading-5 text-warn", focusRing)}
        >
          {pending}
        </AriaButton>
      ) : null}
    </li>
  );
}

function OwnerRow({ owner, current }: { owner: Principal; current: boolean }) {
  const switchTo = useSwitchPrincipal();
  return (
    <li className={classNames("flex items-center gap-1 rounded-pill-sm pl-2", current && "bg-accent-subtle")}>
      {/* Avatar and "You help" sit outside the button, so all it shows is part of its name. */}
      <Avatar name={owner.displayName} hue={personColors(owner)} size="sm" decorative />
      <AriaButton onPress={() => switchTo(owner.userId)} aria-label={`${owner.displayName}'s calendars`} aria-current={current ? "true" : undefined} className={rowClass}>
        <span className="truncate text-sm text-fg">{owner.displayName}</span>
      </AriaButton>
      <span className="shrink-0 pr-2 text-xs text-fg-muted">You help</span>
    </li>
  );
}

/** The rail's people section: the owner's delegates, each opening the permission editor, and the owners the user helps. */
export function RailPeople() {
  const me = useMe().data;
  const delegations = useDelegations();
  const calendars = useCalendars(me?.user.id ?? "");
  const proposals = useProposals({ principalId: me?.user.id ?? "", states: ["pending"], enabled: Boolean(me) });
  const current = useCurrentChoice();
  const showInvite = useInviteDialog((s) => s.show);
  const calendarIds = useMemo(
    () => calendars.data?.filter((c) => c.access.role === "owner").map((c) => c.id),
    [calendars.data],
  );
  const pending = useMemo(() => pendingByProposer(proposals.data?.items ?? []), [proposals.data]);
  if (!me) return null;
  const delegates = (delegations.data?.asOwner ?? []).filter(isCurrentDelegation);
  const owners = me.principals.filter((p) => p.kind === "delegate");
  // The summary names the shown calendars only while the user's own calendars show.
  const summaryIds = current === "self" ? calendarIds : undefined;
  return (
    <section aria-labelledby="rail-people" className="flex flex-col gap-1">
      <div className="flex items-center justify-between px-2">
        <h2 id="rail-people" className="text-xs font-semibold uppercase tracking-wide text-fg-muted">People</h2>
        <IconButton icon={UserPlus} size="sm" aria-label="Invite someone to help" tooltip="Invite someone to help" onPress={showInvite} />
      </div>
      {delegations.isSuccess && delegates.length === 0 && owners.length === 0 ? (
        <div className="flex flex-col items-start gap-1 px-2">
          <p className="text-sm text-fg-muted">Nobody helps with your calendars yet.</p>
          <Button variant="link" size="sm" onPress={showInvite}>Invite someone</Button>
        </div>
      ) : null}
      {delegates.length > 0 ? (
        <ul aria-label="Your delegates" className="flex flex-col">
          {delegates.map((view) => (
            <DelegateRow key={view.delegation.id} view={view} calendarIds={summaryIds} pending={view.delegation.delegateUserId ? (pending.get(view.delegation.delegateUserId) ?? 0) : 0} />
          ))}
        </ul>
      ) : null}
      {owners.length > 0 ? (
        <ul aria-label="Owners you help" className="flex flex-col">
          {owners.map((owner) => <OwnerRow key={owner.userId} owner={owner} current={current === owner.userId} />)}
        </ul>
      ) : null}
    </section>
  );
}

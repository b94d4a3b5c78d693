import { useMemo } from "react";
import { Button as AriaButton } from "react-aria-components";
import type { DelegationView } from "@pellory/contract";
import { useCalendars, useDelegations } from "../../data/api/hooks";
import { useMe } from "../../data/session/useSession";
import { Avatar } from "../../design/ui";
import { classNames, focusRing } from "../../design/ui/classes";
import { usePermissionEditor } from "../editor/store";
import { accessSummary, delegateColors, delegateName, isCurrentDelegation, suspensionBadge } from "./people";

function statusOf(view: DelegationView, calendarIds: readonly string[] | undefined): string {
  if (view.delegation.status === "invited") return "Invited";
  return suspensionBadge(view) ?? accessSummary(view, calendarIds);
}

function DelegateRow({ view, calendarIds }: { view: DelegationView; calendarIds: readonly string[] | undefined }) {
  const open = usePermissionEditor((s) => s.open);
  const name = delegateName(view);
  const status = statusOf(view, calendarIds);
  return (
    <li>
      <AriaButton
        onPress={() => open(view.delegation.id)}
        className={classNames("flex w-full items-center gap-2 rounded-pill-sm px-2 py-1 text-left data-hovered:bg-surface-hover", focusRing)}
      >
        <Avatar name={name} hue={delegateColors(view)} size="sm" decorative />
        <span className="flex min-w-0 flex-col">
          {/* Named by its content, "name, status. Edit access", so what shows is part of the name. */}
          <span className="truncate text-sm text-fg">{name}<span className="sr-only">,</span></span>
          <span className="truncate text-xs text-fg-muted">{status}<span className="sr-only">. Edit access</span></span>
        </span>
      </AriaButton>
    </li>
  );
}

/** The rail's people section: the owner's delegates, each opening the permission editor. */
export function RailPeople() {
  const me = useMe().data;
  const delegations = useDelegations();
  const calendars = useCalendars(me?.user.id ?? "");
  const calendarIds = useMemo(
    () => calendars.data?.filter((c) => c.access.role === "owner").map((c) => c.id),
    [calendars.data],
  );
  if (!me) return null;
  const delegates = (delegations.data?.asOwner ?? []).filter(isCurrentDelegation);
  const helping = delegations.data?.asDelegate.filter(isCurrentDelegation) ?? [];
  return (
    <section aria-labelledby="rail-people" className="flex flex-col gap-1">
      <h2 id="rail-people" className="px-2 text-xs font-semibold uppercase tracking-wide text-fg-muted">People</h2>
      {delegations.isSuccess && delegates.length === 0 && helping.length === 0 ? (
        <p className="px-2 text-sm text-fg-muted">Nobody helps with your calendars yet.</p>
      ) : null}
      {delegates.length > 0 ? (
        <ul aria-label="Your delegates" className="flex flex-col">
          {delegates.map((view) => <DelegateRow key={view.delegation.id} view={view} calendarIds={calendarIds} />)}
        </ul>
      ) : null}
    </section>
  );
}

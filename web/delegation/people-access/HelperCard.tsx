import { useEffect, useRef, useState } from "react";
import { ChevronDown, MoreHorizontal } from "lucide-react";
import { Link, useNavigate, useRouterState } from "@tanstack/react-router";
import type { CalendarItem, DelegationView, Me } from "@pellory/contract";
import { useCalendars, useDelegations } from "../../data/api/hooks";
import { Avatar, Button, CalendarDot, IconButton, Menu, MenuItem, MenuTrigger } from "../../design/ui";
import { buttonClassName, classNames } from "../../design/ui/classes";
import { calendarHue } from "../../design/tokens/colour";
import { accessWords, filtersNote } from "../invitations/accessWords";
import { suspensionDelegateText, suspensionSummary } from "../invitations/suspension";
import { useDelegationActions } from "../invitations/useDelegationActions";
import { accessSummaryText, isCurrentDelegation, personColors } from "../people/people";
import { accessUntilLabel, policyOf } from "../policy";
import { useCurrentChoice, useSwitchPrincipal } from "../principals/hooks";
import { withoutPrincipal } from "../principals/useLostPrincipalGuard";
import { ConfirmDialog } from "./ConfirmDialog";
import { SectionCard } from "./SectionCard";

function AccessLine({ label, value }: { label: string; value: string }) {
  return <p><span className="text-fg-muted">{label}</span> {value}</p>;
}

function WordsLines({ input, note, owner }: { input: Parameters<typeof accessWords>[0]; note: string | null; owner: string }) {
  const words = accessWords(input, owner);
  return (
    <>
      <AccessLine label="Sees:" value={words.sees} />
      <AccessLine label="Can:" value={words.can} />
      {words.approval ? <AccessLine label="Your changes:" value={words.approval} /> : null}
      {note ? <p className="text-fg-muted">{note}</p> : null}
    </>
  );
}

function AccessDetails({ view }: { view: DelegationView }) {
  const owner = view.owner.displayName;
  const ownerId = view.owner.userId ?? view.delegation.tenantId;
  const active = view.delegation.status === "active";
  const calendars = useCalendars(active ? ownerId : "");
  const shared = ((calendars.data ?? []) as CalendarItem[]).filter((c) => c.access.role === "delegate");
  const fallback = view.grants.find((g) => g.calendarId === null);
  const fallbackPolicy = fallback ? policyOf(fallback) : null;
  return (
    <div className="flex flex-col gap-2 rounded-card bg-surface-sunken p-3 text-sm">
      {!active ? <p>{suspensionDelegateText(view)}</p> : calendars.isPending ? <p className="text-fg-muted">Loading your access…</p> : (
        <ul aria-label={`Your access to ${owner}'s calendars`} className="flex flex-col gap-2">
          {shared.map((c) => (
            <li key={c.id} className="flex flex-col gap-0.5">
              <span className="flex items-center gap-2 font-medium"><CalendarDot hue={calendarHue(c.color, c.id)} />{c.name}</span>
              <WordsLines input={c.access} note={filtersNote(view.grants.find((g) => g.id === c.access.grantId), owner)} owner={owner} />
            </li>
          ))}
          <li className="flex flex-col gap-0.5">
            <span className="font-medium">{`Calendars ${owner} connects later`}</span>
            {fallbackPolicy && fallbackPolicy.visibility !== "none"
              ? <WordsLines input={fallbackPolicy} note={filtersNote(fallbackPolicy, owner)} owner={owner} />
              : <p>Hidden from you</p>}
          </li>
        </ul>
      )}
      <p className="text-fg-muted">{`Only ${owner} can change what you can see and do.`}</p>
      {active ? <Link to="/audit" search={{ p: ownerId }} className={buttonClassName("link", "sm")}>{`Your changes to ${owner}’s calendars`}</Link> : null}
    </div>
  );
}

function OwnerRow({ view, me, focused, onLeave }: { view: DelegationView; me: Me; focused: boolean; onLeave: () => void }) {
  const [open, setOpen] = useState(focused);
  const row = useRef<HTMLLIElement>(null);
  const switchTo = useSwitchPrincipal();
  const owner = view.owner.displayName;
  const ownerId = view.owner.userId ?? view.delegation.tenantId;
  const helping = me.principals.some((p) => p.userId === ownerId && p.kind === "delegate");
  useEffect(() => {
    if (focused) row.current?.scrollIntoView({ block: "center" });
  }, [focused]);
  const parts = [`You: ${accessSummaryText(view.grants.map(policyOf))}`];
  const summary = suspensionSummary(view);
  if (summary) parts.push(summary);
  if (view.delegation.expiresAt) parts.push(accessUntilLabel(view.delegation.expiresAt, me.user.timeZone, me.user.locale).toLowerCase());
  const detailsId = `access-${view.delegation.id}`;
  return (
    <li ref={row} data-focused={focused || undefined} className={classNames("flex flex-col gap-2 border-b border-border py-3 last:border-b-0", focused && "rounded-card bg-accent-subtle px-2")}>
      <div className="flex flex-wrap items-center gap-3">
        <Avatar name={owner} hue={personColors(view.owner)} size="md" decorative />
        <div className="flex min-w-0 flex-1 flex-col">
          <span className="font-medium">{owner}</span>
          <span className="text-sm text-fg-muted">{parts.join(" · ")}</span>
        </div>
        <Button size="sm" isDisabled={!helping} onPress={() => switchTo(ownerId)}>{`Open ${owner}'s calendars`}</Button>
        <MenuTrigger>
          <IconButton icon={MoreHorizontal} size="sm" aria-label={`More for ${owner}`} />
          <Menu placement="bottom end" onAction={(key) => { if (key === "leave") onLeave(); }}>
            <MenuItem id="leave" isDanger>Stop helping…</MenuItem>
          </Menu>
        </MenuTrigger>
        <Button size="sm" variant="ghost" iconEnd={ChevronDown} aria-expanded={open} aria-controls={detailsId} onPress={() => setOpen(!open)}>Your access</Button>
      </div>
      {open ? <div id={detailsId}><AccessDetails view={view} /></div> : null}
    </li>
  );
}

function LeaveDialog({ view, onClose }: { view: DelegationView; onClose: () => void }) {
  const actions = useDelegationActions();
  const current = useCurrentChoice();
  const navigate = useNavigate();
  const location = useRouterState({ select: (s) => s.location });
  const owner = view.owner.displayName;
  const ownerId = view.owner.userId ?? view.delegation.tenantId;
  return (
    <ConfirmDialog
      title={`Stop helping ${owner}?`}
      keepLabel="Keep helping"
      confirmLabel="Stop helping"
      onConfirm={async () => {
        // Back to one's own calendars first, so nothing asks for the owner's once access ends; the
        // page stays where it is rather than jumping to the calendar from under the dialog.
        if (current === ownerId) await navigate({ href: withoutPrincipal(location.pathname, location.searchStr, location.hash) });
        await actions.leave(view);
      }}
      onClose={onClose}
    >
      <p>{`Your access to ${owner}’s calendars ends immediately: you won’t be able to see or change them anymore.`}</p>
      <p>{`${owner} is notified that you stopped helping. To help again, ${owner} would need to invite you again.`}</p>
    </ConfirmDialog>
  );
}

/** "Calendars you help with": the owners who invited the user, and what each allows. */
export function HelperCard({ me }: { me: Me }) {
  const delegations = useDelegations();
  const access: unknown = useRouterState({ select: (s) => (s.location.search as Record<string, unknown>).access });
  const [leaving, setLeaving] = useState<DelegationView | null>(null);
  const all = delegations.data?.asDelegate ?? [];
  const current = all.filter(isCurrentDelegation);
  const ended = typeof access === "string" ? all.find((v) => v.delegation.id === access && !isCurrentDelegation(v)) : undefined;
  return (
    <SectionCard title="Calendars you help with" description="Owners who invited you. What you can see and change is up to them.">
      {ended ? <p role="status" className="text-sm">{`Your access to ${ended.owner.displayName}’s calendars has ended.`}</p> : null}
      {delegations.isPending ? <p className="text-sm text-fg-muted">Loading…</p>
        : current.length === 0 ? <p className="text-sm text-fg-muted">Nobody has shared their calendars with you. When someone invites you, accept from the link in their e-mail.</p>
        : (
          <ul aria-label="Calendars you help with">
            {current.map((view) => <OwnerRow key={view.delegation.id} view={view} me={me} focused={access === view.delegation.id} onLeave={() => setLeaving(view)} />)}
          </ul>
        )}
      {leaving ? <LeaveDialog view={leaving} onClose={() => setLeaving(null)} /> : null}
    </SectionCard>
  );
}

import { CircleAlert, Lock } from "lucide-react";
import { Link } from "react-aria-components";
import type { CalendarItem, Connection, Provider } from "@pellory/contract";
import { usePreferences } from "../../design/preferences/preferences";
import { Checkbox, Tooltip, TooltipTrigger } from "../../design/ui";
import { classNames, focusRing } from "../../design/ui/classes";
import { useShell } from "./context";
import { connectionStatusMarks, providerLongNames, type StatusTone } from "./calendars";
import { ProviderBadge } from "./ProviderBadge";

const toneClass: Record<StatusTone, string> = { warning: "text-warn", danger: "text-danger", subtle: "text-fg-subtle" };

interface Group {
  connectionId: string;
  provider: Provider;
  calendars: CalendarItem[];
}

/** Calendars grouped by their connection, the groups in the order of their first calendar. */
export function groupByConnection(calendars: readonly CalendarItem[]): Group[] {
  const groups = new Map<string, Group>();
  for (const calendar of calendars) {
    let group = groups.get(calendar.connectionId);
    if (!group) {
      group = { connectionId: calendar.connectionId, provider: calendar.provider, calendars: [] };
      groups.set(calendar.connectionId, group);
    }
    group.calendars.push(calendar);
  }
  return [...groups.values()];
}

function GroupLine({ group, connection }: { group: Group; connection: Connection | undefined }) {
  const name = providerLongNames[group.provider] ?? group.provider;
  const account = connection?.email ?? connection?.displayName ?? null;
  const status = connection?.status ?? group.calendars[0]?.connectionStatus;
  const mark = status ? connectionStatusMarks[status] : undefined;
  return (
    <div className="flex items-center gap-1.5 px-2 text-xs text-fg-muted">
      <ProviderBadge provider={group.provider} decorative />
      <span className="min-w-0 flex-1 truncate">
        {name}
        {account ? ` · ${account}` : ""}
      </span>
      {mark ? (
        <TooltipTrigger>
          <Link href="/settings/connections" aria-label={`${name}: ${mark.text}`} className={classNames("inline-flex rounded-pill-sm", toneClass[mark.tone], focusRing)}>
            <CircleAlert size={14} aria-hidden />
          </Link>
          <Tooltip>{mark.text}</Tooltip>
        </TooltipTrigger>
      ) : null}
    </div>
  );
}

function CalendarRow({ calendar }: { calendar: CalendarItem }) {
  const { hues } = useShell();
  const hidden = usePreferences((s) => s.hiddenCalendars[calendar.id] === true);
  const toggle = usePreferences((s) => s.toggleCalendar);
  const hue = hues.get(calendar.id) ?? "blue";
  const readOnly = !calendar.access.canCreate || !calendar.capabilities.writable;
  return (
    <li className="flex items-center gap-1 px-2">
      <Checkbox isSelected={!hidden} onChange={(visible) => toggle(calendar.id, visible)} className="min-w-0 flex-1">
        <span className="flex min-w-0 items-center gap-2">
          <span
            aria-hidden
            data-cal-hue={hue}
            className={classNames("inline-block size-2.5 shrink-0 rounded-full border-2 border-event-solid", hidden ? "bg-transparent" : "bg-event-solid")}
          />
          <span className={classNames("min-w-0 truncate text-sm", hidden ? "text-fg-subtle" : "text-fg")}>{calendar.name}</span>
        </span>
      </Checkbox>
      {readOnly ? <Lock size={12} role="img" aria-label="Read-only" className="shrink-0 text-fg-subtle" /> : null}
    </li>
  );
}

export function RailCalendars() {
  const { calendars, calendarsReady, connections } = useShell();
  const byId = new Map<string, Connection>(connections.map((c) => [c.id, c]));
  return (
    <section aria-labelledby="rail-calendars" className="flex flex-col gap-1">
      <h2 id="rail-calendars" className="px-2 text-xs font-semibold uppercase tracking-wide text-fg-muted">
        Calendars
      </h2>
      {!calendarsReady ? (
        <p role="status" className="px-2 text-sm text-fg-muted">
          Loading calendars…
        </p>
      ) : calendars.length === 0 ? (
        <div className="flex flex-col gap-1 px-2 text-sm">
          <p className="text-fg-muted">No calendars yet.</p>
          <Link href="/onboarding" className={classNames("text-accent", focusRing)}>
            Connect an account
          </Link>
        </div>
      ) : (
        groupByConnection(calendars).map((group) => (
          <div key={group.connectionId} className="flex flex-col gap-0.5">
            <GroupLine group={group} connection={byId.get(group.connectionId)} />
            <ul className="flex flex-col">
              {group.calendars.map((calendar) => (
                <CalendarRow key={calendar.id} calendar={calendar} />
              ))}
            </ul>
          </div>
        ))
      )}
    </section>
  );
}

import { useMemo, useState } from "react";
import { Link, useNavigate, useRouterState } from "@tanstack/react-router";
import type { AuditEvent } from "@pellory/contract";
import { dateInZone } from "@pellory/contract";
import { useTRPCClient } from "../../data/api";
import { useAuditList, useDelegations } from "../../data/api/hooks";
import { useConfig } from "../../data/services/context";
import { useCurrentPrincipal, useMe } from "../../data/session/useSession";
import { formatDay } from "../../design/format/dates";
import { errorMessage } from "../../design/messages";
import { toast } from "../../design/toast/toast";
import { Button, Select, Tooltip, TooltipTrigger } from "../../design/ui";
import { isShell } from "../../host/hostKind";
import { openExternalLink } from "../../host";
import { todayIn } from "../../calendar/time/instants";
import { delegateName, isCurrentDelegation } from "../people/people";
import { usePeopleDirectory } from "../people/directory";
import { AuditEntryRow } from "./AuditEntry";
import { auditQuery, exportInput, parseAuditSearch, safeExportUrl, sinceOptions, whatOptions, withFilter, type AuditSearch } from "./filters";
import { undoneIds, undoOffer } from "./undo";
import { useAuditContext } from "./useAuditContext";
import { useAuditUndo } from "./useAuditUndo";

function dayHeading(date: string, today: string, locale: string): string {
  const yesterday = new Date(Date.parse(`${today}T12:00:00.000Z`) - 86_400_000).toISOString().slice(0, 10);
  if (date === today) return "Today";
  if (date === yesterday) return "Yesterday";
  return formatDay(date, locale, date.slice(0, 4) !== today.slice(0, 4));
}

/** Opens an export address: in the shell in the system browser, in a browser by going to it. */
async function openExport(url: string): Promise<void> {
  if (isShell()) await openExternalLink(url);
  else window.location.assign(url);
}

export function AuditPage() {
  const me = useMe().data!;
  const principal = useCurrentPrincipal(me);
  const own = principal.userId === me.user.id;
  const name = principal.displayName;
  const rawSearch = useRouterState({ select: (s) => s.location.search as Record<string, unknown> });
  const search = useMemo(() => parseAuditSearch(rawSearch), [rawSearch]);
  const navigate = useNavigate();
  const [pageStartMs] = useState(() => Date.now());
  const config = useConfig();
  const client = useTRPCClient();
  const [exporting, setExporting] = useState(false);
  const delegations = useDelegations({ enabled: own });
  const people = usePeopleDirectory();
  const log = useAuditList(auditQuery(search, { principalId: principal.userId, userId: me.user.id, pageStartMs }) as never);
  const entries = useMemo(() => (log.data?.pages.flatMap((p) => p.items) ?? []) as AuditEvent[], [log.data]);
  const context = useAuditContext(entries, principal.userId);
  const undo = useAuditUndo(principal.userId, own ? null : name);
  const undone = undoneIds(entries);

  const setFilter = (key: keyof AuditSearch, value: string | null) => {
    void navigate({ to: "/audit", replace: true, search: withFilter(search, key, value) as never });
  };

  const runExport = async () => {
    setExporting(true);
    try {
      const link = await client.audit.export.mutate(exportInput(search, principal.userId, pageStartMs) as never);
      const safe = safeExportUrl(link.url, config.apiBaseUrl);
      if (!safe) throw new Error("The export address was not safe to open.");
      await openExport(safe);
      toast({ tone: "success", title: "Activity log exported", description: "CSV with every entry in the period." });
    } catch (e) {
      toast({ tone: "danger", title: "Couldn't export", description: errorMessage(e) });
    } finally {
      setExporting(false);
    }
  };

  const asOwner = delegations.data?.asOwner ?? [];
  const current = asOwner.filter(isCurrentDelegation);
  const whoItems = [{ id: "all", label: "Everyone" }, { id: "me", label: "You" },
    ...current.filter((d) => d.delegation.delegateUserId).map((d) => ({ id: d.delegation.delegateUserId!, label: delegateName(d) }))];
  const delegateItems = [{ id: "any", label: "Any" },
    ...[...current, ...asOwner.filter((d) => !isCurrentDelegation(d))].map((d) => ({
      id: d.delegation.id as string,
      label: delegateName(d) + (d.delegation.status === "revoked" ? " (access ended)" : d.delegation.status === "invited" ? " (invited)" : ""),
    }))];

  const today = todayIn(context.timeZone);
  const groups: { date: string; items: AuditEvent[] }[] = [];
  for (const e of entries) {
    const date = dateInZone(e.at, context.timeZone);
    const last = groups[groups.length - 1];
    if (last && last.date === date) last.items.push(e);
    else groups.push({ date, items: [e] });
  }

  const exportButton = <Button isPending={exporting} isDisabled={!own} onPress={() => void runExport()}>Export CSV</Button>;
  return (
    <div className="mx-auto flex h-full w-full max-w-3xl flex-col gap-4 overflow-auto p-4">
      <header className="flex flex-col gap-1">
        <div className="flex items-center justify-between gap-2">
          <h1 className="text-lg font-semibold">{own ? "Activity log" : `Your changes to ${name}'s calendars`}</h1>
          {own ? exportButton : (
            <TooltipTrigger>
              <span tabIndex={0} aria-label={`Export CSV. Only ${name} can export this log.`}>{exportButton}</span>
              <Tooltip>Only {name} can export this log.</Tooltip>
            </TooltipTrigger>
          )}
        </div>
        <p className="text-sm text-fg-muted">
          {own ? "Every change to your calendars and your delegates’ access, by you or by the people who help you. Entries cannot be edited or removed."
            : `What you changed on ${name}'s calendars. ${name} sees these too.`}
        </p>
      </header>
      <div className="flex flex-wrap items-end gap-3">
        {own ? <Select label="Who" items={whoItems} selectedKey={search.who ?? "all"} onSelectionChange={(k) => setFilter("who", String(k))} className="min-w-40" /> : null}
        {own ? <Select label="Delegate" items={delegateItems} selectedKey={search.delegate ?? "any"} onSelectionChange={(k) => setFilter("delegate", String(k))} className="min-w-40" /> : null}
        <Select label="What" items={whatOptions} selectedKey={search.what ?? "all"} onSelectionChange={(k) => setFilter("what", String(k))} className="min-w-40" />
        <Select label="When" items={sinceOptions} selectedKey={search.since ?? "30d"} onSelectionChange={(k) => setFilter("since", String(k))} className="min-w-40" />
        {search.target ? <Button size="sm" onPress={() => setFilter("target", null)}>Showing one event</Button> : null}
      </div>
      {log.isPending ? <p className="text-sm text-fg-muted">Loading the log…</p>
        : log.isError ? <p role="alert" className="text-sm text-danger">{errorMessage(log.error)}</p>
          : entries.length === 0 ? <p className="text-sm text-fg-muted">Nothing in this period.</p>
            : groups.map((g) => (
              <section key={g.date} aria-labelledby={`day-${g.date}`}>
                <h2 id={`day-${g.date}`} className="sticky top-0 z-10 bg-surface-0 py-1 text-xs font-semibold uppercase tracking-wide text-fg-muted">{dayHeading(g.date, today, context.locale)}</h2>
                <ul className="flex flex-col divide-y divide-border">
                  {g.items.map((e) => (
                    <AuditEntryRow key={e.id} entry={e} context={context} people={people} userId={me.user.id} undone={undone.has(e.id)}
                      offer={undoOffer(e, { isOwner: own, userId: me.user.id, email: me.user.email }, undone)} busy={undo.busyId === e.id} onUndo={() => void undo.run(e)} />
                  ))}
                </ul>
              </section>
            ))}
      {log.hasNextPage ? <Button className="self-start" isPending={log.isFetchingNextPage} onPress={() => void log.fetchNextPage()}>Show older entries</Button> : null}
      {own ? (
        <footer className="text-sm text-fg-muted">
          Change who can do what in <Link to="/settings/$section" params={{ section: "people" }} className="text-accent underline">People and access</Link>.
        </footer>
      ) : null}
    </div>
  );
}

import { useMemo, useState } from "react";
import { AlertTriangle, Bell, CheckCircle2, Info, Inbox, Users, Mail } from "lucide-react";
import { useNavigate } from "@tanstack/react-router";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { Notification, NotificationCategory, Principal } from "@pellory/contract";
import { useTRPC, useTRPCClient } from "../../data/api";
import { useConnections } from "../../data/api/hooks";
import { formatRelativeTime } from "../../design/format/relative";
import { safeInAppPath } from "../../design/format/paths";
import { toast } from "../../design/toast/toast";
import { Button, Segment, SegmentedControl } from "../../design/ui";
import { classNames, focusRing } from "../../design/ui/classes";
import { useViewer } from "../proposals/viewer";
import {
  inTab, markAllInput, notificationAction, notificationCategories, notificationTarget, shownNotifications, visibleTabs, type NotificationTab,
} from "./notifications";

const icons: Record<NotificationCategory, typeof Bell> = {
  proposal: Inbox, decision: CheckCircle2, delegation: Users, invite: Mail, sync_error: AlertTriangle, agent: AlertTriangle, system: Bell,
};
const toneClass = { warn: "text-warn", success: "text-success", info: "text-info", danger: "text-danger", muted: "text-fg-muted" } as const;
const providerNames: Record<string, string> = { google: "Google", microsoft: "Microsoft", zoho: "Zoho" };

export interface NotificationsListProps { principal: Principal; onNavigate?: () => void }

export function NotificationsList({ principal, onNavigate }: NotificationsListProps) {
  const trpc = useTRPC();
  const client = useTRPCClient();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { userId, timeZone, locale } = useViewer();
  const own = principal.userId === userId;
  const list = useQuery({ ...trpc.notifications.list.queryOptions({ limit: 50 }), staleTime: 15_000 });
  const connections = useConnections({ enabled: own });
  const [tab, setTab] = useState<NotificationTab>("all");
  const mark = useMutation({
    mutationFn: (input: { all: true } | { ids: string[] }) => client.notifications.markRead.mutate(input as never),
    onError: () => toast({ tone: "danger", title: "Couldn't mark as read" }),
    onSettled: () => queryClient.invalidateQueries({ queryKey: trpc.notifications.pathKey() }),
  });

  const shown = useMemo(() => shownNotifications((list.data?.items ?? []) as Notification[], principal.userId, userId ?? ""), [list.data, principal.userId, userId]);
  const tabs = visibleTabs(shown);
  const current = tabs.some((t) => t.id === tab) ? tab : "all";
  const items = inTab(shown, current);
  const attention = own && (current === "all" || current === "sync")
    ? (connections.data ?? []).filter((c) => c.status === "needs_reauth" || c.status === "error") : [];
  const markAll = markAllInput(shown, own);

  const go = (path: string) => {
    onNavigate?.();
    void navigate({ to: safeInAppPath(path) });
  };
  const open = (n: Notification) => {
    if (n.readAt === null) mark.mutate({ ids: [n.id] });
    const target = notificationTarget(n);
    if (target) go(target);
  };

  const now = Date.now();
  return (
    <div className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <SegmentedControl aria-label="Show" size="sm" selectedKeys={[current]} onSelectionChange={(keys) => { const k = [...keys][0]; if (k) setTab(k as NotificationTab); }}>
          {tabs.map((t) => <Segment key={t.id} id={t.id}>{t.label}</Segment>)}
        </SegmentedControl>
        <Button size="sm" variant="ghost" isDisabled={markAll === null} onPress={() => { if (markAll) mark.mutate(markAll); }}>Mark all read</Button>
      </div>
      {attention.length > 0 ? (
        <section aria-labelledby="needs-attention" className="flex flex-col gap-1">
          <h3 id="needs-attention" className="text-xs font-semibold uppercase tracking-wide text-fg-muted">Needs attention</h3>
          <ul className="flex flex-col gap-1">
            {attention.map((c) => {
              const provider = providerNames[c.provider] ?? c.provider;
              return (
                <li key={c.id} className="flex items-start justify-between gap-2 rounded-card border border-border p-2 text-sm">
                  <span className="flex flex-col">
                    <span className="font-semibold">{provider} needs reconnecting</span>
                    <span className="text-fg-muted">{c.email ?? c.displayName ?? ""}{c.lastError?.message ? ` · ${c.lastError.message}` : ""}</span>
                  </span>
                  <Button size="sm" onPress={() => go("/settings/connections")}>Reconnect {provider}</Button>
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      {list.isPending ? <p className="text-sm text-fg-muted">Loading notifications…</p>
        : items.length === 0 && attention.length === 0 ? <p className="text-sm text-fg-muted">{current === "all" ? "You're all caught up." : "Nothing here."}</p>
          : (
            <ul aria-label="Notifications" className="flex flex-col gap-1">
              {items.map((n) => {
                const action = notificationAction(n);
                const category = notificationCategories[n.category];
                const Icon = action ? Info : icons[n.category];
                const unread = n.readAt === null;
                return (
                  <li key={n.id} className="flex items-start gap-2 rounded-card p-2 text-sm">
                    <Icon size={16} aria-hidden className={classNames("mt-0.5 shrink-0", toneClass[category.tone])} />
                    <div className="flex min-w-0 flex-1 flex-col gap-0.5">
                      <button type="button" onClick={() => open(n)} aria-label={unread ? `${n.title}, unread` : n.title}
                        className={classNames("text-left", unread ? "font-semibold" : "", focusRing)}>{n.title}</button>
                      {n.body ? <p className="text-fg-muted">{n.body}</p> : null}
                      <p className="text-xs text-fg-muted">{category.label} · {formatRelativeTime(n.createdAt, now, locale, timeZone)}</p>
                      <div className="flex gap-2">
                        {n.category === "sync_error" ? <Button size="sm" onPress={() => { if (unread) mark.mutate({ ids: [n.id] }); go("/settings/connections"); }}>Reconnect</Button> : null}
                        {action ? <Button size="sm" onPress={() => open(n)}>{action.label}</Button> : null}
                      </div>
                    </div>
                    {unread ? <span aria-hidden className="mt-1.5 size-2 shrink-0 rounded-full bg-accent" /> : null}
                  </li>
                );
              })}
            </ul>
          )}
    </div>
  );
}

import { useQuery } from "@tanstack/react-query";
import { Inbox } from "lucide-react";
import { Link, useRouterState } from "@tanstack/react-router";
import { useTRPC } from "../../data/api";
import { useProposals } from "../../data/api/hooks";
import { useCurrentPrincipal, useMe } from "../../data/session/useSession";
import { Badge, Kbd, Segment, SegmentedControl } from "../../design/ui";
import { isMac } from "../../host/hostKind";
import { ApprovalsList } from "./ApprovalsList";
import { NotificationsList } from "./NotificationsList";
import { useInboxPanel, type InboxTab } from "./store";

export interface InboxPanelProps {
  variant: "popover" | "page";
  tab: InboxTab;
  onTabChange: (tab: InboxTab) => void;
  focusedProposalId?: string | null;
  onNavigate?: () => void;
}

export function InboxPanel({ variant, tab, onTabChange, focusedProposalId = null, onNavigate }: InboxPanelProps) {
  const me = useMe().data!;
  const principal = useCurrentPrincipal(me);
  const trpc = useTRPC();
  const pending = useProposals({ principalId: principal.userId, states: ["pending"], limit: 100 });
  const unread = useQuery({ ...trpc.notifications.list.queryOptions({ limit: 50 }), staleTime: 15_000 }).data?.unreadCount ?? 0;
  const pendingCount = pending.data?.items.length ?? 0;
  const Heading = variant === "page" ? "h1" : "h2";
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center gap-2">
        <Inbox size={18} aria-hidden />
        <Heading className="flex-1 text-md font-semibold">Inbox</Heading>
        <Kbd>{isMac() ? "⌘I" : "Ctrl+I"}</Kbd>
      </div>
      <SegmentedControl aria-label="Inbox sections" selectedKeys={[tab]} onSelectionChange={(keys) => { const k = [...keys][0]; if (k) onTabChange(k as InboxTab); }}>
        <Segment id="approvals">Approvals{pendingCount > 0 ? <Badge variant="warn" size="sm" aria-label={`${pendingCount} waiting`}>{pendingCount}</Badge> : null}</Segment>
        <Segment id="activity">Activity{unread > 0 ? <Badge size="sm" aria-label={`${unread} unread`}>{unread}</Badge> : null}</Segment>
      </SegmentedControl>
      {tab === "approvals"
        ? <ApprovalsList principal={principal} variant={variant} focusedProposalId={focusedProposalId} />
        : <NotificationsList principal={principal} {...(onNavigate ? { onNavigate } : {})} />}
    </div>
  );
}

/** The header popover's content: the panel on the store's tab, and a way to the full page. */
export function InboxPopoverContent() {
  const tab = useInboxPanel((s) => s.tab);
  const setTab = useInboxPanel((s) => s.setTab);
  const setOpen = useInboxPanel((s) => s.setOpen);
  const p = useRouterState({ select: (s) => (s.location.search as Record<string, unknown>).p });
  const close = () => setOpen(false);
  return (
    <div className="flex max-h-[70vh] flex-col gap-3 overflow-auto p-1" onClickCapture={(e) => { if ((e.target as HTMLElement).closest("a[href]")) close(); }}>
      <InboxPanel variant="popover" tab={tab} onTabChange={setTab} onNavigate={close} />
      <Link to="/inbox" search={typeof p === "string" ? { p } : {}} className="self-start text-sm text-accent underline">Open inbox</Link>
    </div>
  );
}

import type { ReactNode } from "react";
import { Inbox } from "lucide-react";
import { DialogTrigger } from "react-aria-components";
import { useQuery } from "@tanstack/react-query";
import { useTRPC } from "../../data/api";
import { useCommand } from "../../data/services/commandBus";
import { useShellSlots } from "../../data/services/context";
import { IconButton, Popover, PopoverDialog } from "../../design/ui";
import { useInboxPanel } from "../../delegation/inbox/store";
import { modHint } from "./keys";
import { inboxLabel, unreadBadge } from "./unread";

const unreadStaleMs = 60_000;

type InboxSlot = ReactNode | ((close: () => void) => ReactNode);

function useUnreadCount(): number {
  const trpc = useTRPC();
  const query = useQuery({ ...trpc.notifications.list.queryOptions({ unreadOnly: true, limit: 1 }), staleTime: unreadStaleMs });
  return query.data?.unreadCount ?? 0;
}

export function InboxButton() {
  const unread = useUnreadCount();
  const open = useInboxPanel((s) => s.open);
  const setOpen = useInboxPanel((s) => s.setOpen);
  const show = useInboxPanel((s) => s.show);
  const toggle = useInboxPanel((s) => s.toggle);
  // Mod+I and the rail's badges reach the popover as commands.
  useCommand((command) => {
    if (command.type !== "inbox") return;
    if (command.tab) show(command.tab);
    else toggle();
  });
  const slot = useShellSlots().inbox as InboxSlot | undefined;
  const close = () => setOpen(false);
  const badge = unreadBadge(unread);
  return (
    <DialogTrigger isOpen={open} onOpenChange={setOpen}>
      <span className="relative inline-flex">
        <IconButton icon={Inbox} aria-label={inboxLabel(unread)} tooltip="Inbox" shortcut={modHint("I")} />
        {badge ? (
          <span
            aria-hidden
            data-testid="inbox-badge"
            className="pointer-events-none absolute -right-1 -top-1 min-w-4 rounded-full bg-danger-solid px-1 text-center text-2xs font-semibold leading-4 text-on-danger-solid"
          >
            {badge}
          </span>
        ) : null}
      </span>
      <Popover placement="bottom end" className="w-[min(24rem,calc(100vw-1rem))]">
        <PopoverDialog aria-label="Inbox">
          {slot !== undefined && slot !== null ? (
            typeof slot === "function" ? slot(close) : slot
          ) : (
            <div className="flex flex-col gap-2 p-1">
              <h2 className="text-md font-semibold">Inbox</h2>
              <p className="text-sm text-fg-muted">
                {unread > 0 ? `${unread} unread. Approvals and notifications open here once delegate access is set up.` : "You're all caught up."}
              </p>
            </div>
          )}
        </PopoverDialog>
      </Popover>
    </DialogTrigger>
  );
}

import type { MouseEvent } from "react";
import type { Connection } from "@pellory/contract";
import { Badge } from "../../../design/ui/Badge";
import { Button } from "../../../design/ui/Button";
import { ProviderBadge } from "../../../design/ui/ProviderBadge";
import { buttonClassName, classNames, focusRing } from "../../../design/ui/classes";
import { providerNames } from "../../../design/messages/texts";
import { isConnectProvider } from "../../onboarding/connectStart";
import { connectionStatusBadges, relativeSyncTime } from "./texts";

export interface ConnectionRowProps {
  connection: Connection;
  locale: string;
  now: number;
  reconnectHref: string | null;
  inApp: boolean;
  pending: string | null;
  onReconnect: () => void;
  onSyncNow: () => void;
  onPause: () => void;
  onResume: () => void;
  onDisconnect: () => void;
}

export function accountLabel(c: Pick<Connection, "email" | "displayName" | "provider">): string {
  return c.email ?? c.displayName ?? providerNames[c.provider];
}

export function ConnectionRow({ connection: c, locale, now, reconnectHref, inApp, pending, onReconnect, onSyncNow, onPause, onResume, onDisconnect }: ConnectionRowProps) {
  const badge = connectionStatusBadges[c.status];
  const name = providerNames[c.provider];
  const reconnecting = pending === c.id;
  const follow = (event: MouseEvent<HTMLAnchorElement>) => {
    if (!inApp) return;
    event.preventDefault();
    if (pending === null) onReconnect();
  };
  return (
    <li className="flex flex-col gap-3 py-3 sm:flex-row sm:items-start" data-testid={`connection-${c.id}`}>
      <ProviderBadge provider={c.provider} size="lg" decorative />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{name}</span>
          <Badge variant={badge.variant} dot>
            {badge.label}
          </Badge>
        </div>
        <span className="truncate text-sm">{accountLabel(c)}</span>
        <span className="text-xs text-fg-muted">
          {`Last synced ${relativeSyncTime(c.lastSyncAt, now, locale)}`}
          {c.dcLocation ? ` · Zoho data centre ${c.dcLocation.toUpperCase()}` : ""}
        </span>
        {c.status !== "active" && c.lastError ? <span className="text-xs text-warn">{c.lastError.message}</span> : null}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        {c.status === "needs_reauth" && isConnectProvider(c.provider) && reconnectHref ? (
          <a
            href={reconnectHref}
            onClick={follow}
            aria-busy={reconnecting || undefined}
            className={classNames(buttonClassName("primary", "sm"), focusRing)}
          >
            {`Reconnect ${name}`}
          </a>
        ) : null}
        {c.status === "active" || c.status === "rate_limited" ? (
          <>
            <Button size="sm" onPress={onSyncNow}>
              Sync now
            </Button>
            <Button size="sm" onPress={onPause}>
              Pause
            </Button>
          </>
        ) : null}
        {c.status === "paused" || c.status === "error" ? (
          <Button size="sm" onPress={onResume}>
            Resume
          </Button>
        ) : null}
        {c.status !== "disconnected" ? (
          <Button size="sm" variant="ghost" onPress={onDisconnect}>
            Disconnect
          </Button>
        ) : null}
      </div>
    </li>
  );
}

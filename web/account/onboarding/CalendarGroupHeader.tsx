import type { Connection, Provider } from "@pellory/contract";
import { providerNames } from "../../design/messages/texts";
import { Badge } from "../../design/ui/Badge";
import { ProviderBadge } from "../../design/ui/ProviderBadge";

export function groupLabel(provider: Provider, connection: Connection | undefined): string {
  const email = connection?.email;
  return email ? `${providerNames[provider]} ${email}` : providerNames[provider];
}

/** A connection's calendars' header: provider, account, and whether it was just connected or needs care. */
export function CalendarGroupHeader({ provider, connection, justConnected }: { provider: Provider; connection: Connection | undefined; justConnected: boolean }) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <ProviderBadge provider={provider} decorative />
      <span className="font-medium">{providerNames[provider]}</span>
      {connection?.email ? <span className="text-sm text-fg-muted">{` · ${connection.email}`}</span> : null}
      {justConnected ? <Badge variant="success">Just connected</Badge> : null}
      {connection && connection.status !== "active" ? <Badge variant="warn">{connection.status.replace("_", " ")}</Badge> : null}
    </div>
  );
}

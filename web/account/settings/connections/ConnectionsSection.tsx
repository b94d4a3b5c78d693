import { useState } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { Plus } from "lucide-react";
import type { Connection } from "@pellory/contract";
import { useTRPC } from "../../../data/api/binding";
import { invalidateAfterDisconnect, invalidateConnections } from "../../../data/api/invalidation";
import { useConfig } from "../../../data/services/context";
import { errorMessage } from "../../../design/messages/messages";
import { toast } from "../../../design/toast/toast";
import { buttonClassName, classNames, focusRing } from "../../../design/ui/classes";
import { connectStartUrl, isConnectProvider } from "../../onboarding/connectStart";
import { useAppConnect } from "../../onboarding/useAppConnect";
import { SettingsCard } from "../SettingsCard";
import type { SettingsSectionProps } from "../scope";
import { ConnectionRow } from "./ConnectionRow";
import { DisconnectDialog } from "./DisconnectDialog";
import { SignInAgainNotice } from "./SignInAgainNotice";
import { useConnectionReturn } from "./useConnectionReturn";

const updateFailed = (error: unknown) => toast({ title: "Couldn't update the connection", description: errorMessage(error), tone: "danger" });

export function ConnectionsSection({ scope }: SettingsSectionProps) {
  const config = useConfig();
  const connect = useAppConnect();
  const [notice, setNotice] = useConnectionReturn(connect.inApp);
  if (!scope.isSelf) {
    return <SettingsCard>{`${scope.principal.displayName} manages their own connections.`}</SettingsCard>;
  }
  return (
    <>
      {notice ? <SignInAgainNotice notice={notice} onClose={() => setNotice(null)} /> : null}
      <ConnectionList connections={scope.connections} locale={scope.locale} connect={connect} apiBaseUrl={config.apiBaseUrl} />
      <div>
        <Link to="/onboarding" search={{ step: "connect" } as never} className={classNames(buttonClassName("secondary", "md"), focusRing)}>
          <Plus size={16} aria-hidden />
          Connect another account
        </Link>
      </div>
    </>
  );
}

function ConnectionList({ connections, locale, connect, apiBaseUrl }: {
  connections: Connection[];
  locale: string;
  connect: ReturnType<typeof useAppConnect>;
  apiBaseUrl: string;
}) {
  const trpc = useTRPC();
  const queryClient = useQueryClient();
  const [confirming, setConfirming] = useState<Connection | null>(null);
  const refresh = () => invalidateConnections(queryClient);
  const pause = useMutation(trpc.connections.pause.mutationOptions({ onSuccess: refresh, onError: updateFailed }));
  const resume = useMutation(trpc.connections.resume.mutationOptions({ onSuccess: refresh, onError: updateFailed }));
  const syncNow = useMutation(
    trpc.connections.syncNow.mutationOptions({
      onSuccess: (result) => toast({ title: `Syncing ${result.enqueued} calendars`, tone: "success" }),
      onError: updateFailed,
    }),
  );
  const disconnect = useMutation(
    trpc.connections.disconnect.mutationOptions({
      onSuccess: async () => {
        await invalidateAfterDisconnect(queryClient);
        toast({ title: "Disconnected", description: "Pellory is deleting the calendars and events it copied from this account.", tone: "success" });
        setConfirming(null);
      },
      onError: (error) => toast({ title: "Couldn't disconnect", description: errorMessage(error), tone: "danger" }),
    }),
  );
  const now = Date.now();
  return (
    <SettingsCard>
      {connections.length === 0 ? (
        <p className="text-sm text-fg-muted">No accounts connected yet.</p>
      ) : (
        <ul className="divide-y divide-border">
          {connections.map((c) => {
            const id = { connectionId: c.id };
            return (
              <ConnectionRow
                key={c.id}
                connection={c}
                locale={locale}
                now={now}
                reconnectHref={isConnectProvider(c.provider) ? connectStartUrl({ apiBaseUrl }, c.provider, c.id) : null}
                inApp={connect.inApp}
                pending={connect.pending}
                onReconnect={() => isConnectProvider(c.provider) && void connect.start(c.provider, c.id)}
                onSyncNow={() => syncNow.mutate(id)}
                onPause={() => pause.mutate(id)}
                onResume={() => resume.mutate(id)}
                onDisconnect={() => setConfirming(c)}
              />
            );
          })}
        </ul>
      )}
      <DisconnectDialog
        connection={confirming}
        busy={disconnect.isPending}
        onClose={() => setConfirming(null)}
        onConfirm={(c) => disconnect.mutate({ connectionId: c.id })}
      />
    </SettingsCard>
  );
}

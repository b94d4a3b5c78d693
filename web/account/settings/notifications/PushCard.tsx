import { useEffect, useState } from "react";
import { BellOff } from "lucide-react";
import { useTRPCClient } from "../../../data/api/binding";
import { useConfig } from "../../../data/services/context";
import { isShell } from "../../../host/hostKind";
import { toast } from "../../../design/toast/toast";
import { Badge } from "../../../design/ui/Badge";
import { Button } from "../../../design/ui/Button";
import { SettingsCard } from "../SettingsCard";
import { webAppUrl } from "../about/site";
import { pushState, pushStateTexts, subscribePush, unsubscribePush, type PushEnvironment, type PushState } from "./push";

export function PushCard({ env }: { env?: PushEnvironment }) {
  return isShell() ? <ShellPushCard /> : <BrowserPushCard env={env} />;
}

/** Inside the shell the app receives no push; the card says where push works instead. */
function ShellPushCard() {
  return (
    <SettingsCard title="Push on this device" labelledBy="settings-push">
      <div className="flex gap-3 text-sm">
        <BellOff size={20} aria-hidden className="mt-0.5 shrink-0 text-fg-muted" />
        <div className="flex flex-col gap-2">
          <p>The Pellory app can't receive push notifications yet. Its inbox shows your notifications, and e-mail can reach you when the app is closed.</p>
          <p>{`Push works in a browser, or in the web app installed from ${webAppUrl}: turn it on there. The Push column below sets what those devices receive.`}</p>
        </div>
      </div>
    </SettingsCard>
  );
}

function BrowserPushCard({ env }: { env?: PushEnvironment | undefined }) {
  const client = useTRPCClient();
  const config = useConfig();
  const [state, setState] = useState<PushState | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    let live = true;
    pushState(env).then(
      (s) => live && setState(s),
      () => live && setState("unsupported"),
    );
    return () => {
      live = false;
    };
  }, [env]);
  const run = async () => {
    setBusy(true);
    try {
      const next = state === "subscribed" ? await unsubscribePush(client.notifications, env) : await subscribePush(client.notifications, config.apiBaseUrl, env ? { env } : {});
      setState(next);
      if (next === "subscribed") toast({ title: "Push notifications are on", tone: "success" });
    } catch (error) {
      toast({ title: "Couldn't turn on push", description: error instanceof Error ? error.message : String(error), tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <SettingsCard title="Push on this device" labelledBy="settings-push">
      <div className="flex flex-col items-start gap-3 text-sm">
        <p role="status" className="flex items-center gap-2">
          {state === null ? "Checking…" : pushStateTexts[state]}
          {state === "subscribed" ? <Badge variant="success">On</Badge> : null}
        </p>
        {state !== null && state !== "unsupported" && state !== "denied" ? (
          <Button variant={state === "subscribed" ? "secondary" : "primary"} isPending={busy} onPress={() => void run()}>
            {state === "subscribed" ? "Turn off on this device" : "Turn on push notifications"}
          </Button>
        ) : null}
      </div>
    </SettingsCard>
  );
}

import { useCallback, useRef, useState } from "react";
import type { ConnectProvider } from "@pellory/contract";
import { useTRPCClient } from "../../data/api/binding";
import { useConfig } from "../../data/services/context";
import { errorMessage } from "../../design/messages/messages";
import { providerNames } from "../../design/messages/texts";
import { toast } from "../../design/toast/toast";
import { canConnectInApp } from "./connectStart";
import { takeContinueOnboarding } from "./continueRecord";

export interface AppConnect {
  inApp: boolean;
  start: (provider: ConnectProvider, connectionId?: string | null) => Promise<void>;
  /** The connection id or provider being connected now, or null. */
  pending: string | null;
}

/** Runs a provider connection from inside the shell: the service's page opens in the system browser. */
export function useAppConnect(): AppConnect {
  const config = useConfig();
  const client = useTRPCClient();
  const [pending, setPending] = useState<string | null>(null);
  // A second click before React re-renders must see the first one.
  const busy = useRef(false);
  const start = useCallback(
    async (provider: ConnectProvider, connectionId: string | null = null) => {
      if (busy.current) return;
      busy.current = true;
      setPending(connectionId ?? provider);
      try {
        const { connectInApp } = await import("./connectInApp");
        await connectInApp({ client, apiBaseUrl: config.apiBaseUrl }, { provider, connectionId });
      } catch (error) {
        takeContinueOnboarding();
        toast({ title: `${providerNames[provider]} wasn't connected`, description: errorMessage(error), tone: "danger" });
      } finally {
        busy.current = false;
        setPending(null);
      }
    },
    [client, config.apiBaseUrl],
  );
  return { inApp: canConnectInApp(config), start, pending };
}

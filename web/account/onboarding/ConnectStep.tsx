import type { MouseEvent } from "react";
import { Check } from "lucide-react";
import type { Connection, ConnectProvider } from "@pellory/contract";
import { useConfig } from "../../data/services/context";
import { providerNames } from "../../design/messages/texts";
import { Button } from "../../design/ui/Button";
import { SkipRow } from "./SkipRow";
import { ProviderBadge } from "../../design/ui/ProviderBadge";
import { buttonClassName, classNames, focusRing } from "../../design/ui/classes";
import { connectHref, connectProviders } from "./connectStart";
import { saveContinueOnboarding } from "./continueRecord";
import type { AppConnect } from "./useAppConnect";

export const providerCards: Readonly<Record<ConnectProvider, { text: string; note?: string }>> = {
  google: { text: "Google Calendar on Gmail and Google Workspace accounts. Connect as many as you have." },
  microsoft: { text: "Microsoft 365 work or school accounts and personal Outlook.com calendars." },
  zoho: {
    text: "Zoho Calendar on Zoho Mail and Workplace accounts.",
    note: "Your Zoho data centre (US, EU, India, Australia, Japan, Canada, …) is detected automatically when you sign in.",
  },
};

export interface ConnectStepProps {
  connections: readonly Connection[];
  connect: AppConnect;
  onContinue: () => void;
}

export function ConnectStep({ connections, connect, onContinue }: ConnectStepProps) {
  const config = useConfig();
  const live = connections.filter((c) => c.status !== "disconnected");
  const follow = (provider: ConnectProvider) => (event: MouseEvent<HTMLAnchorElement>) => {
    if (connect.pending !== null) {
      event.preventDefault();
      return;
    }
    saveContinueOnboarding({ provider, knownConnectionIds: connections.map((c) => c.id) });
    if (connect.inApp) {
      event.preventDefault();
      void connect.start(provider);
    }
  };
  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-col gap-2">
        <h1 className="text-2xl font-semibold tracking-tight">Connect your calendars</h1>
        <p className="text-fg-muted">Pellory reads and writes through each provider's official API. You can add more accounts any time.</p>
      </div>
      <div className="grid gap-4 md:grid-cols-3">
        {connectProviders.map((provider) => {
          const name = providerNames[provider];
          const mine = live.filter((c) => c.provider === provider);
          const card = providerCards[provider];
          return (
            <section key={provider} data-testid={`connect-${provider}`} aria-labelledby={`connect-${provider}-name`} className="flex flex-col gap-3 rounded-sheet border border-border bg-surface-2 p-4 shadow-1">
              <div className="flex items-center gap-2">
                <ProviderBadge provider={provider} size="lg" decorative />
                <h2 id={`connect-${provider}-name`} className="text-md font-semibold">
                  {name}
                </h2>
              </div>
              <p className="text-sm text-fg-muted">{card.text}</p>
              {card.note ? <p className="text-xs text-fg-muted">{card.note}</p> : null}
              {mine.length > 0 ? (
                <ul aria-label={`Connected ${name} accounts`} className="flex flex-col gap-1 text-sm">
                  {mine.map((c) => (
                    <li key={c.id} className="flex items-center gap-1.5">
                      <Check size={14} aria-hidden className="shrink-0 text-success" />
                      <span className="truncate">{c.email ?? c.displayName ?? "Connected"}</span>
                    </li>
                  ))}
                </ul>
              ) : null}
              <div className="mt-auto">
                <a
                  href={connectHref(config, provider)}
                  onClick={follow(provider)}
                  aria-busy={connect.pending === provider || undefined}
                  className={classNames(buttonClassName(mine.length > 0 ? "secondary" : "primary", "md"), focusRing)}
                >
                  {mine.length > 0 ? "Connect another" : `Connect ${name}`}
                </a>
              </div>
            </section>
          );
        })}
      </div>
      <SkipRow>
        <Button variant="primary" isDisabled={live.length === 0} onPress={onContinue}>
          Continue
        </Button>
      </SkipRow>
    </div>
  );
}

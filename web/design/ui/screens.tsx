import type { ReactNode } from "react";
import { CloudOff } from "lucide-react";
import { apiErrorFacts } from "../messages/apiError";
import { Button } from ".";

export function AppLogo() {
  return <img src="/favicon.svg" width={40} height={40} alt="" />;
}

export function CenteredScreen({ children }: { children?: ReactNode }) {
  return (
    <main id="main" className="flex min-h-dvh flex-col items-center justify-center p-6">
      <div className="flex w-full max-w-[24rem] flex-col items-center gap-4 text-center">{children}</div>
    </main>
  );
}

export function SplashScreen({ label = "Loading your calendars…" }: { label?: string }) {
  return (
    <CenteredScreen>
      <div className="animate-pulse">
        <AppLogo />
      </div>
      <p role="status">{label}</p>
    </CenteredScreen>
  );
}

export function connectionErrorText(error: unknown, online: boolean): { heading: string; text: string } {
  if (!online) {
    return { heading: "You're offline", text: "Connect to the internet to load your calendars for the first time on this device." };
  }
  const status = apiErrorFacts(error).httpStatus;
  return {
    heading: "Can't reach Pellory",
    text: `The server didn't answer${status === null ? "" : ` (${status})`}. Your calendars are safe; try again in a moment.`,
  };
}

export function ConnectionErrorScreen({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const { heading, text } = connectionErrorText(error, typeof navigator === "undefined" || navigator.onLine !== false);
  return (
    <CenteredScreen>
      <CloudOff aria-hidden="true" />
      <h1 className="text-lg font-semibold">{heading}</h1>
      <p>{text}</p>
      <Button variant="primary" onPress={onRetry}>
        Try again
      </Button>
    </CenteredScreen>
  );
}

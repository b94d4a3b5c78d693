import { useCallback, useEffect, useState } from "react";
import { isShell } from "../../../host/hostKind";

/** The browser's install offer, as it hands it over in "beforeinstallprompt". */
export interface InstallPromptEvent extends Event {
  prompt(): Promise<void>;
  userChoice?: Promise<{ outcome: "accepted" | "dismissed" }>;
}

const installed = () => typeof window.matchMedia === "function" && window.matchMedia("(display-mode: standalone)").matches;

/** Keeps the browser's install offer for our own button instead of the browser's banner; none inside the shell or an installed app. */
export function useInstallPrompt(): { available: boolean; install: () => Promise<void> } {
  const [offer, setOffer] = useState<InstallPromptEvent | null>(null);
  useEffect(() => {
    if (isShell()) return undefined;
    const onOffer = (event: Event) => {
      event.preventDefault();
      setOffer(event as InstallPromptEvent);
    };
    const onInstalled = () => setOffer(null);
    window.addEventListener("beforeinstallprompt", onOffer);
    window.addEventListener("appinstalled", onInstalled);
    return () => {
      window.removeEventListener("beforeinstallprompt", onOffer);
      window.removeEventListener("appinstalled", onInstalled);
    };
  }, []);
  const install = useCallback(async () => {
    if (!offer) return;
    // An offer can be shown once only.
    setOffer(null);
    await offer.prompt();
  }, [offer]);
  return { available: offer !== null && !isShell() && !installed(), install };
}

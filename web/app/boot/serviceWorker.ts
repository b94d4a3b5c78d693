import { toast } from "../../design/toast";

export const offlineReadyToast = { title: "Pellory works offline now", description: "Saved calendars open without a connection." };
export const newVersionTitle = "A new version of Pellory is ready";
export const newVersionTimeoutMs = 60_000;

/**
 * Registers the browser version's service worker ("/sw.js", scope "/") at once, in prompt mode:
 * a new version waits until the user chooses "Reload". A failed registration is silent; the
 * page works online without it.
 */
export async function registerServiceWorker(): Promise<void> {
  if (!("serviceWorker" in navigator)) return;
  try {
    const { Workbox } = await import("workbox-window");
    const wb = new Workbox("/sw.js", { scope: "/" });
    wb.addEventListener("installed", (event) => {
      // The first worker of this origin: the app is cached now.
      if (!event.isUpdate) toast(offlineReadyToast);
    });
    wb.addEventListener("waiting", () => {
      toast({
        title: newVersionTitle,
        action: {
          label: "Reload",
          onAction: () => {
            // Reload once, when the new worker has taken over.
            let reloaded = false;
            wb.addEventListener("controlling", () => {
              if (reloaded) return;
              reloaded = true;
              window.location.reload();
            });
            wb.messageSkipWaiting();
          },
        },
      }, newVersionTimeoutMs);
    });
    await wb.register({ immediate: true });
  } catch {
    // Silent: without the worker the page keeps working online.
  }
}

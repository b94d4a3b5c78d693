import { shellCommands, shellEvents } from "./commands";
import { requireBridge, type FrameworkBridge, type Unlisten } from "./framework";
import { createDeepLinkSubscription } from "./deepLinkSubscription";
import { unsupportedLocalConnector } from "./localConnector";
import { DesktopSecretError } from "./secretError";
import { logAdapterFailure, type HostAdapter, type NotificationPermission } from "./types";
import { externalUrl, schemeUrlFor } from "./urls";

export const deepLinkScheme = "pellory";

async function secretCall<T>(bridge: () => FrameworkBridge, command: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await bridge().invoke<T>(command, args);
  } catch (rejection) {
    throw DesktopSecretError.from(rejection);
  }
}

function grantedToPermission(value: unknown): NotificationPermission {
  if (value === true) return "granted";
  if (value === false) return "denied";
  return "prompt";
}

/** The adapter over the shell's commands and events; `getBridge` gives the framework's page API. */
export function createDesktopPlatform(getBridge: () => FrameworkBridge = requireBridge): HostAdapter {
  const links = createDeepLinkSubscription(getBridge);

  return {
    kind: "desktop",
    secrets: {
      get: async (key) => {
        const value = await secretCall<unknown>(getBridge, shellCommands.secretsGet, { key });
        return typeof value === "string" ? value : null;
      },
      set: async (key, value) => {
        await secretCall<void>(getBridge, shellCommands.secretsSet, { key, value });
      },
      delete: async (key) => {
        await secretCall<void>(getBridge, shellCommands.secretsDelete, { key });
      },
    },
    notifier: {
      permission: async () => grantedToPermission(await getBridge().invoke(shellCommands.notificationGranted)),
      requestPermission: async () => {
        const answer = await getBridge().invoke<string>(shellCommands.notificationRequest);
        if (answer === "prompt-with-rationale") return "prompt";
        return answer === "granted" || answer === "denied" ? answer : "prompt";
      },
      notify: async ({ title, body }) => {
        await getBridge().invoke(shellCommands.notify, { options: body === undefined ? { title } : { title, body } });
      },
      onOpen: () => () => {},
    },
    deepLinks: {
      urlFor: (path, params) => schemeUrlFor(deepLinkScheme, path, params),
      onDeepLink: (listener) => links.subscribe(listener),
      onOpen: (listener) =>
        links.subscribe((record) => {
          let url: URL;
          try {
            url = new URL(record.url);
          } catch (error) {
            logAdapterFailure("a deep link could not be read", error);
            return;
          }
          listener(url);
        }),
      openExternal: async (url) => {
        const safe = externalUrl(url);
        if (safe === null) {
          logAdapterFailure("refused to open an address that is not a web or e-mail link");
          throw new Error("Only web and e-mail links can be opened outside Pellory.");
        }
        await getBridge().invoke(shellCommands.openUrl, { url: safe });
      },
    },
    localConnector: unsupportedLocalConnector("The Mac calendar connector is not in this build yet."),
    sync: {
      paused: async () => (await getBridge().invoke<boolean>(shellCommands.syncPaused)) === true,
      onChange: (callback) => {
        let unsubscribed = false;
        let unlisten: Unlisten | null = null;
        void (async () => {
          try {
            const stop = await getBridge().listen<{ paused?: unknown }>(shellEvents.syncPaused, (event) => {
              if (!unsubscribed) callback(event.payload?.paused === true);
            });
            if (unsubscribed) await stop();
            else unlisten = stop;
          } catch (error) {
            logAdapterFailure("sync state is unavailable", error);
          }
        })();
        return () => {
          if (unsubscribed) return;
          unsubscribed = true;
          if (unlisten) void unlisten().catch(() => {});
        };
      },
    },
    webAuth: null,
  };
}

/** Built once, when this module first loads. */
export const desktopPlatform: HostAdapter = createDesktopPlatform();

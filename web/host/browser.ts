import { unsupportedLocalConnector } from "./localConnector";
import { logAdapterFailure, type HostAdapter, type NotificationPermission } from "./types";
import { externalUrl, originUrlFor } from "./urls";

function mapPermission(value: string | undefined): NotificationPermission {
  if (value === undefined) return "unsupported";
  if (value === "default") return "prompt";
  return value === "granted" || value === "denied" ? value : "prompt";
}

function notificationApi(): typeof Notification | undefined {
  return typeof Notification === "function" ? Notification : undefined;
}

export function createBrowserPlatform(): HostAdapter {
  const secrets = new Map<string, string>();
  const openListeners = new Set<(link: string) => void>();

  return {
    kind: "browser",
    secrets: {
      get: async (key) => secrets.get(key) ?? null,
      set: async (key, value) => {
        secrets.set(key, value);
      },
      delete: async (key) => {
        secrets.delete(key);
      },
    },
    notifier: {
      permission: async () => mapPermission(notificationApi()?.permission),
      requestPermission: async () => {
        const api = notificationApi();
        return api ? mapPermission(await api.requestPermission()) : "unsupported";
      },
      notify: async ({ title, body, tag, link }) => {
        const api = notificationApi();
        if (!api || api.permission !== "granted") return;
        const options: NotificationOptions = {};
        if (body !== undefined) options.body = body;
        if (tag !== undefined) options.tag = tag;
        const shown = new api(title, options);
        if (link !== undefined) shown.onclick = () => {
          for (const listener of [...openListeners]) listener(link);
        };
      },
      onOpen: (listener) => {
        openListeners.add(listener);
        return () => openListeners.delete(listener);
      },
    },
    deepLinks: {
      urlFor: (path, params) => originUrlFor(window.location.origin, path, params),
      onOpen: () => () => {},
      openExternal: async (url) => {
        const safe = externalUrl(url);
        if (safe === null) {
          logAdapterFailure("refused to open an address that is not a web or e-mail link");
          throw new Error("Only web and e-mail links can be opened outside Pellory.");
        }
        window.open(safe, "_blank", "noopener,noreferrer");
      },
    },
    localConnector: unsupportedLocalConnector("The Mac calendar connector needs the Pellory desktop app."),
  };
}

export const browserPlatform: HostAdapter = createBrowserPlatform();

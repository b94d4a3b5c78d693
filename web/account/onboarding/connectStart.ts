import type { ClientKind, ConnectProvider } from "@pellory/contract";
import type { AppConfig } from "../../host/config";
import { isShell } from "../../host/hostKind";

export const connectProviders: readonly ConnectProvider[] = ["google", "microsoft", "zoho"];

export function isConnectProvider(value: unknown): value is ConnectProvider {
  return typeof value === "string" && (connectProviders as readonly string[]).includes(value);
}

/** The service's address that starts a connection with a provider (or reconnects one). */
export function connectStartUrl(
  config: Pick<AppConfig, "apiBaseUrl">,
  provider: ConnectProvider,
  connectionId?: string | null,
  client: ClientKind = "web",
): string {
  const query = new URLSearchParams({ client });
  if (connectionId) query.set("connection", connectionId);
  return `${config.apiBaseUrl}/oauth/${provider}/start?${query.toString()}`;
}

/** The address a provider's link follows in a browser. */
export function connectHref(config: Pick<AppConfig, "apiBaseUrl">, provider: ConnectProvider, connectionId?: string | null): string {
  return connectStartUrl(config, provider, connectionId, "web");
}

/** Inside the shell, with the real service, a connection runs in the app instead of following the link. */
export function canConnectInApp(config: Pick<AppConfig, "backend">, inShell: boolean = isShell()): boolean {
  return config.backend === "api" && inShell;
}

/**
 * An authorisation address the app may hand to the system browser: `https:`, or on the API
 * base's own origin (the local stand-in), with no credentials in it.
 */
export function isOpenableAuthorizeUrl(address: string, apiBaseUrl: string): boolean {
  let url: URL;
  let base: URL;
  try {
    url = new URL(address);
    base = new URL(apiBaseUrl);
  } catch {
    return false;
  }
  if (url.username !== "" || url.password !== "") return false;
  if (url.protocol === "https:") return url.hostname !== "";
  return url.origin === base.origin && (url.protocol === "http:" || url.protocol === "https:");
}

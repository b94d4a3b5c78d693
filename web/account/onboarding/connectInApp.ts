import type { ConnectProvider } from "@pellory/contract";
import type { ApiClient } from "../../data/api/client";
import { loadPlatform } from "../../host/platform";
import { isOpenableAuthorizeUrl } from "./connectStart";
import { rememberConnectState } from "./connectStates";

export interface ConnectServices {
  client: Pick<ApiClient, "connections">;
  apiBaseUrl: string;
}

export interface ConnectTarget {
  provider: ConnectProvider;
  connectionId: string | null;
}

/** Asks the service for an authorisation address and opens it in the system browser. */
export async function connectInApp(services: ConnectServices, target: ConnectTarget): Promise<"browser"> {
  const start = target.connectionId
    ? await services.client.connections.reauthorize.mutate({ connectionId: target.connectionId as never, client: "desktop" })
    : await services.client.connections.beginConnect.mutate({ provider: target.provider, client: "desktop" });
  if (!isOpenableAuthorizeUrl(start.authorizeUrl, services.apiBaseUrl)) {
    throw new Error("The service answered with an address Pellory won’t open.");
  }
  const adapter = await loadPlatform();
  // Kept before the browser opens, so a fast return still finds it.
  rememberConnectState(start.state, target.provider);
  await adapter.deepLinks.openExternal(start.authorizeUrl);
  return "browser";
}

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../design/styles";
import { registerWriteMutationDefaults } from "../../data/cache/mutationDefaults";
import { startDesktopDeepLinks } from "../deeplinks/dispatch";
import { installHostAttributes } from "../../host/layout";
import { isShell } from "../../host/hostKind";
import { AppRoot } from "../services/AppRoot";
import { createServices } from "../../data/services/createServices";
import { appVersion, createAppConfig, isMockBackend, type BuildSettings } from "../../host/config";
import { registerServiceWorker } from "./serviceWorker";
import { createAppRouter } from "../router";
import { createShellSlots } from "../../delegation";

const rootElement = document.getElementById("root");
if (!rootElement) throw new Error("Pellory: #root element is missing from index.html");

// The main window asks for "index.html", which is the application root.
if (window.location.pathname === "/index.html") {
  window.history.replaceState(window.history.state, "", `/${window.location.search}${window.location.hash}`);
}

const config = createAppConfig(import.meta.env as BuildSettings, window.location.origin, appVersion);
installHostAttributes();
const services = createServices(config);
// Before anything is restored, so writes saved while offline can be sent again.
registerWriteMutationDefaults(services.queryClient, services.client);
const router = createAppRouter();

createRoot(rootElement).render(
  <StrictMode>
    <AppRoot services={services} router={router} slots={createShellSlots()} />
  </StrictMode>,
);

// The quick-add window takes no links: its page asks the shell only to hide it and for the session.
if (isShell() && window.location.pathname !== "/quick-add") {
  void startDesktopDeepLinks({ client: services.client, queryClient: services.queryClient, router });
}
// Only the browser version installs and works offline; the shell's files come from the executable.
if (!isShell() && !isMockBackend(config)) void registerServiceWorker();

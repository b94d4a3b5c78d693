// The route tree and router, the screens for unknown addresses and crashes, and the gates.
export { createAppRouter, type AppRouter, type AppRouterOptions } from "./createAppRouter";
export { routeTree } from "./routeTree";
export { NotFoundScreen, RouteErrorScreen, RedirectTo } from "./screens";
export { SignedOutRedirect, signInAddressFor } from "./SignedOutRedirect";
export { IndexRoute, firstAddress } from "./IndexRoute";
export { AuthGate } from "./AuthGate";
export * from "./search";
export { settingsSections, settingsSectionLabels, isSettingsSection, type SettingsSection } from "./settingsSections";

export { startDesktopDeepLinks, dispatchDeepLink, type DeepLinkServices, type DispatchRouter } from "./dispatch";
export { connectionReturnPath } from "./connectionReturn";
export { otherLinkPath } from "./inAppPath";

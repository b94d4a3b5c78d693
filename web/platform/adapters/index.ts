export * from "./types";
export { DesktopSecretError } from "./secretError";
export { createDeepLinkSubscription, deepLinkEvent, deepLinkReadyCommand } from "./deepLinkSubscription";
export { externalUrl, schemeUrlFor, originUrlFor } from "./urls";

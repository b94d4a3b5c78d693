export * from "./hostKind";
export * from "./layout";
export * from "./platform";
export { frameworkBridge, type FrameworkBridge, type FrameworkEvent } from "./framework";
export * from "./types";
export { DesktopSecretError } from "./secretError";
export { createDeepLinkSubscription } from "./deepLinkSubscription";
export { shellCommands, shellEvents } from "./commands";
export { externalUrl, schemeUrlFor, originUrlFor } from "./urls";

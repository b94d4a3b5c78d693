export * from "./hostKind";
export * from "./layout";
export * from "./platform";
export { frameworkBridge, type FrameworkBridge, type FrameworkEvent } from "./framework";

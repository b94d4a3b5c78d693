import type { HostAdapter } from "./types";
import { frameworkBridge, hideOwnWindow } from "./framework";
import { hostKind } from "./hostKind";

let platform: Promise<HostAdapter> | null = null;

/** The adapter of this page's host, loaded on first use; one shared promise per page. */
export function loadPlatform(): Promise<HostAdapter> {
  platform ??=
    hostKind() === "desktop"
      ? import("./desktop").then((m) => m.desktopPlatform)
      : import("./browser").then((m) => m.browserPlatform);
  return platform;
}

/** Hides the window this page runs in; nothing outside the shell. */
export async function hideCurrentWindow(): Promise<void> {
  const bridge = frameworkBridge();
  if (!bridge) return;
  await hideOwnWindow(bridge);
}

/** Tests only. */
export function resetPlatformForTests(): void {
  platform = null;
}

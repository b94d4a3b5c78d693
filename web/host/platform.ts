import type { HostAdapter } from "./types";
import { sessionSecretKey } from "../data/session/keys";
import { frameworkBridge, hideOwnWindow } from "./framework";
import { hostKind, isShell } from "./hostKind";

let platform: Promise<HostAdapter> | null = null;

/** The adapter of this page's host, loaded on first use; one shared promise per page. */
export function loadPlatform(): Promise<HostAdapter> {
  platform ??=
    hostKind() === "desktop"
      ? import("./desktop").then((m) => m.desktopPlatform)
      : import("./browser").then((m) => m.browserPlatform);
  return platform;
}

/** The stored session token inside the shell; null outside it and whenever the store fails. */
export async function readSessionToken(): Promise<string | null> {
  if (!isShell()) return null;
  try {
    const adapter = await loadPlatform();
    return await adapter.secrets.get(sessionSecretKey);
  } catch {
    return null;
  }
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

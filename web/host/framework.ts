// The one place that knows the desktop framework's page API: the global marker object it
// defines in every web view, with invoke (commands) and listen (events).
import { shellCommands } from "./commands";

export const frameworkGlobal = "__FW_INTERNALS__";

export interface FrameworkEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type Unlisten = () => Promise<void>;

export interface FrameworkBridge {
  /** Resolves with the command's JSON result or rejects with its JSON error value. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Resolves once events will be delivered; the result stops the delivery. */
  listen<T = unknown>(event: string, handler: (event: FrameworkEvent<T>) => void): Promise<Unlisten>;
  /** Label of the window the page runs in ("main", "quickadd"). */
  windowLabel: string;
}

function globalObject(): Record<string, unknown> {
  return globalThis as unknown as Record<string, unknown>;
}

/** The framework's marker object, or null outside the desktop shell. */
export function frameworkBridge(): FrameworkBridge | null {
  const marker = globalObject()[frameworkGlobal];
  if (marker === null || typeof marker !== "object") return null;
  const api = marker as Partial<FrameworkBridge>;
  return typeof api.invoke === "function" && typeof api.listen === "function" ? (marker as FrameworkBridge) : null;
}

export function hasFrameworkMarker(): boolean {
  return frameworkGlobal in globalObject();
}

/** The bridge, or an error that says the page is not inside the shell. */
export function requireBridge(): FrameworkBridge {
  const bridge = frameworkBridge();
  if (!bridge) throw new Error("the desktop bridge is not available on this page");
  return bridge;
}

/** Hides the window this page runs in; the framework refuses any other label. */
export function hideOwnWindow(bridge: FrameworkBridge): Promise<void> {
  return bridge.invoke<void>(shellCommands.hideWindow, { label: bridge.windowLabel });
}

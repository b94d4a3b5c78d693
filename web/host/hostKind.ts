import { hasFrameworkMarker } from "./framework";

export type HostKind = "desktop" | "browser" | "ios" | "android";

export const hostObjectGlobal = "__PELLORY_HOST__";

/** The host kind of a global object: phone hosts by their host object, the desktop by the framework's marker. */
export function detectHostKind(global: Record<string, unknown> = globalThis as unknown as Record<string, unknown>, markerPresent = hasFrameworkMarker()): HostKind {
  const host = global[hostObjectGlobal];
  if (host !== null && typeof host === "object") {
    const kind = (host as { kind?: unknown }).kind;
    if (kind === "ios" || kind === "android") return kind;
  }
  return markerPresent ? "desktop" : "browser";
}

let cached: HostKind | null = null;

/** Computed once per page and kept. */
export function hostKind(): HostKind {
  cached ??= detectHostKind();
  return cached;
}

export function isShell(): boolean {
  return hasFrameworkMarker();
}

export function isPhoneHost(kind: HostKind = hostKind()): boolean {
  return kind === "ios" || kind === "android";
}

export function isMac(platform: string | undefined = globalThis.navigator?.platform): boolean {
  return typeof platform === "string" && platform.startsWith("Mac");
}

export function hasNativeSignInSheet(): boolean {
  const kind = hostKind();
  return isPhoneHost(kind) || (kind === "desktop" && isMac());
}

/** Tests only: forget the cached kind so another host can be simulated. */
export function resetHostKindForTests(): void {
  cached = null;
}

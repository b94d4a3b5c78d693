const applePattern = /mac|iphone|ipad|ipod/i;

interface NavigatorLike {
  platform?: string;
  userAgentData?: { platform?: string };
}

/** Whether the command key is ⌘: user-agent data first, the older platform text after; null means no browser navigator. */
export function isApplePlatform(nav: NavigatorLike | null = (globalThis.navigator as NavigatorLike | undefined) ?? null): boolean {
  if (!nav) return true;
  const platform = nav.userAgentData?.platform || nav.platform || "";
  return applePattern.test(platform);
}

/** A key cap as this platform shows it: only "Mod" differs. */
export function keyGlyph(key: string, apple: boolean = isApplePlatform()): string {
  if (key !== "Mod") return key;
  return apple ? "⌘" : "Ctrl";
}

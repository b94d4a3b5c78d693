import { safeUrl } from "../../design/links";
import { isShell } from "../hostKind";
import { loadPlatform } from "../platform";

/** Opens an outside address in the system browser (desktop) or a new window without opener (browser); anything unsafe is ignored. */
export async function openExternalLink(url: string): Promise<void> {
  const safe = safeUrl(url);
  if (safe === null) return;
  if (isShell()) {
    const adapter = await loadPlatform();
    await adapter.deepLinks.openExternal(safe);
    return;
  }
  window.open(safe, "_blank", "noopener,noreferrer");
}

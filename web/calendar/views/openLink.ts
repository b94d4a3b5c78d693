import { parseConferenceUrl } from "@pellory/contract";
import { loadPlatform } from "../../host/platform";
import { toast } from "../../design/toast";

/** Opens a meeting address in the system browser (the host re-checks it); failures show a toast. */
export async function openMeetingLink(url: string): Promise<void> {
  if (!parseConferenceUrl(url)) return;
  try {
    const adapter = await loadPlatform();
    await adapter.deepLinks.openExternal(url);
  } catch (error) {
    toast({ tone: "danger", title: "Couldn't open the meeting link", description: error instanceof Error ? error.message : String(error) });
  }
}

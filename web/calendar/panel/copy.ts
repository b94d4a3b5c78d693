import { toast, type ToastContent } from "../../design/toast";

/** Puts a text on the clipboard and says how it went; the text may still be on its way. */
export async function copyToClipboard(text: string | Promise<string>, copied: ToastContent, failed: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(await text);
    toast(copied);
  } catch {
    toast({ tone: "danger", title: failed });
  }
}

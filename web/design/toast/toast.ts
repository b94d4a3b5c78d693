import { UNSTABLE_ToastQueue as ToastQueue } from "react-aria-components";

export type ToastTone = "neutral" | "success" | "danger";

export interface ToastAction {
  label: string;
  onAction: () => void;
}

export interface ToastContent {
  title: string;
  description?: string;
  tone?: ToastTone;
  action?: ToastAction;
}

export const maxVisibleToasts = 3;
export const defaultToastTimeout = 5_000;
export const actionToastTimeout = 10_000;

/** The one application-wide queue: newest first, three shown. */
export const toastQueue = new ToastQueue<ToastContent>({ maxVisibleToasts });

/** Shows a toast and returns its key. */
export function toast(content: ToastContent, timeout?: number): string {
  return toastQueue.add(content, { timeout: timeout ?? (content.action ? actionToastTimeout : defaultToastTimeout) });
}

export function closeToast(key: string): void {
  toastQueue.close(key);
}

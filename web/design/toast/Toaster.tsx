import { CircleAlert, CircleCheck, Info, X } from "lucide-react";
import {
  Button as AriaButton,
  Text,
  UNSTABLE_Toast as AriaToast,
  UNSTABLE_ToastContent as ToastBody,
  UNSTABLE_ToastRegion as ToastRegion,
} from "react-aria-components";
import { classNames, focusRing, transitionLook } from "../ui/classes";
import { toastQueue, type ToastContent, type ToastTone } from "./toast";

const toneIcon: Record<ToastTone, { icon: typeof Info; className: string }> = {
  neutral: { icon: Info, className: "text-info" },
  success: { icon: CircleCheck, className: "text-success" },
  danger: { icon: CircleAlert, className: "text-danger" },
};

/** The toast region; the root route renders it once. */
export function Toaster() {
  return (
    <ToastRegion<ToastContent>
      queue={toastQueue}
      aria-label="Notifications"
      className="fixed bottom-(--toast-bottom) right-[calc(1rem+var(--safe-right))] z-toast flex w-[min(24rem,calc(100vw-2rem))] flex-col-reverse gap-2 outline-none"
    >
      {({ toast }) => {
        const { icon: Icon, className } = toneIcon[toast.content.tone ?? "neutral"];
        const action = toast.content.action;
        return (
          <AriaToast
            toast={toast}
            data-tone={toast.content.tone ?? "neutral"}
            className={classNames(
              "flex items-start gap-2.5 rounded-card border border-border bg-surface-3 p-3 text-sm text-fg shadow-2 animate-pop-in",
              focusRing,
            )}
          >
            <Icon size={16} aria-hidden className={classNames("mt-px shrink-0", className)} />
            <ToastBody className="flex min-w-0 flex-1 flex-col gap-0.5">
              <Text slot="title" className="font-medium">
                {toast.content.title}
              </Text>
              {toast.content.description ? (
                <Text slot="description" className="text-xs text-fg-muted">
                  {toast.content.description}
                </Text>
              ) : null}
            </ToastBody>
            {action ? (
              <AriaButton
                onPress={() => {
                  action.onAction();
                  toastQueue.close(toast.key);
                }}
                className={classNames(
                  "-my-0.5 h-6 shrink-0 rounded-pill px-2 text-xs font-medium text-accent data-hovered:bg-accent-subtle",
                  transitionLook,
                  focusRing,
                )}
              >
                {action.label}
              </AriaButton>
            ) : null}
            <AriaButton
              slot="close"
              aria-label="Dismiss"
              className={classNames(
                "-m-0.5 flex size-6 shrink-0 items-center justify-center rounded-pill text-fg-subtle data-hovered:bg-surface-hover data-hovered:text-fg",
                transitionLook,
                focusRing,
              )}
            >
              <X size={14} aria-hidden />
            </AriaButton>
          </AriaToast>
        );
      }}
    </ToastRegion>
  );
}

import { Modal as AriaModal, ModalOverlay, type ModalOverlayProps } from "react-aria-components";
import { classNames, withClassName } from "./classes";

const sizes = {
  sm: "max-w-[24rem]",
  md: "max-w-[32rem]",
  lg: "max-w-[42rem]",
  xl: "max-w-[56rem]",
  full: "max-w-[calc(100vw-2rem)]",
} as const;

export interface ModalProps extends ModalOverlayProps {
  size?: keyof typeof sizes;
}

export function Modal({ size = "md", className, children, ...props }: ModalProps) {
  return (
    <ModalOverlay
      {...props}
      className="fixed inset-0 z-dialog flex items-center justify-center bg-scrim p-4 data-entering:animate-fade-in data-exiting:animate-fade-out"
    >
      <AriaModal
        className={withClassName(
          classNames(
            "w-full overflow-hidden rounded-sheet border border-border bg-surface-3 text-fg shadow-3 outline-none data-entering:animate-slide-up",
            sizes[size],
          ),
          className,
        )}
      >
        {children}
      </AriaModal>
    </ModalOverlay>
  );
}

import type { ReactNode } from "react";
import {
  Dialog as AriaDialog,
  OverlayArrow,
  Popover as AriaPopover,
  type DialogProps as AriaDialogProps,
  type PopoverProps as AriaPopoverProps,
} from "react-aria-components";
import { classNames, withClassName } from "./classes";
import { arrowRotation } from "./Tooltip";

export interface PopoverProps extends Omit<AriaPopoverProps, "children"> {
  showArrow?: boolean;
  children?: ReactNode;
}

export const popoverLook =
  "group rounded-panel border border-border bg-surface-2 text-fg shadow-2 outline-none data-entering:animate-pop-in data-exiting:animate-fade-out";

export function Popover({ showArrow = false, offset, className, children, ...props }: PopoverProps) {
  return (
    <AriaPopover {...props} offset={offset ?? (showArrow ? 10 : 6)} className={withClassName(popoverLook, className)}>
      {showArrow ? (
        <OverlayArrow>
          <svg width={14} height={7} viewBox="0 0 14 7" className={classNames("block fill-surface-2 stroke-border", arrowRotation)} aria-hidden>
            <path d="M0 0 L7 7 L14 0" />
          </svg>
        </OverlayArrow>
      ) : null}
      {children}
    </AriaPopover>
  );
}

const dialogPadding = { none: "", sm: "p-2", md: "p-3" } as const;

export interface PopoverDialogProps extends AriaDialogProps {
  padding?: keyof typeof dialogPadding;
}

/** A dialog inside a popover, scrolling within the popover's height. */
export function PopoverDialog({ padding = "md", className, ...props }: PopoverDialogProps) {
  return (
    <AriaDialog
      {...props}
      className={classNames("max-h-[inherit] overflow-auto outline-none", dialogPadding[padding], className)}
    />
  );
}

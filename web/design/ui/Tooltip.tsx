import type { ReactNode } from "react";
import {
  OverlayArrow,
  Tooltip as AriaTooltip,
  TooltipTrigger as AriaTooltipTrigger,
  type TooltipProps as AriaTooltipProps,
  type TooltipTriggerComponentProps,
} from "react-aria-components";
import { classNames, withClassName } from "./classes";
import { Kbd } from "./Kbd";

export function TooltipTrigger({ delay = 400, closeDelay = 80, ...props }: TooltipTriggerComponentProps) {
  return <AriaTooltipTrigger delay={delay} closeDelay={closeDelay} {...props} />;
}

export interface TooltipProps extends Omit<AriaTooltipProps, "children"> {
  children?: ReactNode;
  shortcut?: string;
}

export const arrowRotation =
  "group-data-[placement=bottom]:rotate-180 group-data-[placement=left]:-rotate-90 group-data-[placement=right]:rotate-90";

export function Tooltip({ offset = 6, shortcut, className, children, ...props }: TooltipProps) {
  return (
    <AriaTooltip
      offset={offset}
      {...props}
      className={withClassName(
        "group z-tooltip flex max-w-64 items-center gap-1.5 rounded-pill bg-tooltip-bg px-2 py-1 text-xs text-tooltip-fg shadow-2 data-entering:animate-fade-in data-exiting:animate-fade-out",
        className,
      )}
    >
      <OverlayArrow>
        <svg width={10} height={5} viewBox="0 0 10 5" className={classNames("block fill-tooltip-bg", arrowRotation)} aria-hidden>
          <path d="M0 0 L5 5 L10 0" />
        </svg>
      </OverlayArrow>
      <span>{children}</span>
      {shortcut ? (
        <Kbd tone="inverse" aria-hidden>
          {shortcut}
        </Kbd>
      ) : null}
    </AriaTooltip>
  );
}

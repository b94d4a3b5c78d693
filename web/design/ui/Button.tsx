import type { LucideIcon } from "lucide-react";
import { LoaderCircle } from "lucide-react";
import { Button as AriaButton, type ButtonProps as AriaButtonProps } from "react-aria-components";
import {
  buttonClassName,
  buttonIconSize,
  buttonVariantClasses,
  classNames,
  disabledLook,
  focusRing,
  transitionLook,
  withClassName,
  type ButtonSize,
  type ButtonVariant,
} from "./classes";
import { Tooltip, TooltipTrigger } from "./Tooltip";

export interface ButtonProps extends AriaButtonProps {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: LucideIcon;
  iconEnd?: LucideIcon;
}

export function Button({ variant = "secondary", size = "md", icon: Icon, iconEnd: IconEnd, className, children, ...props }: ButtonProps) {
  const px = buttonIconSize[size];
  return (
    <AriaButton {...props} className={withClassName(buttonClassName(variant, size), className)}>
      {(renderProps) => (
        <>
          {renderProps.isPending ? (
            <LoaderCircle size={px} aria-hidden className="shrink-0 motion-safe:animate-spin" />
          ) : Icon ? (
            <Icon size={px} aria-hidden className="shrink-0" />
          ) : null}
          {typeof children === "function" ? children(renderProps) : children}
          {IconEnd ? <IconEnd size={px} aria-hidden className="shrink-0" /> : null}
        </>
      )}
    </AriaButton>
  );
}

const iconButtonSize: Record<ButtonSize, { box: string; icon: number }> = {
  sm: { box: "size-7", icon: 14 },
  md: { box: "size-8", icon: 16 },
  lg: { box: "size-10", icon: 20 },
};

export interface IconButtonProps extends Omit<AriaButtonProps, "children"> {
  icon: LucideIcon;
  variant?: Exclude<ButtonVariant, "link">;
  size?: ButtonSize;
  /** Tooltip text; the accessible label is shown when only a shortcut is given. */
  tooltip?: string;
  shortcut?: string;
}

/** A square button; give it an `aria-label`. */
export function IconButton({ icon: Icon, variant = "ghost", size = "md", tooltip, shortcut, className, ...props }: IconButtonProps) {
  const dims = iconButtonSize[size];
  const button = (
    <AriaButton
      {...props}
      className={withClassName(
        classNames(
          "inline-flex shrink-0 items-center justify-center rounded-pill cursor-default",
          dims.box,
          buttonVariantClasses[variant],
          transitionLook,
          disabledLook,
          focusRing,
        ),
        className,
      )}
    >
      {(renderProps) =>
        renderProps.isPending ? (
          <LoaderCircle size={dims.icon} aria-hidden className="motion-safe:animate-spin" />
        ) : (
          <Icon size={dims.icon} aria-hidden />
        )
      }
    </AriaButton>
  );
  if (tooltip === undefined && shortcut === undefined) return button;
  return (
    <TooltipTrigger>
      {button}
      <Tooltip shortcut={shortcut}>{tooltip ?? props["aria-label"]}</Tooltip>
    </TooltipTrigger>
  );
}

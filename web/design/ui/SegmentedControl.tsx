import { createContext, useContext } from "react";
import type { LucideIcon } from "lucide-react";
import {
  ToggleButton,
  ToggleButtonGroup,
  type ToggleButtonGroupProps,
  type ToggleButtonProps,
} from "react-aria-components";
import { Kbd } from "./Kbd";
import { classNames, disabledLook, focusRing, transitionLook, withClassName } from "./classes";

type SegmentSize = "sm" | "md";
const SizeContext = createContext<SegmentSize>("md");

/** The sunken pill track shared by the segmented control and pill tabs. */
export const sunkenTrack =
  "inline-flex items-center gap-0.5 rounded-pill bg-surface-sunken p-0.5 shadow-[inset_0_0_0_1px_var(--border-subtle)]";

export interface SegmentedControlProps extends Omit<ToggleButtonGroupProps, "selectionMode" | "disallowEmptySelection"> {
  size?: SegmentSize;
}

/** Single selection that cannot be emptied. */
export function SegmentedControl({ size = "md", className, ...props }: SegmentedControlProps) {
  return (
    <SizeContext.Provider value={size}>
      <ToggleButtonGroup
        {...props}
        selectionMode="single"
        disallowEmptySelection
        className={withClassName(classNames(sunkenTrack, disabledLook), className)}
      />
    </SizeContext.Provider>
  );
}

export interface SegmentProps extends ToggleButtonProps {
  icon?: LucideIcon;
  shortcut?: string;
}

export function Segment({ icon: Icon, shortcut, className, children, ...props }: SegmentProps) {
  const size = useContext(SizeContext);
  return (
    <ToggleButton
      {...props}
      className={withClassName(
        classNames(
          "inline-flex items-center justify-center gap-1.5 rounded-pill font-medium text-fg-muted cursor-default",
          size === "sm" ? "h-6 px-2 text-xs" : "h-7 px-2.5 text-sm",
          "data-hovered:text-fg data-selected:bg-surface-1 data-selected:text-fg data-selected:shadow-1",
          transitionLook,
          disabledLook,
          focusRing,
        ),
        className,
      )}
    >
      {(renderProps) => (
        <>
          {Icon ? <Icon size={size === "sm" ? 14 : 16} aria-hidden className="shrink-0" /> : null}
          {typeof children === "function" ? children(renderProps) : children}
          {shortcut ? <Kbd aria-hidden>{shortcut}</Kbd> : null}
        </>
      )}
    </ToggleButton>
  );
}

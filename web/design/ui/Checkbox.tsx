import { Check, Minus } from "lucide-react";
import { Checkbox as AriaCheckbox, type CheckboxProps as AriaCheckboxProps } from "react-aria-components";
import { classNames, disabledLook, groupFocusRing, transitionLook, withClassName } from "./classes";

export type CheckboxProps = AriaCheckboxProps;

export function Checkbox({ className, children, ...props }: CheckboxProps) {
  return (
    <AriaCheckbox
      {...props}
      className={withClassName(classNames("group inline-flex items-center gap-2 text-sm text-fg", disabledLook), className)}
    >
      {(renderProps) => (
        <>
          <span
            aria-hidden
            className={classNames(
              "flex size-4 shrink-0 items-center justify-center rounded-pill-sm border border-border-strong bg-surface-1 text-on-accent",
              "group-data-hovered:border-fg-subtle",
              "group-data-selected:border-accent group-data-selected:bg-accent group-data-indeterminate:border-accent group-data-indeterminate:bg-accent",
              "group-data-invalid:border-danger",
              transitionLook,
              groupFocusRing,
            )}
          >
            {renderProps.isIndeterminate ? (
              <Minus size={12} strokeWidth={3} />
            ) : renderProps.isSelected ? (
              <Check size={12} strokeWidth={3} />
            ) : null}
          </span>
          {typeof children === "function" ? children(renderProps) : children}
        </>
      )}
    </AriaCheckbox>
  );
}

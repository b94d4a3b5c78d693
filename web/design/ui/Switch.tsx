import { Switch as AriaSwitch, type SwitchProps as AriaSwitchProps } from "react-aria-components";
import { classNames, disabledLook, groupFocusRing, transitionLook, withClassName } from "./classes";

export interface SwitchProps extends AriaSwitchProps {
  size?: "sm" | "md";
}

const sizes = {
  sm: { track: "h-4 w-7", thumb: "size-3 group-data-selected:translate-x-3" },
  md: { track: "h-5 w-9", thumb: "size-4 group-data-selected:translate-x-4" },
};

export function Switch({ size = "md", className, children, ...props }: SwitchProps) {
  return (
    <AriaSwitch
      {...props}
      className={withClassName(classNames("group inline-flex items-center gap-2 text-sm text-fg", disabledLook), className)}
    >
      {(renderProps) => (
        <>
          <span
            aria-hidden
            className={classNames(
              "flex shrink-0 items-center rounded-full bg-border-strong p-0.5",
              "group-data-hovered:bg-fg-subtle group-data-selected:bg-accent group-data-selected:group-data-hovered:bg-accent-hover",
              sizes[size].track,
              transitionLook,
              groupFocusRing,
            )}
          >
            <span className={classNames("rounded-full bg-white shadow-1", sizes[size].thumb, transitionLook)} />
          </span>
          {typeof children === "function" ? children(renderProps) : children}
        </>
      )}
    </AriaSwitch>
  );
}

import type { ReactNode } from "react";
import { ChevronRight, type LucideIcon } from "lucide-react";
import {
  Header,
  Menu as AriaMenu,
  MenuItem as AriaMenuItem,
  MenuSection as AriaMenuSection,
  type MenuItemProps as AriaMenuItemProps,
  type MenuProps as AriaMenuProps,
  type MenuSectionProps as AriaMenuSectionProps,
  type PopoverProps as AriaPopoverProps,
} from "react-aria-components";
import { classNames, disabledLook, transitionLook, withClassName } from "./classes";
import { Kbd } from "./Kbd";
import { Popover } from "./Popover";

export { MenuTrigger, SubmenuTrigger } from "react-aria-components";

export interface MenuProps<T> extends AriaMenuProps<T> {
  placement?: AriaPopoverProps["placement"];
}

/** A menu in its popover; put it inside a `MenuTrigger` after the trigger button. */
export function Menu<T extends object>({ placement = "bottom start", className, ...props }: MenuProps<T>) {
  return (
    <Popover placement={placement} className="min-w-48 max-h-[70vh] overflow-auto">
      <AriaMenu {...props} className={withClassName("p-1 outline-none", className)} />
    </Popover>
  );
}

export interface MenuItemProps extends AriaMenuItemProps {
  icon?: LucideIcon;
  shortcut?: string;
  isDanger?: boolean;
}

export function MenuItem({ icon: Icon, shortcut, isDanger, className, children, textValue, ...props }: MenuItemProps) {
  return (
    <AriaMenuItem
      {...props}
      textValue={textValue ?? (typeof children === "string" ? children : undefined)}
      className={withClassName(
        classNames(
          "flex h-8 items-center gap-2 rounded-pill-sm px-2 text-sm outline-none cursor-default",
          isDanger ? "text-danger" : "text-fg",
          "data-focused:bg-surface-hover data-pressed:bg-surface-active",
          transitionLook,
          disabledLook,
        ),
        className,
      )}
    >
      {(renderProps) => (
        <>
          <span className="flex w-4 shrink-0 justify-center" aria-hidden>
            {Icon ? <Icon size={16} /> : null}
          </span>
          <span className="min-w-0 flex-1 truncate">
            {typeof children === "function" ? children(renderProps) : (children as ReactNode)}
          </span>
          {shortcut ? <Kbd aria-hidden>{shortcut}</Kbd> : null}
          {renderProps.hasSubmenu ? <ChevronRight size={14} aria-hidden className="text-fg-subtle" /> : null}
        </>
      )}
    </AriaMenuItem>
  );
}

export interface MenuSectionProps<T> extends AriaMenuSectionProps<T> {
  title?: string;
}

export function MenuSection<T extends object>({ title, className, children, ...props }: MenuSectionProps<T>) {
  return (
    <AriaMenuSection
      {...props}
      className={classNames("[&:not(:first-child)]:mt-1 [&:not(:first-child)]:border-t [&:not(:first-child)]:border-border [&:not(:first-child)]:pt-1", className)}
    >
      {title ? (
        <Header className="px-2 pb-1 pt-1.5 text-2xs font-medium uppercase tracking-wider text-fg-subtle">{title}</Header>
      ) : null}
      {children as ReactNode}
    </AriaMenuSection>
  );
}

import { createContext, useContext } from "react";
import type { LucideIcon } from "lucide-react";
import {
  Tab as AriaTab,
  TabList as AriaTabList,
  TabPanel as AriaTabPanel,
  Tabs as AriaTabs,
  type TabListProps,
  type TabPanelProps,
  type TabProps as AriaTabProps,
  type TabsProps as AriaTabsProps,
} from "react-aria-components";
import { Kbd } from "./Kbd";
import { classNames, disabledLook, focusRing, transitionLook, withClassName } from "./classes";
import { sunkenTrack } from "./SegmentedControl";

type TabsVariant = "underline" | "pill";
const VariantContext = createContext<TabsVariant>("underline");

export interface TabsProps extends AriaTabsProps {
  variant?: TabsVariant;
}

export function Tabs({ variant = "underline", className, ...props }: TabsProps) {
  return (
    <VariantContext.Provider value={variant}>
      <AriaTabs {...props} className={withClassName("flex flex-col gap-3", className)} />
    </VariantContext.Provider>
  );
}

export function TabList<T extends object>({ className, ...props }: TabListProps<T>) {
  const variant = useContext(VariantContext);
  return (
    <AriaTabList
      {...props}
      className={withClassName(variant === "underline" ? "flex gap-4 border-b border-border" : classNames(sunkenTrack, "self-start"), className)}
    />
  );
}

export interface TabProps extends AriaTabProps {
  icon?: LucideIcon;
  shortcut?: string;
}

export function Tab({ icon: Icon, shortcut, className, children, ...props }: TabProps) {
  const variant = useContext(VariantContext);
  const look =
    variant === "underline"
      ? "relative -mb-px pb-2 text-sm text-fg-muted data-hovered:text-fg data-selected:text-fg after:absolute after:inset-x-0 after:bottom-0 after:h-0.5 after:rounded-full after:bg-accent after:opacity-0 data-selected:after:opacity-100"
      : "h-6 rounded-pill px-2.5 text-xs text-fg-muted data-hovered:text-fg data-selected:bg-surface-1 data-selected:text-fg data-selected:shadow-1";
  return (
    <AriaTab
      {...props}
      className={withClassName(
        classNames("inline-flex items-center gap-1.5 font-medium cursor-default", look, transitionLook, disabledLook, focusRing),
        className,
      )}
    >
      {(renderProps) => (
        <>
          {Icon ? <Icon size={variant === "pill" ? 14 : 16} aria-hidden className="shrink-0" /> : null}
          {typeof children === "function" ? children(renderProps) : children}
          {shortcut ? <Kbd aria-hidden>{shortcut}</Kbd> : null}
        </>
      )}
    </AriaTab>
  );
}

export function TabPanel({ className, ...props }: TabPanelProps) {
  return <AriaTabPanel {...props} className={withClassName(classNames("rounded-card", focusRing), className)} />;
}

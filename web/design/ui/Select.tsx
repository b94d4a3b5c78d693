import type { ReactNode } from "react";
import { Check, ChevronDown, type LucideIcon } from "lucide-react";
import {
  Button as AriaButton,
  ListBox,
  ListBoxItem,
  Select as AriaSelect,
  SelectValue,
  Text,
  type Key,
  type SelectProps as AriaSelectProps,
} from "react-aria-components";
import { classNames, focusRing, inputClasses, transitionLook, withClassName, type InputSize } from "./classes";
import { FieldFooter, FieldLabel } from "./Field";
import { Popover } from "./Popover";

export interface SelectItem {
  id: Key;
  label: string;
  description?: string;
  icon?: LucideIcon;
  /** Drawn before the label where an icon would be, e.g. a calendar's colour dot. */
  leading?: ReactNode;
  isDisabled?: boolean;
}

export interface SelectProps<T extends SelectItem> extends Omit<AriaSelectProps<T>, "children" | "items"> {
  items: readonly T[];
  label?: ReactNode;
  description?: ReactNode;
  errorMessage?: ReactNode;
  size?: InputSize;
  variant?: "box" | "inline";
}

export function Select<T extends SelectItem>({
  items,
  label,
  description,
  errorMessage,
  size = "md",
  variant = "box",
  className,
  ...props
}: SelectProps<T>) {
  const trigger =
    variant === "box"
      ? classNames(inputClasses(size), "flex items-center gap-2 text-left data-pressed:bg-surface-hover", focusRing)
      : classNames(
          "flex h-7 items-center gap-2 rounded-pill px-2 text-sm text-fg data-hovered:bg-surface-hover data-pressed:bg-surface-active",
          transitionLook,
          focusRing,
        );
  return (
    <AriaSelect
      {...props}
      isInvalid={props.isInvalid ?? (errorMessage ? true : undefined)}
      className={withClassName("flex flex-col gap-1", className)}
    >
      {label ? <FieldLabel>{label}</FieldLabel> : null}
      <AriaButton className={trigger}>
        <SelectValue<T> className="flex min-w-0 flex-1 items-center gap-2 truncate data-placeholder:text-fg-subtle">
          {({ selectedItem, defaultChildren }) => {
            const item = selectedItem as T | null;
            if (!item) return defaultChildren;
            const Icon = item.icon;
            return (
              <>
                {item.leading ?? (Icon ? <Icon size={14} aria-hidden className="shrink-0" /> : null)}
                <span className="truncate">{item.label}</span>
              </>
            );
          }}
        </SelectValue>
        <ChevronDown size={16} aria-hidden className="shrink-0 text-fg-subtle" />
      </AriaButton>
      <FieldFooter description={description} errorMessage={errorMessage} />
      <Popover className="min-w-(--trigger-width) max-h-72 overflow-auto">
        <ListBox items={items} className="p-1 outline-none">
          {(item) => {
            const Icon = item.icon;
            return (
              <ListBoxItem
                id={item.id}
                textValue={item.label}
                isDisabled={item.isDisabled}
                className={classNames(
                  "group flex items-start gap-2 rounded-pill-sm px-2 py-1.5 text-sm text-fg outline-none cursor-default",
                  "data-focused:bg-surface-hover data-pressed:bg-surface-active data-disabled:opacity-50",
                )}
              >
                {({ isSelected }) => (
                  <>
                    {item.leading ?? (Icon ? <Icon size={16} aria-hidden className="mt-px shrink-0 text-fg-muted" /> : null)}
                    <span className="flex min-w-0 flex-1 flex-col">
                      <Text slot="label" className={classNames("truncate", isSelected && "font-medium")}>
                        {item.label}
                      </Text>
                      {item.description ? (
                        <Text slot="description" className="text-xs text-fg-subtle">
                          {item.description}
                        </Text>
                      ) : null}
                    </span>
                    {isSelected ? <Check size={16} aria-hidden className="mt-px shrink-0 text-accent" /> : null}
                  </>
                )}
              </ListBoxItem>
            );
          }}
        </ListBox>
      </Popover>
    </AriaSelect>
  );
}

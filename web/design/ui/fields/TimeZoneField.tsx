import { useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { ChevronDown } from "lucide-react";
import { Button as AriaButton, ComboBox, ComboBoxStateContext, Input, ListBox, ListBoxItem, type ComboBoxProps } from "react-aria-components";
import { classNames, inputClasses, transitionLook } from "../classes";
import { FieldFooter, FieldLabel } from "../Field";
import { Popover } from "../Popover";
import { filterZones, zoneText } from "./zoneFilter";

export interface TimeZoneFieldProps
  extends Omit<ComboBoxProps<{ id: string }>, "children" | "items" | "selectedKey" | "onSelectionChange" | "inputValue" | "onInputChange" | "value" | "defaultValue" | "onChange"> {
  value: string;
  onChange?: (zone: string) => void;
  zones: readonly string[];
  label?: ReactNode;
  description?: ReactNode;
  errorMessage?: ReactNode;
}

export function TimeZoneField({ value, onChange, zones, label = "Time zone", description, errorMessage, className, ...props }: TimeZoneFieldProps) {
  const [text, setText] = useState(() => zoneText(value));
  useEffect(() => setText(zoneText(value)), [value]);
  const [open, setOpen] = useState(false);
  // Closed, the collection holds only the chosen zone (which the input's text comes from): building
  // one of every zone is left until the list is shown.
  const items = useMemo(() => (open ? filterZones(zones, text, value) : [value]).map((id) => ({ id })), [open, zones, text, value]);

  return (
    <ComboBox
      {...props}
      menuTrigger="input"
      allowsEmptyCollection
      items={items}
      selectedKey={value}
      inputValue={text}
      onInputChange={setText}
      onOpenChange={(isOpen, trigger) => {
        setOpen(isOpen);
        props.onOpenChange?.(isOpen, trigger);
      }}
      onSelectionChange={(key) => {
        if (key == null) return;
        const zone = String(key);
        setText(zoneText(zone));
        onChange?.(zone);
      }}
      isInvalid={props.isInvalid ?? (errorMessage ? true : undefined)}
      className={classNames("flex flex-col gap-1", typeof className === "string" ? className : undefined)}
    >
      {label ? <FieldLabel>{label}</FieldLabel> : null}
      <div className="relative flex items-center">
        <ZoneInput />
        <AriaButton
          aria-label="Show time zones"
          className={classNames(
            "absolute right-0.5 flex size-7 items-center justify-center rounded-pill text-fg-subtle data-hovered:bg-surface-hover",
            transitionLook,
          )}
        >
          <ChevronDown size={16} aria-hidden />
        </AriaButton>
      </div>
      <FieldFooter description={description} errorMessage={errorMessage} />
      <Popover className="min-w-(--trigger-width) max-h-64 overflow-auto">
        <ListBox className="p-1 outline-none">
          {(item: { id: string }) => (
            <ListBoxItem
              id={item.id}
              textValue={zoneText(item.id)}
              className="truncate rounded-pill-sm px-2 py-1.5 text-sm text-fg outline-none cursor-default data-focused:bg-surface-hover data-selected:font-medium"
            >
              {zoneText(item.id)}
            </ListBoxItem>
          )}
        </ListBox>
      </Popover>
    </ComboBox>
  );
}

/**
 * The field's input, which opens the whole list when it takes focus, one frame later: focusing a
 * field out of view scrolls it into view, the list closes on any scroll of the page, and that
 * scroll's event only comes with the next frame, so a list opened at once was shut again.
 */
function ZoneInput() {
  const state = useContext(ComboBoxStateContext);
  const latest = useRef(state);
  latest.current = state;
  const frame = useRef(0);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  return (
    <Input
      className={classNames(inputClasses(), "pr-8")}
      onFocus={() => {
        // Focus coming back from the list (a chosen option) is no new visit to the field.
        if (latest.current?.isFocused) return;
        cancelAnimationFrame(frame.current);
        frame.current = requestAnimationFrame(() => {
          const now = latest.current;
          if (now && now.isFocused && !now.isOpen) now.open(null, "manual");
        });
      }}
    />
  );
}

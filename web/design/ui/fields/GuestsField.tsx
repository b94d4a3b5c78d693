import { memo, useMemo, useState, type KeyboardEvent, type ReactNode } from "react";
import { X } from "lucide-react";
import { Button as AriaButton, Input, Tag, TagGroup, TagList, Text, TextField } from "react-aria-components";
import { classNames, focusRing, inputClasses, transitionLook } from "../classes";
import { FieldDescription, FieldLabel } from "../Field";
import { addGuests } from "./guests";

export interface GuestsFieldProps {
  value: readonly string[];
  onChange: (guests: string[]) => void;
  /** An error from the form; the field's own error wins. */
  error?: ReactNode;
  /** Shown as the description when there is no error. */
  note?: ReactNode;
  isDisabled?: boolean;
  className?: string;
}

function GuestChip({ id }: { id: string }) {
  return (
    <Tag
      id={id}
      textValue={id}
      className={classNames(
        "inline-flex h-6 items-center gap-1 rounded-pill-sm border border-border bg-surface-1 pl-2 pr-0.5 text-xs text-fg cursor-default",
        "data-focused:bg-surface-hover",
        focusRing,
      )}
    >
      <span className="truncate">{id}</span>
      <AriaButton
        slot="remove"
        aria-label={`Remove ${id}`}
        className={classNames(
          "flex size-5 items-center justify-center rounded-pill-sm text-fg-subtle data-hovered:bg-surface-active data-hovered:text-fg",
          transitionLook,
        )}
      >
        <X size={12} aria-hidden />
      </AriaButton>
    </Tag>
  );
}

const chip = (item: { id: string }) => <GuestChip id={item.id} />;

// Memoised, and the items kept while the list is the same, so that typing elsewhere in a form
// neither draws every chip again nor makes the tag group rebuild its collection.
export const GuestsField = memo(function GuestsField({ value, onChange, error, note, isDisabled, className }: GuestsFieldProps) {
  const [text, setText] = useState("");
  const [ownError, setOwnError] = useState<string | null>(null);
  const items = useMemo(() => value.map((id) => ({ id })), [value]);

  const commit = () => {
    const result = addGuests(value, text);
    if (result.kind === "none") return;
    if (result.kind === "error") {
      setOwnError(result.message);
      return;
    }
    setText("");
    setOwnError(null);
    if (result.guests.length !== value.length) onChange(result.guests);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" || event.key === ",") {
      event.preventDefault();
      commit();
    }
  };

  const shownError = ownError ?? error ?? null;
  return (
    <div className={classNames("flex flex-col gap-1", className)}>
      <TextField
        value={text}
        onChange={(next) => {
          setText(next);
          setOwnError(null);
        }}
        onBlur={commit}
        isDisabled={isDisabled}
        isInvalid={shownError != null}
        className="flex flex-col gap-1"
      >
        <FieldLabel>Guests</FieldLabel>
        <Input placeholder="Add people by e-mail" onKeyDown={onKeyDown} className={inputClasses()} />
        {shownError != null ? (
          <Text slot="errorMessage" className="text-xs text-danger">
            {shownError}
          </Text>
        ) : note != null ? (
          <FieldDescription>{note}</FieldDescription>
        ) : null}
      </TextField>
      {value.length > 0 ? (
        <TagGroup
          aria-label="Guests"
          onRemove={(keys) => onChange(value.filter((guest) => !keys.has(guest)))}
          className="mt-1"
        >
          <TagList items={items} className="flex flex-wrap gap-1">
            {chip}
          </TagList>
        </TagGroup>
      ) : null}
    </div>
  );
});

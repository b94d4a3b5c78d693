import { memo, useCallback, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { Input, Text, TextField } from "react-aria-components";
import { classNames, inputClasses } from "../classes";
import { FieldDescription, FieldLabel } from "../Field";
import { GuestChips } from "./GuestChips";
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

// Memoised, with the chips' handlers kept while the list is the same, so that typing elsewhere
// in a form does not draw the chips again.
export const GuestsField = memo(function GuestsField({ value, onChange, error, note, isDisabled, className }: GuestsFieldProps) {
  const [text, setText] = useState("");
  const [ownError, setOwnError] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const removeGuest = useCallback((guest: string) => onChange(value.filter((g) => g !== guest)), [value, onChange]);
  const focusInput = useCallback(() => input.current?.focus(), []);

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
        <Input ref={input} placeholder="Add people by e-mail" onKeyDown={onKeyDown} className={inputClasses()} />
        {shownError != null ? (
          <Text slot="errorMessage" className="text-xs text-danger">
            {shownError}
          </Text>
        ) : note != null ? (
          <FieldDescription>{note}</FieldDescription>
        ) : null}
      </TextField>
      {value.length > 0 ? (
        <GuestChips guests={value} onRemove={removeGuest} onEmptied={focusInput} />
      ) : null}
    </div>
  );
});

import type { ReactNode } from "react";
import { TextArea, TextField, type TextFieldProps } from "react-aria-components";
import { classNames, inputClasses } from "../classes";
import { FieldFooter, FieldLabel } from "../Field";

export interface NotesFieldProps extends Omit<TextFieldProps, "children"> {
  label?: ReactNode;
  description?: ReactNode;
  errorMessage?: ReactNode;
  placeholder?: string;
}

export function NotesField({ label, description, errorMessage, placeholder, className, ...props }: NotesFieldProps) {
  return (
    <TextField
      {...props}
      isInvalid={props.isInvalid ?? (errorMessage ? true : undefined)}
      className={classNames("flex flex-col gap-1", typeof className === "string" ? className : undefined)}
    >
      {label ? <FieldLabel>{label}</FieldLabel> : null}
      {/* A long note (a provider's whole description) is laid out only once the field comes into view. */}
      <TextArea rows={3} placeholder={placeholder} className={classNames(inputClasses(), "h-auto min-h-16 resize-y py-1.5 [content-visibility:auto]")} />
      <FieldFooter description={description} errorMessage={errorMessage} />
    </TextField>
  );
}

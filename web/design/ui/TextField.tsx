import type { ReactNode } from "react";
import type { LucideIcon } from "lucide-react";
import { Input, TextField as AriaTextField, type TextFieldProps as AriaTextFieldProps } from "react-aria-components";
import { classNames, inputClasses, withClassName, type InputSize } from "./classes";
import { FieldFooter, FieldLabel } from "./Field";

export interface TextFieldProps extends AriaTextFieldProps {
  label?: ReactNode;
  description?: ReactNode;
  errorMessage?: ReactNode;
  placeholder?: string;
  icon?: LucideIcon;
  suffix?: ReactNode;
  size?: InputSize;
}

export function TextField({ label, description, errorMessage, placeholder, icon: Icon, suffix, size = "md", className, ...props }: TextFieldProps) {
  return (
    <AriaTextField
      {...props}
      isInvalid={props.isInvalid ?? (errorMessage ? true : undefined)}
      className={withClassName("flex flex-col gap-1", className)}
    >
      {label ? <FieldLabel>{label}</FieldLabel> : null}
      <div className="relative flex items-center">
        {Icon ? <Icon size={16} aria-hidden className="pointer-events-none absolute left-2.5 text-fg-subtle" /> : null}
        <Input placeholder={placeholder} className={classNames(inputClasses(size), Icon && "pl-8", suffix != null && "pr-12")} />
        {suffix != null ? <div className="absolute inset-y-0 right-0 flex w-12 items-center justify-center">{suffix}</div> : null}
      </div>
      <FieldFooter description={description} errorMessage={errorMessage} />
    </AriaTextField>
  );
}

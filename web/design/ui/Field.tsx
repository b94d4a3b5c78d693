import type { ReactNode } from "react";
import { FieldError, Label, Text, type FieldErrorProps, type LabelProps } from "react-aria-components";
import { classNames, descriptionClasses, errorClasses, labelClasses } from "./classes";

export function FieldLabel({ className, ...props }: LabelProps) {
  return <Label {...props} className={classNames(labelClasses, className)} />;
}

export function FieldDescription({ className, children }: { className?: string; children?: ReactNode }) {
  return (
    <Text slot="description" className={classNames(descriptionClasses, className)}>
      {children}
    </Text>
  );
}

export function FieldErrorText({ className, ...props }: FieldErrorProps) {
  return <FieldError {...props} className={classNames(errorClasses, typeof className === "string" ? className : undefined)} />;
}

/** Description or error under a field: the error when there is one. */
export function FieldFooter({ description, errorMessage }: { description?: ReactNode; errorMessage?: ReactNode }) {
  return (
    <>
      {description ? <FieldDescription>{description}</FieldDescription> : null}
      <FieldErrorText>{errorMessage}</FieldErrorText>
    </>
  );
}

import type { ReactNode } from "react";
import { Time } from "@internationalized/date";
import { DateInput, DateSegment, TimeField as AriaTimeField, type TimeFieldProps as AriaTimeFieldProps } from "react-aria-components";
import { classNames, inputClasses } from "../classes";
import { FieldFooter, FieldLabel } from "../Field";
import { segmentClasses } from "./DateField";

function toTime(value: string | null | undefined): Time | null {
  const match = value ? /^(\d{1,2}):(\d{2})$/.exec(value) : null;
  if (!match) return null;
  const hour = Number(match[1]);
  const minute = Number(match[2]);
  return hour < 24 && minute < 60 ? new Time(hour, minute) : null;
}

const pad = (n: number) => String(n).padStart(2, "0");

export interface TimeFieldProps extends Omit<AriaTimeFieldProps<Time>, "value" | "defaultValue" | "onChange" | "children"> {
  label?: ReactNode;
  description?: ReactNode;
  errorMessage?: ReactNode;
  /** "HH:MM". */
  value?: string | null;
  onChange?: (value: string) => void;
}

export function TimeField({ label, description, errorMessage, value, onChange, className, ...props }: TimeFieldProps) {
  return (
    <AriaTimeField
      {...props}
      granularity="minute"
      value={value === undefined ? undefined : toTime(value)}
      onChange={(next) => {
        if (next) onChange?.(`${pad(next.hour)}:${pad(next.minute)}`);
      }}
      isInvalid={props.isInvalid ?? (errorMessage ? true : undefined)}
      className={classNames("flex flex-col gap-1", typeof className === "string" ? className : undefined)}
    >
      {label ? <FieldLabel>{label}</FieldLabel> : null}
      <DateInput className={classNames(inputClasses(), "flex items-center")}>
        {(segment) => <DateSegment segment={segment} className={segmentClasses} />}
      </DateInput>
      <FieldFooter description={description} errorMessage={errorMessage} />
    </AriaTimeField>
  );
}

import type { ReactNode } from "react";
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import { parseDate, type CalendarDate } from "@internationalized/date";
import {
  Calendar,
  CalendarCell,
  CalendarGrid,
  CalendarGridBody,
  CalendarGridHeader,
  CalendarHeaderCell,
  DateInput,
  DatePicker,
  DateSegment,
  Dialog,
  Group,
  Heading,
  type DatePickerProps,
} from "react-aria-components";
import { classNames, focusRing, inputClasses, transitionLook } from "../classes";
import { FieldFooter, FieldLabel } from "../Field";
import { IconButton } from "../Button";
import { Popover } from "../Popover";
import { useFirstDayOfWeek } from "./weekStart";

export const segmentClasses =
  "rounded-pill-sm px-0.5 tabular outline-none data-placeholder:text-fg-subtle data-focused:bg-accent data-focused:text-on-accent data-focused:data-placeholder:text-on-accent";

function toDate(value: string | null | undefined): CalendarDate | null {
  if (!value) return null;
  try {
    return parseDate(value);
  } catch {
    return null;
  }
}

export interface DateFieldProps extends Omit<DatePickerProps<CalendarDate>, "value" | "defaultValue" | "onChange" | "children"> {
  label?: ReactNode;
  description?: ReactNode;
  errorMessage?: ReactNode;
  /** "YYYY-MM-DD". */
  value?: string | null;
  /** Called with "YYYY-MM-DD" once the date is complete. */
  onChange?: (value: string) => void;
  /** 0 = Sunday; defaults to the shell's week start. */
  weekStartsOn?: number;
}

export function DateField({ label, description, errorMessage, value, onChange, weekStartsOn, className, ...props }: DateFieldProps) {
  const firstDayOfWeek = useFirstDayOfWeek(weekStartsOn);
  return (
    <DatePicker
      {...props}
      value={value === undefined ? undefined : toDate(value)}
      onChange={(next) => {
        if (next) onChange?.(next.toString());
      }}
      firstDayOfWeek={firstDayOfWeek}
      isInvalid={props.isInvalid ?? (errorMessage ? true : undefined)}
      className={classNames("flex flex-col gap-1", typeof className === "string" ? className : undefined)}
    >
      {label ? <FieldLabel>{label}</FieldLabel> : null}
      <Group className={classNames(inputClasses(), "flex items-center gap-1 pr-0.5")}>
        <DateInput className="flex flex-1 items-center">
          {(segment) => <DateSegment segment={segment} className={segmentClasses} />}
        </DateInput>
        <IconButton icon={CalendarDays} size="sm" aria-label="Choose a date" className="size-6" />
      </Group>
      <FieldFooter description={description} errorMessage={errorMessage} />
      <Popover placement="bottom end">
        <Dialog className="w-64 p-3 outline-none">
          <Calendar firstDayOfWeek={firstDayOfWeek} className="flex flex-col gap-2">
            <header className="flex items-center gap-1">
              <IconButton slot="previous" icon={ChevronLeft} size="sm" aria-label="Previous month" />
              <Heading className="flex-1 text-center text-sm font-semibold" />
              <IconButton slot="next" icon={ChevronRight} size="sm" aria-label="Next month" />
            </header>
            <CalendarGrid className="w-full border-collapse">
              <CalendarGridHeader>
                {(day) => <CalendarHeaderCell className="pb-1 text-2xs font-medium text-fg-subtle">{day}</CalendarHeaderCell>}
              </CalendarGridHeader>
              <CalendarGridBody>
                {(date) => (
                  <CalendarCell
                    date={date}
                    className={classNames(
                      "mx-auto flex size-8 items-center justify-center rounded-full text-sm tabular cursor-default",
                      "data-hovered:bg-surface-hover data-outside-month:text-fg-subtle data-outside-month:opacity-60",
                      "data-selected:bg-accent data-selected:font-semibold data-selected:text-on-accent data-disabled:opacity-40",
                      transitionLook,
                      focusRing,
                    )}
                  />
                )}
              </CalendarGridBody>
            </CalendarGrid>
          </Calendar>
        </Dialog>
      </Popover>
    </DatePicker>
  );
}

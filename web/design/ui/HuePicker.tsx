import { Check } from "lucide-react";
import { Radio, RadioGroup, type RadioGroupProps } from "react-aria-components";
import { paletteHues, type PaletteHue } from "../tokens/palette";
import { classNames, focusRing, transitionLook, withClassName } from "./classes";

export interface HuePickerProps extends Omit<RadioGroupProps, "children"> {
  hues?: readonly PaletteHue[];
}

export function HuePicker({ hues = paletteHues, className, ...props }: HuePickerProps) {
  return (
    <RadioGroup {...props} orientation={props.orientation ?? "horizontal"} className={withClassName("flex flex-wrap gap-2", className)}>
      {hues.map((hue) => (
        <Radio
          key={hue}
          value={hue}
          data-cal-hue={hue}
          className={classNames(
            "flex size-6 items-center justify-center rounded-full bg-event-solid text-white cursor-default",
            "data-hovered:scale-110 data-selected:ring-2 data-selected:ring-event-solid data-selected:ring-offset-2 data-selected:ring-offset-surface-1",
            "data-disabled:opacity-40 data-disabled:pointer-events-none",
            transitionLook,
            focusRing,
          )}
        >
          {({ isSelected }) => (
            <>
              {isSelected ? <Check size={14} strokeWidth={3} aria-hidden /> : null}
              <span className="sr-only">{hue}</span>
            </>
          )}
        </Radio>
      ))}
    </RadioGroup>
  );
}

import type { HTMLAttributes } from "react";
import type { PaletteHue } from "../tokens/palette";
import { classNames } from "./classes";

const sizes = { xs: "size-2", sm: "size-2.5", md: "size-3.5", lg: "size-6" } as const;

export interface CalendarDotProps extends HTMLAttributes<HTMLSpanElement> {
  hue: PaletteHue;
  size?: keyof typeof sizes;
  variant?: "solid" | "stripe";
  label?: string;
}

export function CalendarDot({ hue, size = "md", variant = "solid", label, className, ...props }: CalendarDotProps) {
  return (
    <span
      {...props}
      {...(label ? { role: "img", "aria-label": label } : { "aria-hidden": true as const })}
      data-cal-hue={hue}
      className={classNames(
        "inline-block shrink-0",
        sizes[size],
        variant === "solid" ? "rounded-full bg-event-solid" : "rounded-pill-sm border-l-[3px] border-l-event-stripe bg-event-fill",
        className,
      )}
    />
  );
}

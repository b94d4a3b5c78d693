import type { HTMLAttributes } from "react";
import { hueFromId } from "../tokens/colour";
import type { PaletteHue } from "../tokens/palette";
import { classNames } from "./classes";
import { initialsOf } from "./initials";

const sizes = {
  xs: "size-5 text-[9px]",
  sm: "size-6 text-2xs",
  md: "size-8 text-xs",
  lg: "size-10 text-sm",
  xl: "size-14 text-lg",
} as const;

export interface AvatarProps extends HTMLAttributes<HTMLSpanElement> {
  name: string;
  /** Person hue; a stable hue from the name when absent. */
  hue?: PaletteHue;
  size?: keyof typeof sizes;
  src?: string | null;
  decorative?: boolean;
}

export function Avatar({ name, hue, size = "md", src, decorative = false, className, ...props }: AvatarProps) {
  const a11y = decorative ? { "aria-hidden": true as const } : { role: "img", "aria-label": name, title: name };
  return (
    <span
      {...props}
      {...a11y}
      data-person-hue={hue ?? hueFromId(name)}
      className={classNames(
        "inline-flex shrink-0 select-none items-center justify-center overflow-hidden rounded-full bg-person-solid font-semibold leading-none text-person-on-solid",
        sizes[size],
        className,
      )}
    >
      {src ? <img src={src} alt="" className="size-full object-cover" draggable={false} /> : initialsOf(name)}
    </span>
  );
}

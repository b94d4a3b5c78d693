import type { HTMLAttributes } from "react";
import { classNames } from "./classes";

export interface KbdProps extends HTMLAttributes<HTMLElement> {
  tone?: "default" | "inverse";
}

/** A key chip. */
export function Kbd({ tone = "default", className, ...props }: KbdProps) {
  return (
    <kbd
      {...props}
      className={classNames(
        "inline-flex h-[18px] min-w-[18px] items-center justify-center rounded-pill-sm border px-1 font-sans text-2xs font-medium tabular",
        tone === "default"
          ? "border-border bg-surface-1 text-fg-muted shadow-[inset_0_-1px_0_var(--border)]"
          : "border-tooltip-fg/25 bg-tooltip-fg/10 text-tooltip-fg",
        className,
      )}
    />
  );
}

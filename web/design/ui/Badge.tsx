import type { HTMLAttributes } from "react";
import type { LucideIcon } from "lucide-react";
import { classNames } from "./classes";

export type BadgeVariant = "neutral" | "accent" | "success" | "warn" | "danger" | "info" | "outline";

const variants: Record<BadgeVariant, string> = {
  neutral: "bg-surface-active text-fg-muted",
  accent: "bg-accent-subtle text-accent-subtle-fg",
  success: "bg-success-bg text-success",
  warn: "bg-warn-bg text-warn",
  danger: "bg-danger-bg text-danger",
  info: "bg-info-bg text-info",
  outline: "border border-border bg-transparent text-fg-muted",
};

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
  size?: "sm" | "md";
  dot?: boolean;
  icon?: LucideIcon;
}

export function Badge({ variant = "neutral", size = "md", dot, icon: Icon, className, children, ...props }: BadgeProps) {
  return (
    <span
      {...props}
      className={classNames(
        "inline-flex shrink-0 items-center gap-1 whitespace-nowrap rounded-pill-sm font-medium tabular",
        size === "sm" ? "h-4 px-1.5 text-2xs" : "h-5 px-2 text-xs",
        variants[variant],
        className,
      )}
    >
      {dot ? <span aria-hidden className="size-1.5 shrink-0 rounded-full bg-current" /> : null}
      {Icon ? <Icon size={size === "sm" ? 10 : 12} aria-hidden className="shrink-0" /> : null}
      {children}
    </span>
  );
}

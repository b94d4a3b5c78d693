/** Joins the truthy parts with single spaces, in order. */
export function classNames(...parts: Array<string | false | null | undefined | 0>): string {
  return parts.filter(Boolean).join(" ");
}

type ClassNameProp<T> = string | ((renderProps: T & { defaultClassName: string | undefined }) => string) | undefined;

/** Puts the caller's class names (plain or a render function) after the control's own. */
export function withClassName<T>(base: string | ((renderProps: T) => string), className: ClassNameProp<T>) {
  return (renderProps: T & { defaultClassName: string | undefined }) =>
    classNames(
      typeof base === "function" ? base(renderProps) : base,
      typeof className === "function" ? className(renderProps) : className,
    );
}

export const focusRing =
  "outline-none data-focus-visible:outline-2 data-focus-visible:outline-solid data-focus-visible:outline-ring data-focus-visible:outline-offset-2";
export const groupFocusRing =
  "outline-none group-data-focus-visible:outline-2 group-data-focus-visible:outline-solid group-data-focus-visible:outline-ring group-data-focus-visible:outline-offset-2";
export const plainFocusRing =
  "outline-none focus-visible:outline-2 focus-visible:outline-solid focus-visible:outline-ring focus-visible:outline-offset-2";

export const disabledLook = "data-disabled:opacity-50 data-disabled:pointer-events-none";
export const transitionLook =
  "transition-[color,background-color,border-color,box-shadow,transform,opacity,filter] duration-micro ease-standard";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger" | "link";
export type ButtonSize = "sm" | "md" | "lg";

export const buttonVariantClasses: Record<ButtonVariant, string> = {
  primary:
    "bg-accent text-on-accent shadow-1 data-hovered:bg-accent-hover data-pressed:bg-accent-active",
  secondary:
    "border border-border bg-surface-1 text-fg shadow-1 data-hovered:bg-surface-hover data-pressed:bg-surface-active",
  ghost:
    "bg-transparent text-fg-muted data-hovered:bg-surface-hover data-hovered:text-fg data-pressed:bg-surface-active",
  danger:
    "bg-danger-solid text-on-danger-solid shadow-1 data-hovered:bg-danger data-pressed:bg-danger",
  link: "text-accent underline-offset-2 data-hovered:underline",
};

export const buttonSizeClasses: Record<ButtonSize, string> = {
  sm: "h-7 px-2.5 text-xs",
  md: "h-8 px-3 text-sm",
  lg: "h-10 px-4 text-base",
};

export const buttonIconSize: Record<ButtonSize, number> = { sm: 14, md: 16, lg: 18 };

const buttonBase = classNames(
  "inline-flex items-center justify-center gap-1.5 whitespace-nowrap rounded-pill font-medium select-none cursor-default",
  transitionLook,
  disabledLook,
  focusRing,
);

export function buttonClassName(variant: ButtonVariant, size: ButtonSize): string {
  return classNames(buttonBase, variant === "link" ? "" : buttonSizeClasses[size], buttonVariantClasses[variant]);
}

// Plain elements (links) have no React Aria state attributes, so their states
// key off the browser's own pseudo-classes.
const plainVariantClasses: Record<"primary" | "secondary" | "ghost", string> = {
  primary: "bg-accent text-on-accent shadow-1 hover:bg-accent-hover active:bg-accent-active",
  secondary: "border border-border bg-surface-1 text-fg shadow-1 hover:bg-surface-hover active:bg-surface-active",
  ghost: "bg-transparent text-fg-muted hover:bg-surface-hover hover:text-fg active:bg-surface-active",
};

/** The look of a medium button for plain elements such as links. */
export function buttonClasses(variant: "primary" | "secondary" | "ghost" = "secondary"): string {
  return classNames(
    "inline-flex items-center justify-center gap-1.5 whitespace-nowrap rounded-pill font-medium h-8 px-3 text-sm no-underline",
    transitionLook,
    plainFocusRing,
    plainVariantClasses[variant],
  );
}

export type InputSize = "sm" | "md";

/** The shared input look. */
export function inputClasses(size: InputSize = "md"): string {
  return classNames(
    "w-full min-w-0 rounded-pill border border-border bg-surface-1 text-fg outline-none placeholder:text-fg-subtle",
    transitionLook,
    "data-hovered:border-border-strong hover:border-border-strong",
    "data-focused:border-ring data-focused:ring-2 data-focused:ring-ring/30 focus:border-ring focus:ring-2 focus:ring-ring/30",
    "data-focus-within:border-ring data-focus-within:ring-2 data-focus-within:ring-ring/30",
    "data-invalid:border-danger aria-invalid:border-danger",
    "data-disabled:opacity-50 disabled:opacity-50",
    size === "sm" ? "h-7 px-2 text-xs" : "h-8 px-2.5 text-sm",
  );
}

export const labelClasses = "text-xs font-medium text-fg-muted";
export const descriptionClasses = "text-xs text-fg-subtle";
export const errorClasses = "text-xs text-danger";

import type { ReactNode } from "react";
import { classNames } from "../../design/ui/classes";

export interface SettingsCardProps {
  title?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  className?: string;
  /** Names the card's region after its title, for forms and lists that need a label. */
  labelledBy?: string;
}

/** One panel of a settings section. */
export function SettingsCard({ title, description, children, className, labelledBy }: SettingsCardProps) {
  return (
    <section aria-labelledby={labelledBy} className={classNames("rounded-sheet border border-border bg-surface-2 p-4 shadow-1", className)}>
      {title != null ? (
        <h3 id={labelledBy} className="text-md font-semibold tracking-tight">
          {title}
        </h3>
      ) : null}
      {description != null ? <p className="mt-1 text-sm text-fg-muted">{description}</p> : null}
      {children != null ? <div className={title != null || description != null ? "mt-3" : undefined}>{children}</div> : null}
    </section>
  );
}

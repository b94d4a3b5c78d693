import type { ReactNode } from "react";

export function Section({ id, title, children }: { id: string; title: string; children: ReactNode }) {
  return (
    <section aria-labelledby={`${id}-title`} data-testid={id} className="flex flex-col gap-3 rounded-panel border border-border bg-surface-1 p-4">
      <h2 id={`${id}-title`} className="text-sm font-semibold text-fg">
        {title}
      </h2>
      {children}
    </section>
  );
}

export function Row({ children, label }: { children: ReactNode; label?: string }) {
  return (
    <div className="flex flex-wrap items-center gap-3">
      {label ? <span className="w-24 shrink-0 text-xs text-fg-subtle">{label}</span> : null}
      {children}
    </div>
  );
}

/** Shows the latest value a control reported, for people and tests alike. */
export function Readout({ id, children }: { id: string; children: ReactNode }) {
  return (
    <output data-testid={id} className="text-xs text-fg-muted tabular">
      {children}
    </output>
  );
}

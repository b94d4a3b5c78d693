import type { ReactNode } from "react";

export function SectionCard({ title, description, children }: { title: string; description: string; children?: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-3 rounded-card border border-border bg-surface-1 p-4">
      <div className="flex flex-col gap-0.5">
        <h2 className="text-md font-semibold">{title}</h2>
        <p className="text-sm text-fg-muted">{description}</p>
      </div>
      {children}
    </section>
  );
}

import { Command } from "cmdk";
import type { ReactNode } from "react";
import { keyGlyph } from "../shortcuts";
import { Kbd } from "../ui";
import { usePaletteRun } from "./run";

export interface PaletteItemProps {
  /** What the palette's matching ranks the item by; the item's text when not given. */
  value?: string;
  text: string;
  keys?: readonly string[];
  forceMount?: boolean;
  leading?: ReactNode;
  detail?: ReactNode;
  onRun: () => void;
}

/** One palette command: its text, its key caps, and an action that runs after the palette has closed. */
export function PaletteItem({ value, text, keys, forceMount, leading, detail, onRun }: PaletteItemProps) {
  const run = usePaletteRun();
  return (
    <Command.Item
      value={value ?? text}
      {...(forceMount ? { forceMount: true } : {})}
      onSelect={() => run(onRun)}
      className="flex min-h-8 cursor-default items-center gap-2 rounded-pill-sm px-2 py-1.5 text-sm text-fg data-[selected=true]:bg-surface-hover"
    >
      {leading}
      <span className="min-w-0 flex-1 truncate">{text}</span>
      {detail}
      {keys && keys.length > 0 ? (
        <span className="flex shrink-0 gap-1" aria-hidden>
          {keys.map((key) => (
            <Kbd key={key}>{keyGlyph(key)}</Kbd>
          ))}
        </span>
      ) : null}
    </Command.Item>
  );
}

export function PaletteGroup({ heading, forceMount, children }: { heading: string; forceMount?: boolean; children: ReactNode }) {
  return (
    <Command.Group
      heading={heading}
      {...(forceMount ? { forceMount: true } : {})}
      className="py-1 [&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1 [&_[cmdk-group-heading]]:text-2xs [&_[cmdk-group-heading]]:font-medium [&_[cmdk-group-heading]]:uppercase [&_[cmdk-group-heading]]:tracking-wide [&_[cmdk-group-heading]]:text-fg-subtle"
    >
      {children}
    </Command.Group>
  );
}

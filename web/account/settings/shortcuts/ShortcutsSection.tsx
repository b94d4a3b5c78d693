import { Fragment } from "react";
import { useShellSlots } from "../../../data/services/context";
import { baseShortcuts, keyGlyph, quickAddShortcut, shortcutGroups, type ShortcutDescription } from "../../../design/shortcuts";
import { Kbd } from "../../../design/ui/Kbd";
import { SettingsCard } from "../SettingsCard";

/** Shown in this list only: keys handled by the shell or inside the grid, with no binding of their own here. */
export const extraShortcuts: readonly ShortcutDescription[] = [
  quickAddShortcut,
  { id: "grid-move", keys: ["⌥", "↑", "↓", "←", "→"], label: "Move the focused event", group: "Events" },
  { id: "grid-resize", keys: ["⌥", "⇧", "↑", "↓"], label: "Change when the focused event ends", group: "Events" },
];

/** The groups in their order, each with its shortcuts (the registry, then the extras, then the slot's); empty groups left out. */
export function shortcutList(slot: readonly ShortcutDescription[]) {
  const all = [...baseShortcuts, ...extraShortcuts, ...slot];
  return shortcutGroups.map((group) => ({ group, items: all.filter((s) => s.group === group) })).filter((g) => g.items.length > 0);
}

export function ShortcutsSection() {
  const slot = useShellSlots().shortcuts ?? [];
  return (
    <>
      <p className="text-sm text-fg-muted">Single keys work whenever you are not typing. Inside the calendar grid the arrow keys move between time slots and events.</p>
      {shortcutList(slot).map(({ group, items }) => (
        <SettingsCard key={group} title={group} labelledBy={`shortcuts-${group.toLowerCase()}`}>
          <dl className="divide-y divide-border text-sm">
            {items.map((s) => (
              <div key={s.id} className="flex items-center justify-between gap-4 py-2">
                <dt>{s.label}</dt>
                <dd className="flex gap-1">
                  {s.keys.map((k, i) => (
                    <Fragment key={`${k}-${i}`}>
                      <Kbd>{keyGlyph(k)}</Kbd>
                    </Fragment>
                  ))}
                </dd>
              </div>
            ))}
          </dl>
        </SettingsCard>
      ))}
    </>
  );
}

import { useCallback, useDeferredValue, useEffect, useRef, useState } from "react";
import { Command } from "cmdk";
import { Search } from "lucide-react";
import { useNavigate } from "@tanstack/react-router";
import { Dialog, Modal, ModalOverlay } from "react-aria-components";
import { useComposer } from "../../calendar/composer";
import { stepPeriod, switchView, useNavigateCalendar, viewIds, viewInfo } from "../../calendar/time";
import { useShellSlots } from "../../data/services/context";
import { useSignOut } from "../../data/session";
import { usePreferences, type ThemePreference } from "../../design/preferences/preferences";
import { PaletteCloseContext, quickAddShortcut, shortcutById } from "../../design/shortcuts";
import type { DensityPreference } from "../../design/tokens/density";
import { Kbd } from "../../design/ui";
import { settingsSectionLabels, settingsSections } from "../router/settingsSections";
import { useShell, useShellPlace } from "../shell/context";
import { newEventDay, newEventDraft, useFocusQuickAdd } from "../shell/shellActions";
import { EventResults } from "./EventResults";
import { PaletteGroup, PaletteItem } from "../../design/palette";

const themes: readonly [string, ThemePreference][] = [
  ["Light theme", "light"],
  ["Dark theme", "dark"],
  ["Match system theme", "system"],
];
const densities: readonly [string, DensityPreference][] = [
  ["Compact density", "compact"],
  ["Comfortable density", "comfortable"],
  ["Touch density", "touch"],
];

const keysOf = (id: string) => shortcutById(id).keys;

function PaletteCommands({ text }: { text: string }) {
  const shell = useShell();
  const { today, weekStartsOn, timeZone, sets } = shell;
  const { location } = useShellPlace();
  const slots = useShellSlots();
  const navigate = useNavigate();
  const navigateCalendar = useNavigateCalendar();
  const focusQuickAdd = useFocusQuickAdd();
  const signOut = useSignOut();
  const setTheme = usePreferences((s) => s.setTheme);
  const setDensity = usePreferences((s) => s.setDensity);
  const trimmed = text.trim();
  const searched = useDeferredValue(trimmed);

  return (
    <>
      {trimmed !== "" ? (
        <PaletteGroup heading="Search" forceMount>
          <PaletteItem
            value={`search-all ${trimmed}`}
            text={`Search all events for “${trimmed}”`}
            forceMount
            onRun={() => void navigate({ to: "/search", search: { q: trimmed } })}
          />
        </PaletteGroup>
      ) : null}
      {searched.length >= 2 ? <EventResults text={searched} /> : null}
      <PaletteGroup heading="Go to">
        <PaletteItem text="Today" keys={keysOf("today")} onRun={() => navigateCalendar({ view: location.view, anchor: today })} />
        <PaletteItem text="Previous period" keys={keysOf("prev")} onRun={() => navigateCalendar(stepPeriod(location, -1, weekStartsOn))} />
        <PaletteItem text="Next period" keys={keysOf("next")} onRun={() => navigateCalendar(stepPeriod(location, 1, weekStartsOn))} />
      </PaletteGroup>
      <PaletteGroup heading="View">
        {viewIds.map((view) => {
          const info = viewInfo[view];
          return (
            <PaletteItem
              key={view}
              value={`view ${info.label}`}
              text={`${info.label} view`}
              {...(info.key ? { keys: [info.key] } : {})}
              onRun={() => navigateCalendar(switchView(location, view, today))}
            />
          );
        })}
      </PaletteGroup>
      <PaletteGroup heading="Calendar sets">
        <PaletteItem value="set all calendars" text="All calendars" keys={["0"]} onRun={() => navigateCalendar(location, { search: { set: undefined } })} />
        {sets.map((set) => (
          <PaletteItem
            key={set.id}
            value={`set ${set.name}`}
            text={set.name}
            {...(set.hotkey !== null ? { keys: [String(set.hotkey)] } : {})}
            onRun={() => navigateCalendar(location, { search: { set: set.id } })}
          />
        ))}
      </PaletteGroup>
      <PaletteGroup heading="Create">
        <PaletteItem
          text="New event"
          keys={keysOf("new")}
          onRun={() => useComposer.getState().open(newEventDraft(newEventDay(location, today, weekStartsOn, "onOrAfter"), timeZone))}
        />
        <PaletteItem text="Quick add" keys={quickAddShortcut.keys} onRun={focusQuickAdd} />
      </PaletteGroup>
      {slots.paletteGroup ?? null}
      <PaletteGroup heading="Settings">
        {settingsSections.map((section) => (
          <PaletteItem
            key={section}
            value={`settings ${settingsSectionLabels[section]}`}
            text={settingsSectionLabels[section]}
            {...(section === "account" ? { keys: keysOf("settings") } : {})}
            onRun={() => void navigate({ to: "/settings/$section", params: { section } })}
          />
        ))}
      </PaletteGroup>
      <PaletteGroup heading="Appearance">
        {themes.map(([label, theme]) => (
          <PaletteItem key={theme} text={label} onRun={() => setTheme(theme)} />
        ))}
        {densities.map(([label, density]) => (
          <PaletteItem key={density} value={`density ${density}`} text={label} onRun={() => setDensity(density)} />
        ))}
      </PaletteGroup>
      <PaletteGroup heading="Account">
        <PaletteItem
          text="Sign out"
          onRun={() => {
            void signOut().finally(() => void navigate({ to: "/signin" }));
          }}
        />
      </PaletteGroup>
    </>
  );
}

function PaletteBody({ onGone }: { onGone: () => void }) {
  // Lives only while the palette is open, so closing clears the typed text.
  const [text, setText] = useState("");
  // Unmounted after the closing animation, when the palette's focus scope has let go.
  useEffect(() => onGone, [onGone]);
  return (
    <Command label="Commands and event search" loop vimBindings={false} className="flex flex-col">
      <div className="flex items-center gap-2 border-b border-border px-3">
        <Search size={16} aria-hidden className="shrink-0 text-fg-muted" />
        <Command.Input
          autoFocus
          value={text}
          onValueChange={setText}
          placeholder="Search events or type a command…"
          className="h-11 min-w-0 flex-1 bg-transparent text-sm text-fg outline-none placeholder:text-fg-subtle"
        />
        <Kbd aria-hidden>Esc</Kbd>
      </div>
      <Command.List className="max-h-[min(60vh,28rem)] overflow-y-auto overscroll-contain p-1">
        <Command.Empty className="px-3 py-6 text-center text-sm text-fg-muted">No matching commands.</Command.Empty>
        <PaletteCommands text={text} />
      </Command.List>
    </Command>
  );
}

/** The command palette, open while the shell says so. */
export function CommandPalette() {
  const { paletteOpen, setPaletteOpen } = useShell();
  const afterClose = useRef<(() => void)[]>([]);
  const close = useCallback((then?: () => void) => {
    if (then) afterClose.current.push(then);
    setPaletteOpen(false);
  }, [setPaletteOpen]);
  const gone = useCallback(() => {
    for (const action of afterClose.current.splice(0)) action();
  }, []);
  return (
    <ModalOverlay
      isDismissable
      isOpen={paletteOpen}
      onOpenChange={setPaletteOpen}
      className="fixed inset-0 z-dialog bg-scrim data-entering:animate-fade-in data-exiting:animate-fade-out"
    >
      <Modal className="fixed left-1/2 top-[12vh] w-[calc(100%-2rem)] max-w-[36rem] -translate-x-1/2 overflow-hidden rounded-sheet border border-border bg-surface-3 text-fg shadow-3 outline-none">
        <Dialog aria-label="Command palette" className="outline-none">
          <PaletteCloseContext.Provider value={close}>
            <PaletteBody onGone={gone} />
          </PaletteCloseContext.Provider>
        </Dialog>
      </Modal>
    </ModalOverlay>
  );
}

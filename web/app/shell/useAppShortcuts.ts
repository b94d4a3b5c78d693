import { useNavigate, useRouterState } from "@tanstack/react-router";
import { useEventActions } from "../../calendar/actions";
import { useComposer } from "../../calendar/composer";
import { useEditingEvent } from "../../calendar/form";
import { stepPeriod, switchView, useNavigateCalendar, type ViewId } from "../../calendar/time";
import { bindShortcut, exactKey, modKey, plainKey, quickAddShortcut, useShortcuts, type ShortcutBinding } from "../../design/shortcuts";
import { useShellSlots } from "../../data/services/context";
import { useShell, useShellPlace } from "./context";
import { newEventDay, newEventDraft, useCachedEventLookup, useCloseOpenEvent, useFocusQuickAdd } from "./shellActions";

const viewKeys: readonly [string, ViewId, string][] = [
  ["view-day", "day", "d"],
  ["view-week", "week", "w"],
  ["view-month", "month", "m"],
  ["view-agenda", "agenda", "a"],
];

function noCommandKeys(event: KeyboardEvent): boolean {
  return !event.metaKey && !event.ctrlKey && !event.altKey;
}

/** Control+Space by its physical key, whatever the layout or Shift. */
function isQuickAddChord(event: KeyboardEvent): boolean {
  return event.ctrlKey && !event.metaKey && !event.altKey && event.code === "Space";
}

/** The shell's own bindings, in the order they are tried. */
export function useAppBindings(): ShortcutBinding[] {
  const shell = useShell();
  const { today, weekStartsOn, timeZone, sets, paletteOpen, setPaletteOpen } = shell;
  const { location } = useShellPlace();
  const navigate = useNavigate();
  const navigateCalendar = useNavigateCalendar();
  const openId = useRouterState({ select: (s) => new URLSearchParams(s.location.searchStr).get("e") });
  const drafting = useComposer((s) => s.draft !== null);
  const { undoLast, deleteEvent } = useEventActions();
  const lookup = useCachedEventLookup();
  const closeOpenEvent = useCloseOpenEvent();
  const focusQuickAdd = useFocusQuickAdd();
  const openEvent = () => (openId === null ? null : lookup(openId));

  return [
    bindShortcut("palette", { match: modKey("k"), inInputs: true, inDialogs: true, run: () => setPaletteOpen(!paletteOpen) }),
    { ...quickAddShortcut, match: isQuickAddChord, inInputs: true, run: focusQuickAdd },
    bindShortcut("settings", {
      match: modKey(","),
      inInputs: true,
      run: () => void navigate({ to: "/settings/$section", params: { section: "account" } }),
    }),
    bindShortcut("undo", { match: modKey("z"), run: () => void undoLast() }),
    bindShortcut("today", { match: plainKey("t"), run: () => navigateCalendar({ view: location.view, anchor: today }) }),
    bindShortcut("prev", { match: exactKey("ArrowLeft"), yieldsToGrid: true, run: () => navigateCalendar(stepPeriod(location, -1, weekStartsOn)) }),
    bindShortcut("next", { match: exactKey("ArrowRight"), yieldsToGrid: true, run: () => navigateCalendar(stepPeriod(location, 1, weekStartsOn)) }),
    ...viewKeys.map(([id, view, key]) =>
      bindShortcut(id, { match: plainKey(key), run: () => navigateCalendar(switchView(location, view, today)) }),
    ),
    bindShortcut("sets", {
      match: (event) => noCommandKeys(event) && /^[0-9]$/.test(event.key),
      run: (event) => {
        const digit = Number(event.key);
        if (digit === 0) {
          navigateCalendar(location, { search: { set: undefined } });
          return;
        }
        const set = sets.find((s) => s.hotkey === digit);
        if (set) navigateCalendar(location, { search: { set: set.id } });
      },
    }),
    bindShortcut("new", {
      match: plainKey("n"),
      yieldsToGrid: true,
      run: () => {
        closeOpenEvent();
        useComposer.getState().open(newEventDraft(newEventDay(location, today, weekStartsOn, "within"), timeZone));
      },
    }),
    bindShortcut("edit", {
      match: plainKey("e"),
      enabled: () => openEvent()?.capabilities.update === true,
      run: () => {
        if (openId !== null) useEditingEvent.getState().edit(openId);
      },
    }),
    bindShortcut("delete", {
      match: (event) => exactKey("Backspace")(event) || exactKey("Delete")(event),
      enabled: () => openEvent()?.capabilities.delete === true,
      run: () => {
        const event = openEvent();
        if (!event) return;
        // Only a delete that happened closes the panel: a cancelled scope question or a failure leaves it open.
        void deleteEvent(event).then((deleted) => {
          if (deleted) closeOpenEvent(event.instanceId);
        });
      },
    }),
    bindShortcut("close", {
      match: exactKey("Escape"),
      enabled: () => openId !== null || drafting,
      run: () => closeOpenEvent(),
    }),
    bindShortcut("help", {
      match: (event) => noCommandKeys(event) && event.key === "?",
      run: () => void navigate({ to: "/settings/$section", params: { section: "shortcuts" } }),
    }),
  ];
}

/** The shell's bindings, then the `shortcuts` slot's, on one window listener for the life of the desktop layout. */
export function useAppShortcuts(): void {
  const own = useAppBindings();
  const slot = useShellSlots().shortcuts;
  useShortcuts(slot && slot.length > 0 ? [...own, ...slot] : own);
}

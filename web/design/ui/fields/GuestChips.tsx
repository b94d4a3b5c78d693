import { memo, useId, useRef, useState, type FocusEvent, type KeyboardEvent, type MouseEvent } from "react";
import { X } from "lucide-react";
import { useLocale } from "react-aria-components";
import { classNames, plainFocusRing, transitionLook } from "../classes";

export interface GuestChipsProps {
  guests: readonly string[];
  onRemove: (guest: string) => void;
  /** Called when the last chip goes while focus is on it, so focus has somewhere to land. */
  onEmptied?: () => void;
}

const chipClasses = classNames(
  "inline-flex h-6 items-center gap-1 rounded-pill-sm border border-border bg-surface-1 pl-2 pr-0.5 text-xs text-fg cursor-default",
  "focus:bg-surface-hover",
  plainFocusRing,
);
const removeClasses = classNames(
  "flex size-5 items-center justify-center rounded-pill-sm text-fg-subtle hover:bg-surface-active hover:text-fg",
  transitionLook,
);
const contents = { display: "contents" } as const;
const removeIcon = <X size={12} aria-hidden />;

// Plain elements, so that hundreds of guests draw in one cheap pass: the keys,
// focus and removal are handled once on the list instead of by every chip.
const Chip = memo(function Chip({ id, tabStop, describedBy }: { id: string; tabStop: boolean; describedBy: string }) {
  return (
    <div
      role="row"
      data-key={id}
      aria-label={id}
      aria-describedby={describedBy}
      tabIndex={tabStop ? 0 : -1}
      className={chipClasses}
    >
      <div role="gridcell" style={contents}>
        <span className="truncate">{id}</span>
        <button type="button" tabIndex={-1} data-remove="" aria-label={`Remove ${id}`} className={removeClasses}>
          {removeIcon}
        </button>
      </div>
    </div>
  );
});

/**
 * The guests as chips in one grid with a single tab stop: arrow keys move between chips
 * (wrapping at the ends), Home and End go to the first and last, Delete or Backspace removes
 * the focused chip and focus moves to the next one, or the previous one at the end.
 */
export const GuestChips = memo(function GuestChips({ guests, onRemove, onEmptied }: GuestChipsProps) {
  const list = useRef<HTMLDivElement>(null);
  const describedBy = useId();
  const { direction } = useLocale();
  const [stop, setStop] = useState<string | null>(null);
  const tabStop = stop != null && guests.includes(stop) ? stop : guests[0];

  const rowAt = (index: number) => list.current?.children[index] as HTMLElement | undefined;
  const indexOf = (target: EventTarget) => {
    const row = (target as Element).closest?.<HTMLElement>('[role="row"]');
    return row && row.parentElement === list.current ? guests.indexOf(row.dataset.key ?? "") : -1;
  };

  const remove = (index: number) => {
    const guest = guests[index];
    if (guest == null) return;
    // Focus on the chip that goes moves on first, so it never falls back to the page.
    if (rowAt(index)?.contains(document.activeElement)) {
      const next = index + 1 < guests.length ? index + 1 : index - 1;
      if (next >= 0) rowAt(next)?.focus();
      else onEmptied?.();
    }
    onRemove(guest);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const index = indexOf(event.target);
    if (index < 0) return;
    const last = guests.length - 1;
    const forward = direction === "rtl" ? "ArrowLeft" : "ArrowRight";
    const back = direction === "rtl" ? "ArrowRight" : "ArrowLeft";
    let next: number;
    switch (event.key) {
      case forward:
      case "ArrowDown":
        next = index === last ? 0 : index + 1;
        break;
      case back:
      case "ArrowUp":
        next = index === 0 ? last : index - 1;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = last;
        break;
      case "Delete":
      case "Backspace":
        event.preventDefault();
        remove(index);
        return;
      default:
        return;
    }
    event.preventDefault();
    rowAt(next)?.focus();
  };

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    if (!(event.target as Element).closest?.("button[data-remove]")) return;
    remove(indexOf(event.target));
  };

  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const index = indexOf(event.target);
    if (index < 0) return;
    setStop(guests[index]!);
  };

  return (
    <div className="mt-1">
      <div
        ref={list}
        role="grid"
        aria-label="Guests"
        className="flex flex-wrap gap-1"
        onKeyDown={onKeyDown}
        onClick={onClick}
        onFocus={onFocus}
      >
        {guests.map((id) => (
          <Chip key={id} id={id} tabStop={id === tabStop} describedBy={describedBy} />
        ))}
      </div>
      <span id={describedBy} hidden>
        Press Delete or Backspace to remove a guest.
      </span>
    </div>
  );
});

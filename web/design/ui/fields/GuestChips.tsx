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

// Chips go in blocks: a block far from the view is neither styled, laid out nor painted
// (content-visibility) until it is scrolled near, and keeps its place by a remembered height,
// first taken as one line per chip (an address usually fills the panel's width). Its rows stay
// in the page, focusable and in the accessibility tree. Blocks keep their chips when guests
// come and go, so a removal never moves a chip (and the focus on it) to another element.
const BLOCK = 24;
const CHIP_HEIGHT = 24;
const GAP = 4;
// Padding a block by the focus ring's reach, with the same negative margin, keeps the ring
// inside the block's paint clip.
const blockClasses = "-m-1 flex flex-wrap gap-1 p-1 [content-visibility:auto]";

interface Blocks {
  guests: readonly string[];
  blocks: { id: number; guests: string[] }[];
  next: number;
}

function regroup(prev: Blocks | null, guests: readonly string[]): Blocks {
  const wanted = new Set(guests);
  const blocks = (prev?.blocks ?? []).map((b) => ({ id: b.id, guests: b.guests.filter((g) => wanted.has(g)) })).filter((b) => b.guests.length > 0);
  let next = prev?.next ?? 0;
  let at = 0;
  for (const b of blocks) for (const g of b.guests) if (guests[at++] !== g) return regroup(null, guests);
  for (; at < guests.length; at++) {
    let last = blocks[blocks.length - 1];
    if (!last || last.guests.length >= BLOCK) blocks.push((last = { id: next++, guests: [] }));
    last.guests.push(guests[at]!);
  }
  return { guests, blocks, next };
}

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
  const [grouped, setGrouped] = useState(() => regroup(null, guests));
  let blocks = grouped;
  if (grouped.guests !== guests) {
    blocks = regroup(grouped, guests);
    setGrouped(blocks);
  }

  const rowAt = (index: number) =>
    list.current?.querySelector<HTMLElement>(`[role="row"][data-key="${CSS.escape(guests[index] ?? "")}"]`) ?? undefined;
  const indexOf = (target: EventTarget) => {
    const row = (target as Element).closest?.<HTMLElement>('[role="row"]');
    return row && row.parentElement?.parentElement === list.current ? guests.indexOf(row.dataset.key ?? "") : -1;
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
        className="flex flex-col gap-1"
        onKeyDown={onKeyDown}
        onClick={onClick}
        onFocus={onFocus}
      >
        {blocks.blocks.map((block) => (
          <div
            key={block.id}
            role="rowgroup"
            className={blockClasses}
            style={{ containIntrinsicBlockSize: `auto ${block.guests.length * (CHIP_HEIGHT + GAP) - GAP}px` }}
          >
            {block.guests.map((id) => (
              <Chip key={id} id={id} tabStop={id === tabStop} describedBy={describedBy} />
            ))}
          </div>
        ))}
      </div>
      <span id={describedBy} hidden>
        Press Delete or Backspace to remove a guest.
      </span>
    </div>
  );
});

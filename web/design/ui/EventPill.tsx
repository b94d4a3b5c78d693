import type { ButtonHTMLAttributes, CSSProperties, ReactNode } from "react";
import { Clock, EyeOff, Lock } from "lucide-react";
import { Button as AriaButton, type ButtonProps as AriaButtonProps } from "react-aria-components";
import type { PaletteHue } from "../tokens/palette";
import { classNames, transitionLook, withClassName } from "./classes";
import { eventAccessibleLabel, eventStatusText, eventTitle, type EventStatus, type EventVisibility } from "./eventPillText";

export type { EventStatus, EventVisibility } from "./eventPillText";

export interface EventPillProps extends Omit<AriaButtonProps, "children" | "style">, EventPillLook {
  style?: CSSProperties;
}

/** Blocks shorter than this are one row with the time at the right. */
const compactBelowMinutes = 45;

/**
 * A chip's time shows only when the chip is at least 9rem wide. Percentages of a flex item's width
 * and padding are of the row, so the label collapses to nothing below that width without making
 * every chip a size container (container queries make the engine lay out each pill on its own,
 * which is most of the time a busy week takes to appear).
 */
const chipTimeFits =
  "max-w-[max(0px,calc((100%_-_9rem)_*_10000_+_1px))] pl-[min(0.25rem,max(0px,calc((100%_-_9rem)_*_10000_+_1px)))]";

// Each pill paints through four local variables so the status rules below can
// dim or swap them without knowing where the colours came from.
function colourVariables(busy: boolean, personHue: PaletteHue | undefined, personFill: 1 | 2 | 3): string {
  if (busy) {
    return "[--pill-fill:var(--busy-fill)] [--pill-stripe:var(--busy-stripe)] [--pill-fg:var(--busy-text)] [--pill-fg-muted:var(--busy-text-muted)]";
  }
  if (personHue) {
    const fill = { 1: "[--pill-fill:var(--person-fill-1)]", 2: "[--pill-fill:var(--person-fill-2)]", 3: "[--pill-fill:var(--person-fill-3)]" }[personFill];
    return `${fill} [--pill-stripe:var(--person-stripe)] [--pill-fg:var(--person-text)] [--pill-fg-muted:var(--person-text-muted)]`;
  }
  return "[--pill-fill:var(--event-fill)] [--pill-stripe:var(--event-stripe)] [--pill-fg:var(--event-text)] [--pill-fg-muted:var(--event-text-muted)]";
}

function statusLook(status: EventStatus, hasPersonHue: boolean): string {
  switch (status) {
    case "proposed":
      return classNames(
        "hatch border-[1.5px] border-dashed border-(--pill-stripe)",
        hasPersonHue ? "bg-transparent" : "bg-[color-mix(in_oklab,var(--pill-fill)_60%,transparent)]",
      );
    case "tentative":
      return "border-[1.5px] border-dashed border-(--pill-stripe) bg-[color-mix(in_oklab,var(--pill-fill)_75%,transparent)]";
    case "declined":
    case "cancelled":
      return "border-l-[3px] border-solid border-l-[color-mix(in_oklab,var(--pill-stripe)_60%,transparent)] bg-[color-mix(in_oklab,var(--pill-fill)_60%,transparent)]";
    default:
      return "border-l-[3px] border-solid border-l-(--pill-stripe) bg-(--pill-fill)";
  }
}

/** What an event pill shows and says, apart from the element that carries it. */
export interface EventPillLook {
  title: string;
  timeLabel?: string | undefined;
  durationMinutes?: number | undefined;
  location?: string | undefined;
  hue?: PaletteHue | undefined;
  personHue?: PaletteHue | undefined;
  personFill?: 1 | 2 | 3 | undefined;
  status?: EventStatus | undefined;
  visibility?: EventVisibility | undefined;
  readOnly?: boolean | undefined;
  proposedBy?: string | undefined;
  layout?: "block" | "chip" | undefined;
  isSelected?: boolean | undefined;
  badge?: ReactNode;
  badgeRow?: boolean | undefined;
}

/**
 * The hover and focus-visible selectors of a pill: the React Aria button reports its states as data
 * attributes, a plain button through the browser's own pseudo-classes.
 */
const stateSelectors = {
  aria: {
    hovered: "data-hovered:[filter:brightness(var(--pill-hover-brightness))]",
    focus: "data-focus-visible:outline-2 data-focus-visible:outline-solid data-focus-visible:outline-ring data-focus-visible:outline-offset-1",
  },
  native: {
    hovered: "hover:[filter:brightness(var(--pill-hover-brightness))]",
    focus: "focus-visible:outline-2 focus-visible:outline-solid focus-visible:outline-ring focus-visible:outline-offset-1",
  },
} as const;

// The few combinations of a pill's look, joined once each: a busy week draws hundreds of pills
// that share a handful of class lists.
const pillClassNames = new Map<string, string>();

function pillClassName(
  states: keyof typeof stateSelectors, layout: "block" | "chip", compact: boolean, lines: boolean, status: EventStatus, proposer: boolean,
  busy: boolean, personHue: PaletteHue | undefined, personFill: 1 | 2 | 3, mutedText: string, isSelected: boolean,
): string {
  const key = `${states}|${layout}|${compact}|${lines}|${status}|${proposer}|${busy}|${personHue ?? ""}|${personFill}|${mutedText}|${isSelected}`;
  let hit = pillClassNames.get(key);
  if (hit === undefined) {
    hit = classNames(
      "relative flex w-full min-w-0 overflow-hidden text-left outline-none cursor-default",
      // Only a proposal's full block asks its own width (for the proposer's name).
      layout === "block" && !compact && status === "proposed" && proposer && "@container",
      colourVariables(busy, personHue, personFill),
      mutedText,
      statusLook(status, Boolean(personHue)),
      busy && "hatch",
      layout === "chip"
        ? "h-6 items-center rounded-pill-sm px-1.5 text-xs"
        : classNames(
            "h-full rounded-pill px-(--pill-pad-x) py-(--pill-pad-y) text-(length:--pill-text) leading-tight",
            // Two text lines straight in the button, stretched to its width so each can truncate.
            compact ? "items-center" : lines ? "flex-col" : "items-start",
          ),
      stateSelectors[states].hovered,
      stateSelectors[states].focus,
      isSelected && "outline-2 outline-solid outline-ring outline-offset-1",
      transitionLook,
    );
    pillClassNames.set(key, hit);
  }
  return hit;
}

function pillParts(look: EventPillLook, states: keyof typeof stateSelectors) {
  const {
    title, timeLabel, durationMinutes, location, hue, personHue, personFill = 1, status = "confirmed", visibility = "full",
    readOnly = false, proposedBy, layout = "block", isSelected = false, badge, badgeRow = true,
  } = look;
  const busy = visibility === "busy";
  const text = { title, timeLabel, status, visibility, readOnly, proposedBy };
  const label = eventAccessibleLabel(text);
  const statusText = eventStatusText(text);
  const shownTitle = eventTitle(text);
  const dimmed = status === "declined" || status === "cancelled";
  const compact = layout === "block" && (durationMinutes ?? 0) < compactBelowMinutes;
  const mutedText = dimmed ? "text-(--pill-fg-muted)" : "text-(--pill-fg)";

  const hasIcons = readOnly || busy || status === "proposed";
  // No fragment at all for the usual pill without icons: one fiber fewer per pill to build and walk.
  const icons = hasIcons ? (
    <>
      {readOnly ? <Lock size={12} aria-hidden className="shrink-0 opacity-70" /> : null}
      {busy ? <EyeOff size={12} aria-hidden className="shrink-0 opacity-70" /> : null}
      {status === "proposed" ? <Clock size={12} aria-hidden className="shrink-0" /> : null}
    </>
  ) : null;
  const titleNode = <span className={classNames("min-w-0 truncate font-medium", dimmed && "line-through")}>{shownTitle}</span>;
  const hiddenStatus = statusText ? <span className="sr-only">{statusText}</span> : null;

  let body: ReactNode;
  // A full block without icons or a badge row: its two lines are the button's own children.
  let lines = false;
  if (layout === "chip") {
    body = (
      <span className="flex w-full min-w-0 items-center gap-1">
        {icons}
        {titleNode}{" "}
        {timeLabel ? <span className={classNames("ml-auto shrink-0 overflow-hidden whitespace-nowrap text-(--pill-fg-muted) tabular", chipTimeFits)}>{timeLabel}</span> : null}
      </span>
    );
  } else if (compact) {
    body = (
      <span className="flex w-full min-w-0 items-center gap-1">
        {icons}
        {titleNode}{" "}
        {timeLabel ? <span className="ml-auto shrink-0 pl-1 text-(--pill-fg-muted) tabular">{timeLabel}</span> : null}
      </span>
    );
  } else {
    const second = [timeLabel, location].filter(Boolean).join(" · ");
    const showBadgeRow = badgeRow && (status === "proposed" || badge != null);
    if (!showBadgeRow && !hasIcons) {
      // Most blocks: two lines and no wrapper. The nested flex boxes below, and then a wrapper
      // per pill, were a large part of laying out a busy week.
      lines = true;
      body = (
        <>
          <span className={classNames("block min-w-0 shrink-0 truncate font-medium", dimmed && "line-through")}>{shownTitle}</span>{" "}
          {second ? <span className="mt-0.5 block min-w-0 shrink-0 truncate text-(--pill-fg-muted) tabular">{second}</span> : null}
        </>
      );
    } else {
      body = (
        <span className="flex h-full w-full min-w-0 flex-col gap-0.5">
          <span className="flex min-w-0 shrink-0 items-center gap-1">
            {icons}
            {titleNode}
          </span>{" "}
          {second ? <span className="min-w-0 shrink-0 truncate text-(--pill-fg-muted) tabular">{second}</span> : null}
          {" "}
          {showBadgeRow ? (
            <span className="mt-auto flex min-w-0 shrink-0 items-center gap-1 pt-0.5">
              {status === "proposed" ? (
                <span className="truncate rounded-pill-sm bg-(--pill-fg)/10 px-1 text-2xs font-medium">
                  Proposed
                  {proposedBy ? <span className="hidden @min-[10rem]:inline">{` by ${proposedBy}`}</span> : null}
                </span>
              ) : null}{" "}
              {badge}
            </span>
          ) : null}
        </span>
      );
    }
  }

  return {
    label,
    attributes: {
      "data-cal-hue": personHue ? undefined : hue,
      "data-person-hue": personHue,
      "data-status": status,
      "data-visibility": visibility,
      "data-readonly": readOnly || undefined,
      "data-selected": isSelected || undefined,
    },
    className: pillClassName(states, layout, compact, lines, status, Boolean(proposedBy), busy, personHue, personFill, mutedText, isSelected),
    children: (
      <>
        {body} {hiddenStatus}
      </>
    ),
  };
}

export function EventPill({
  title, timeLabel, durationMinutes, location, hue, personHue, personFill, status, visibility, readOnly, proposedBy, layout, isSelected, badge,
  badgeRow, style, className, ...props
}: EventPillProps) {
  const parts = pillParts(
    { title, timeLabel, durationMinutes, location, hue, personHue, personFill, status, visibility, readOnly, proposedBy, layout, isSelected, badge, badgeRow },
    "aria",
  );
  return (
    <AriaButton
      {...props}
      aria-label={props["aria-label"] ?? parts.label ?? undefined}
      aria-current={props["aria-current"] ?? (isSelected ? true : undefined)}
      {...parts.attributes}
      style={style}
      className={withClassName(parts.className, className)}
    >
      {parts.children}
    </AriaButton>
  );
}

export interface PlainEventPillProps extends EventPillLook, Omit<ButtonHTMLAttributes<HTMLButtonElement>, "title" | "children" | "type"> {}

/**
 * The same pill as a plain button, for views that draw thousands of them: no per-pill press,
 * hover or focus machinery, the browser's own button behaviour and states instead.
 */
export function PlainEventPill({
  title, timeLabel, durationMinutes, location, hue, personHue, personFill, status, visibility, readOnly, proposedBy, layout, isSelected, badge,
  badgeRow, className, ...props
}: PlainEventPillProps) {
  const parts = pillParts(
    { title, timeLabel, durationMinutes, location, hue, personHue, personFill, status, visibility, readOnly, proposedBy, layout, isSelected, badge, badgeRow },
    "native",
  );
  return (
    <button
      type="button"
      {...props}
      aria-label={props["aria-label"] ?? parts.label ?? undefined}
      aria-current={props["aria-current"] ?? (isSelected ? true : undefined)}
      {...parts.attributes}
      className={classNames(parts.className, className)}
    >
      {parts.children}
    </button>
  );
}

import { memo, type CSSProperties } from "react";
import type { GridCapabilities } from "./gridEvent";
import { PlainEventPill } from "../../design/ui/EventPill";
import { Badge } from "../../design/ui/Badge";
import { classNames } from "../../design/ui/classes";
import { useGrid, useItemState } from "./context";
import type { GridEvent } from "./gridEvent";
import { itemDescription } from "./texts";

export interface EventItemProps {
  item: GridEvent;
  placement: "block" | "chip";
  timeLabel?: string;
  durationMinutes?: number;
  column?: number;
  eventKey: string;
  style?: CSSProperties;
  className?: string;
  /** Chips narrower than 11rem leave the status badge out. */
  wideChip?: boolean;
  /** Left to the grid's keyboard layer (one tab stop) unless given. */
  tabbable?: boolean;
  /** The drawn piece goes on before or after what is shown: no resize handle on that side. */
  continuesBefore?: boolean;
  continuesAfter?: boolean;
  /** The time grid's items can be stretched by their edges. */
  resizeHandles?: boolean;
}

// Descriptions per item object: an unchanged event keeps its object, so a week drawn again (paging
// back, a background render cut short by the next press) does not format its texts again.
const descriptions = new WeakMap<GridEvent, Map<string, string>>();

function describe(item: GridEvent, caps: GridCapabilities, zone: string, locale: string): string {
  let byKey = descriptions.get(item);
  if (!byKey) {
    byKey = new Map();
    descriptions.set(item, byKey);
  }
  const key = `${zone}|${locale}|${caps.move ? 1 : 0}${caps.resize ? 1 : 0}`;
  let text = byKey.get(key);
  if (text === undefined) {
    text = itemDescription(item, caps, zone, locale);
    byKey.set(key, text);
  }
  return text;
}

/** One event in the grid: the design system's pill with the grid's data attributes and texts. */
export const EventItem = memo(function EventItem({
  item, placement, timeLabel, durationMinutes, column, eventKey, style, className, wideChip = false, tabbable: tabbableProp,
  continuesBefore = false, continuesAfter = false, resizeHandles = false,
}: EventItemProps) {
  const grid = useGrid();
  const caps = grid.capabilities(item);
  const colour = grid.colorFor(item);
  const movable = caps.move;
  const descriptionId = `desc-${placement}-${eventKey}`;
  const compact = placement === "chip" || (durationMinutes ?? 0) < 45;
  const statusBadge =
    compact && wideChip && (item.status === "proposed" || item.status === "tentative") ? (
      <Badge size="sm" variant="outline" className="ml-1">{item.status === "proposed" ? "Proposed" : "Tentative"}</Badge>
    ) : null;
  const action = grid.renderEventAction?.(item, placement);
  const { selected, tabStop } = useItemState(item.id, eventKey);
  const tabbable = tabbableProp ?? tabStop;
  const edges = resizeHandles && caps.resize ? resizeEdges(continuesBefore, continuesAfter) : undefined;
  return (
    <div
      className={classNames("group absolute", movable && "cursor-grab", className)}
      style={style}
      data-event-key={eventKey}
      data-event-id={item.id}
      data-column={column}
      data-movable={movable ? "true" : "false"}
      data-calendar-id={item.calendarId}
      data-resize={edges}
      data-placement={edges ? placement : undefined}
    >
      <PlainEventPill
        title={item.title}
        {...(timeLabel ? { timeLabel } : {})}
        {...(durationMinutes !== undefined ? { durationMinutes } : {})}
        {...(item.visibility === "full" && item.location ? { location: item.location } : {})}
        {...(colour.kind === "person" ? { personHue: colour.hue, personFill: colour.fill ?? 1 } : { hue: colour.hue })}
        status={item.status}
        visibility={item.visibility === "busy" ? "busy" : "full"}
        readOnly={item.readOnly}
        {...(item.proposedBy ? { proposedBy: item.proposedBy } : {})}
        layout={placement}
        isSelected={selected}
        {...(placement === "block" && !compact && item.status === "tentative"
          ? { badge: <Badge size="sm" variant="outline">Tentative</Badge> }
          : {})}
        tabIndex={tabbable ? 0 : -1}
        aria-describedby={`${descriptionId} ${movable ? grid.hintId : ""}`.trim()}
        className={movable ? "cursor-grab" : undefined}
        onClick={() => grid.open(item.id)}
      />
      {statusBadge ? <span className="pointer-events-none absolute top-0.5 right-1">{statusBadge}</span> : null}
      {action ? <span className="absolute right-1 bottom-1" data-grid-ignore>{action}</span> : null}
      <span id={descriptionId} hidden>
        {describe(item, caps, grid.timeZone, grid.locale)}
      </span>
    </div>
  );
});

/**
 * Which ends of a piece can be stretched. The handles are the wrapper's pseudo-elements (see the
 * interaction style sheet), so a busy week does not carry two elements per block for them.
 */
function resizeEdges(continuesBefore: boolean, continuesAfter: boolean): string | undefined {
  if (continuesBefore && continuesAfter) return undefined;
  if (continuesBefore) return "end";
  if (continuesAfter) return "start";
  return "start end";
}

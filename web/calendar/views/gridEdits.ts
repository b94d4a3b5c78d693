// What the surface announces when an item is created, moved, resized or cannot be opened.
import type { PaletteHue } from "../../design/tokens/palette";
import type { CreateRange } from "./context";
import type { GridEvent } from "./gridEvent";
import { itemTimeText } from "./texts";

export interface Lane {
  id: string;
  label: string;
  hue: PaletteHue;
  description?: string;
  principalIds: readonly string[];
}

/** The lane of the events that belong to none of the given lanes. */
export const otherLane = { id: "__other", label: "Other" } as const;

/** An item's title as announced: "Busy" for busy items, "Event" when the item is unknown. */
export function announcedTitle(item: GridEvent | undefined): string {
  if (!item) return "Event";
  return item.visibility === "busy" ? "Busy" : item.title;
}

function laneSuffix(lanes: readonly Lane[], laneId: string | undefined): string {
  if (laneId === undefined) return "";
  const label = laneId === otherLane.id ? otherLane.label : lanes.find((l) => l.id === laneId)?.label;
  return label ? `, ${label}` : "";
}

export interface AnnounceSettings {
  timeZone: string;
  locale: string;
  lanes: readonly Lane[];
}

export function createdText(range: CreateRange, s: AnnounceSettings, laneId?: string): string {
  return `New event, ${itemTimeText(range, s.timeZone, s.locale)}${laneSuffix(s.lanes, laneId)}`;
}

export function movedText(item: GridEvent | undefined, range: CreateRange, s: AnnounceSettings, laneId?: string): string {
  return `Moved ${announcedTitle(item)} to ${itemTimeText(range, s.timeZone, s.locale)}${laneSuffix(s.lanes, laneId)}`;
}

export function resizedText(item: GridEvent | undefined, range: CreateRange, s: AnnounceSettings): string {
  return `${announcedTitle(item)} now ${itemTimeText(range, s.timeZone, s.locale)}`;
}

export function noDetailsText(item: GridEvent | undefined): string {
  return `No details available for ${announcedTitle(item)}`;
}

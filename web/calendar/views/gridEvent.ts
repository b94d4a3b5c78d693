import type { CalendarItem, EventView } from "@pellory/contract";
import { addDays } from "../layout/dates";

export type GridStatus = "confirmed" | "tentative" | "proposed" | "declined" | "cancelled";
export type GridVisibility = "full" | "titles" | "busy";

/** What the grid draws of one occurrence. */
export interface GridEvent {
  id: string;
  calendarId: string;
  principalId: string;
  allDay: boolean;
  start: string;
  end: string;
  title: string;
  status: GridStatus;
  visibility: GridVisibility;
  readOnly: boolean;
  recurrenceMasterId?: string;
  location?: string;
  proposedBy?: string;
  calendarName?: string;
  principalName?: string;
  /** The video-call address of a full item, when it has one (for the join action). */
  conferenceUrl?: string;
}

export interface GridCapabilities {
  move: boolean;
  resize: boolean;
  open: boolean;
}

// A location is shown as plain text: web-address prefixes are dropped so that it never
// reads (or gets turned into) a link in the grid.
const webPrefix = /(^|[^\p{L}\p{N}_])https?:\/\/(?:www\.)?/giu;

export function stripWebPrefixes(text: string): string {
  return text.replace(webPrefix, "$1");
}

function displayStatus(view: EventView): GridStatus {
  if (view.proposal) return view.proposal.state === "pending" ? "proposed" : "tentative";
  if (view.status === "cancelled") return "cancelled";
  if (view.redaction === "full" && view.selfResponse === "declined") return "declined";
  if (view.status === "tentative") return "tentative";
  return "confirmed";
}

function allDaySpan(view: EventView): { start: string; end: string } {
  const start = view.start.slice(0, 10);
  const end = view.end.slice(0, 10);
  return { start, end: end > start ? end : addDays(start, 1) };
}

/** The grid's item for an occurrence, with its calendar and the shown principal's name. */
export function toGridItem(
  view: EventView,
  calendar: Pick<CalendarItem, "name"> | undefined,
  principalName: string | undefined,
  currentUserId: string | undefined,
): GridEvent {
  const times = view.allDay ? allDaySpan(view) : { start: view.start, end: view.end };
  const item: GridEvent = {
    id: view.instanceId,
    calendarId: view.calendarId,
    principalId: view.principalId,
    allDay: view.allDay,
    start: times.start,
    end: times.end,
    title: view.redaction === "busy" ? "Busy" : view.title,
    status: displayStatus(view),
    visibility: view.redaction,
    readOnly: view.proposal ? false : view.readOnly || !view.capabilities.move,
  };
  if (view.recurrenceMasterId) item.recurrenceMasterId = view.recurrenceMasterId;
  if (view.redaction === "full") {
    const location = view.location?.trim() ? stripWebPrefixes(view.location.trim()) : "";
    if (location) item.location = location;
    if (view.conferenceUrl) item.conferenceUrl = view.conferenceUrl;
  }
  if (view.proposal) {
    const by = view.proposal.proposedBy;
    item.proposedBy = currentUserId !== undefined && by.userId === currentUserId ? "you" : by.displayName;
  }
  if (calendar) item.calendarName = calendar.name;
  if (principalName) item.principalName = principalName;
  return item;
}

export function gridCapabilities(view: EventView | null | undefined): GridCapabilities {
  if (!view) return { move: false, resize: false, open: false };
  const move = view.capabilities.move && !view.readOnly;
  return { move, resize: move, open: true };
}

export function isRecurringEvent(view: EventView): boolean {
  if (view.recurrenceMasterId) return true;
  return view.redaction !== "busy" && Boolean(view.rrule);
}

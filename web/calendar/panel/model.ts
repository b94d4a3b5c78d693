// What the event panel says about an event: its status line, its guests and
// why an action is not open to the user.
import type { Attendee, CalendarItem, EventView, Organizer } from "@pellory/contract";

export type GuestView = Attendee;

/** The line under the title, or null when there is nothing to say. */
export function eventStatusLine(event: EventView, userId: string): string | null {
  if (event.proposal) {
    if (event.proposal.state !== "pending") return "Approved, waiting to sync";
    const name = event.proposal.proposedBy.userId === userId ? "you" : event.proposal.proposedBy.displayName;
    return `Proposed by ${name}, awaiting approval`;
  }
  if (event.redaction === "busy") return "Free/busy only: details are hidden.";
  if (event.status === "cancelled") return "Cancelled";
  if (event.status === "tentative") return "Tentative";
  if (event.redaction === "full" && event.selfResponse === "declined") return "Declined";
  return null;
}

export type BlockedAction = "edit" | "delete";
type CalendarFacts = Pick<CalendarItem, "name" | "capabilities" | "connectionStatus" | "access">;

/** Why the user may not edit or delete an event; the first reason that holds. */
export function actionBlockedReason(event: EventView, calendar: CalendarFacts | undefined, action: BlockedAction): string {
  if (event.proposal) return "Proposals are approved or declined by the calendar owner.";
  if (calendar && !calendar.capabilities.writable) return "This calendar is read-only.";
  if (calendar?.connectionStatus === "disconnected") return "This account is disconnected.";
  if (event.redaction === "busy") return "The details of this event are hidden from you.";
  if (calendar?.access.role === "delegate") {
    const level = action === "edit" ? calendar.access.edit : calendar.access.delete;
    const verb = action === "edit" ? "change" : "delete";
    if (level === "none") return `Your access doesn't let you ${verb} events on ${calendar.name}.`;
    if (level === "own" && !event.own) return `You can only ${verb} events you created.`;
  }
  return "You can view this event but not change it.";
}

const sameAddress = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The guests with the organizer marked (and added first when missing), organizers first. */
export function guestsWithOrganizer(attendees: readonly Attendee[], organizer: Organizer | null): GuestView[] {
  let guests: GuestView[] = attendees.map((a) => (organizer && sameAddress(a.email, organizer.email) ? { ...a, isOrganizer: true } : a));
  if (organizer && guests.length > 0 && !guests.some((g) => g.isOrganizer)) {
    guests = [{ email: organizer.email, name: organizer.name, response: "accepted", isOrganizer: true, isOptional: false, isSelf: organizer.isSelf }, ...guests];
  }
  return [...guests.filter((g) => g.isOrganizer), ...guests.filter((g) => !g.isOrganizer)];
}

/** "{n} guests · {n} accepted · …", leaving out the counts that are zero. */
export function guestSummary(guests: readonly GuestView[]): string {
  const counts = { accepted: 0, tentative: 0, declined: 0, needs_action: 0 };
  for (const g of guests) counts[g.response] += 1;
  const parts = [`${guests.length} ${guests.length === 1 ? "guest" : "guests"}`];
  if (counts.accepted) parts.push(`${counts.accepted} accepted`);
  if (counts.tentative) parts.push(`${counts.tentative} tentative`);
  if (counts.declined) parts.push(`${counts.declined} declined`);
  if (counts.needs_action) parts.push(`${counts.needs_action} awaiting`);
  return parts.join(" · ");
}

export const responseLabels: Readonly<Record<Attendee["response"], string>> = {
  accepted: "Accepted",
  declined: "Declined",
  tentative: "Tentative",
  needs_action: "Awaiting",
};

/**
 * A long description cut into runs of lines, each of which the browser lays out only when it
 * is scrolled near. A run never ends on an empty line: a line break that ends a block draws
 * nothing, one that starts a block draws the empty line.
 */
export function descriptionRuns(text: string, linesPerRun = 40): string[] {
  const lines = text.split("\n");
  if (lines.length <= linesPerRun) return [text];
  const runs: string[] = [];
  let run: string[] = [];
  for (const line of lines) {
    run.push(line);
    if (run.length >= linesPerRun && line !== "") {
      runs.push(run.join("\n"));
      run = [];
    }
  }
  if (run.length) runs.push(run.join("\n"));
  return runs;
}

export type EventStatus = "confirmed" | "proposed" | "tentative" | "declined" | "cancelled";
export type EventVisibility = "full" | "busy";

export interface EventTextInput {
  title: string;
  timeLabel?: string;
  status?: EventStatus;
  visibility?: EventVisibility;
  readOnly?: boolean;
  proposedBy?: string;
}

/** The status parts that apply, joined with ". "; empty when none applies. */
export function eventStatusText({ status = "confirmed", visibility = "full", readOnly, proposedBy }: EventTextInput): string {
  const parts: string[] = [];
  if (visibility === "busy") parts.push("Free/busy only");
  if (status === "proposed") parts.push(proposedBy ? `Proposed by ${proposedBy}, awaiting approval` : "Proposed, awaiting approval");
  if (status === "tentative") parts.push("Tentative");
  if (status === "declined") parts.push("Declined");
  if (status === "cancelled") parts.push("Cancelled");
  if (readOnly) parts.push("Read-only");
  return parts.join(". ");
}

export function eventTitle(input: EventTextInput): string {
  return input.visibility === "busy" ? "Busy" : input.title;
}

/** The accessible label when there is a status text, else null (the visible text serves). */
export function eventAccessibleLabel(input: EventTextInput): string | null {
  const status = eventStatusText(input);
  if (!status) return null;
  const time = input.timeLabel ? `, ${input.timeLabel}` : "";
  return `${eventTitle(input)}${time}. ${status}`;
}

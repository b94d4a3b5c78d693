// When access ends: the owner picks a last day; the service stores the instant after it.
import { addDays, dateInZone } from "@pellory/contract";
import { formatDay } from "../../design/format/dates";
import { zonedInstant } from "../../calendar/time/instants";

export type ExpiryChoice = "never" | "30d" | "90d" | "date";

export interface ExpiryState {
  choice: ExpiryChoice;
  date: string | null;
}

function dateLabel(date: string, locale: string): string {
  return formatDay(date, locale, true);
}

function lastDayOf(state: ExpiryState, today: string): string | null {
  switch (state.choice) {
    case "never":
      return null;
    case "30d":
      return addDays(today, 30);
    case "90d":
      return addDays(today, 90);
    case "date":
      return state.date;
  }
}

export function expiryChoices(today: string, locale: string, state: ExpiryState): { id: ExpiryChoice; label: string }[] {
  return [
    { id: "never", label: "Never" },
    { id: "30d", label: `In 30 days · ${dateLabel(addDays(today, 30), locale)}` },
    { id: "90d", label: `In 90 days · ${dateLabel(addDays(today, 90), locale)}` },
    {
      id: "date",
      label: state.choice === "date" && state.date ? `Until ${dateLabel(state.date, locale)}` : "On a date…",
    },
  ];
}

/** 00:00 on the day after the last day, in the owner's zone (a skipped midnight moves forward). */
export function expiresAtOf(state: ExpiryState, today: string, timeZone: string): string | null {
  const last = lastDayOf(state, today);
  if (last === null) return null;
  return zonedInstant(addDays(last, 1), "00:00", timeZone);
}

/**
 * The last day is the local date of the instant just before access ends, so an end stored at a
 * midnight that a clock change moved to 01:00 still reads back as the day before it.
 */
function lastDayBefore(instant: string, timeZone: string): string {
  return dateInZone(new Date(Date.parse(instant) - 1).toISOString(), timeZone);
}

export function expiryStateOf(expiresAt: string | null, timeZone: string): ExpiryState {
  if (expiresAt === null) return { choice: "never", date: null };
  return { choice: "date", date: lastDayBefore(expiresAt, timeZone) };
}

export function accessUntilLabel(expiresAt: string, timeZone: string, locale: string): string {
  return `Until ${dateLabel(lastDayBefore(expiresAt, timeZone), locale)}`;
}

// What the editor shows beside each matrix row, and the chips that sum up a row's filters.
import type { CalendarItem, Connection, GrantPolicy } from "@pellory/contract";
import { calendarHue } from "../../design/tokens/colour";
import type { PaletteHue } from "../../design/tokens/palette";
import { providerNames } from "../../design/messages/texts";
import type { CalendarFacts, MatrixRow } from "../policy";

export interface RowFacts {
  label: string;
  hue: PaletteHue | null;
  calendar: CalendarFacts | null;
  supportsCategories: boolean;
}

export const DEFAULT_ROW_LABEL = "Calendars you connect later";

/** The calendars the owner owns, in list order: the matrix's calendar rows. */
export function ownedCalendars(calendars: readonly CalendarItem[]): CalendarItem[] {
  return calendars.filter((c) => c.access.role === "owner");
}

export function rowFacts(row: MatrixRow, calendars: readonly CalendarItem[], connections: readonly Connection[]): RowFacts {
  const calendar = row.calendarId === null ? null : calendars.find((c) => c.id === row.calendarId);
  if (!calendar) return { label: DEFAULT_ROW_LABEL, hue: null, calendar: null, supportsCategories: true };
  const connection = connections.find((c) => c.id === calendar.connectionId);
  const name = calendar.name.trim() || "Calendar";
  return {
    label: name,
    hue: calendarHue(calendar.color, calendar.id),
    calendar: {
      name,
      providerName: providerNames[calendar.provider],
      writable: calendar.capabilities.writable && calendar.connectionStatus !== "disconnected",
      canInvite: calendar.capabilities.canInvite,
    },
    supportsCategories: connection ? connection.capabilities.supportsCategories : calendar.provider === "microsoft",
  };
}

export function filterSummary(policy: GrantPolicy): string[] {
  const chips: string[] = [];
  if (policy.hidePrivate) chips.push("Hide private");
  const { hideKeywords: k, hideCategories: c } = policy;
  if (k.length === 1) chips.push(`Keyword: ${k[0]}`);
  else if (k.length > 1) chips.push(`Keywords: ${k.length}`);
  if (c.length === 1) chips.push(`Category: ${c[0]}`);
  else if (c.length > 1) chips.push(`Categories: ${c.length}`);
  if (policy.requiresApprovalForInvites && policy.canInvite && policy.mode === "direct") chips.push("Invites need approval");
  return chips;
}

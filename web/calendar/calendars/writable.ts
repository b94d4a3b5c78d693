import type { CalendarItem } from "@pellory/contract";

type WritableFields = Pick<CalendarItem, "access" | "capabilities" | "connectionStatus">;

/** Calendars the principal may add events to right now. */
export function writableCalendars<T extends WritableFields>(calendars: readonly T[]): T[] {
  return calendars.filter((c) => c.access.canCreate && c.capabilities.writable && c.connectionStatus !== "disconnected");
}

/** The calendar a new event goes to: the default one when it syncs, else the first that syncs, else the first. */
export function pickDefaultCalendar<T extends WritableFields & Pick<CalendarItem, "isDefault" | "syncEnabled">>(
  calendars: readonly T[],
): T | null {
  const writable = writableCalendars(calendars);
  return writable.find((c) => c.isDefault && c.syncEnabled) ?? writable.find((c) => c.syncEnabled) ?? writable[0] ?? null;
}

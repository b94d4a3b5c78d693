import type { CalendarItem, CalendarSet, Connection } from "@pellory/contract";
import { providerNames } from "../../design/messages/texts";
import { shortAccountLabel } from "./choices";

/** The address's connection when it is one of the user's, with its short label. */
export function focusConnection(connections: readonly Connection[], connectionId: string | null): { connection: Connection; label: string } | null {
  const connection = connectionId ? connections.find((c) => c.id === connectionId) : undefined;
  if (!connection) return null;
  const account = connection.email ?? connection.displayName ?? "";
  return { connection, label: `${providerNames[connection.provider]} · ${shortAccountLabel(account)}` };
}

export function initialSetName(hasSets: boolean, label: string | null): string {
  return hasSets ? (label ?? "New set") : "Work";
}

export function initialSelection(calendars: readonly CalendarItem[], connectionId: string | null, hasSets: boolean): string[] {
  if (connectionId) return calendars.filter((c) => c.connectionId === connectionId && c.syncEnabled).map((c) => c.id);
  return hasSets ? [] : calendars.filter((c) => c.syncEnabled).map((c) => c.id);
}

export function plural(count: number): string {
  return count === 1 ? "calendar" : "calendars";
}

/** The toast after the set step saved. */
export function setSavedToast(existing: CalendarSet | null, name: string, added: number, hotkey: number | null): { title: string; description: string } {
  if (existing) return { title: `Added to "${existing.name}"`, description: `${added} ${plural(added)} added.` };
  return {
    title: `Set "${name}" created`,
    description: hotkey === null ? "Pick it in the rail." : `Press ${hotkey} to show it, 0 for everything.`,
  };
}

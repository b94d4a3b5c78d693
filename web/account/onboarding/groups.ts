import type { CalendarItem } from "@pellory/contract";

export interface CalendarGroup {
  connectionId: string;
  calendars: CalendarItem[];
}

/** Calendars by connection, in order of each connection's first calendar; `first` goes to the top. */
export function groupByConnection(calendars: readonly CalendarItem[], first?: string | null): CalendarGroup[] {
  const groups = new Map<string, CalendarItem[]>();
  for (const c of calendars) {
    const list = groups.get(c.connectionId);
    if (list) list.push(c);
    else groups.set(c.connectionId, [c]);
  }
  const out = [...groups].map(([connectionId, list]) => ({ connectionId, calendars: list }));
  if (!first) return out;
  return [...out.filter((g) => g.connectionId === first), ...out.filter((g) => g.connectionId !== first)];
}

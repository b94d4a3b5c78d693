import { useMemo } from "react";
import { calendarHue } from "../../design/tokens";

/** Calendar id to palette hue, from each calendar's colour and id; recomputed only when the list changes. */
export function useCalendarHues(calendars: readonly { id: string; color: string | null }[] | undefined) {
  return useMemo(() => new Map((calendars ?? []).map((c) => [c.id, calendarHue(c.color, c.id)])), [calendars]);
}

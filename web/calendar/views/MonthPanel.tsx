import { useMemo, useState } from "react";
import { useEventRange } from "../../data/events";
import { usePreferences } from "../../design/preferences/preferences";
import { useNavigateCalendar } from "../time/navigation";
import { periodRange, type CalendarLocation } from "../time/views";
import { MiniMonth } from "./MiniMonth";
import { datesWithEvents, MINI_MONTH_DAYS, miniMonthDates } from "./miniMonthModel";

export interface MonthPanelProps {
  /** The shown calendar location; the panel follows its month. */
  location: CalendarLocation;
  today: string;
  weekStartsOn: 0 | 1;
  locale: string;
  timeZone: string;
  /** Whose events mark the days, and in which calendar set. */
  principalId: string;
  setId: string | null;
}

/** The rail's month: follows the shown period, may be paged on its own, and moves the calendar to a chosen date. */
export function MonthPanel({ location, today, weekStartsOn, locale, timeZone, principalId, setId }: MonthPanelProps) {
  const [followed, setFollowed] = useState(location.anchor);
  const [month, setMonth] = useState(location.anchor.slice(0, 7));
  if (followed !== location.anchor) {
    // The anchor moved (paging, Today, a chosen date): show its month again.
    setFollowed(location.anchor);
    setMonth(location.anchor.slice(0, 7));
  }
  const navigateCalendar = useNavigateCalendar();
  const dates = useMemo(() => miniMonthDates(month, weekStartsOn), [month, weekStartsOn]);
  const shown = useMemo(() => ({ start: dates[0] as string, days: MINI_MONTH_DAYS }), [dates]);
  const slices = useEventRange({ principalId, setId, timeZone, weekStartsOn, range: shown });
  const hidden = usePreferences((s) => s.hiddenCalendars);
  const marked = useMemo(
    () => datesWithEvents(slices.events.filter((e) => !hidden[e.calendarId]), dates, timeZone),
    [slices.events, hidden, dates, timeZone],
  );
  const selected = useMemo(
    () => (location.view === "month" || location.view === "agenda" ? null : periodRange(location, weekStartsOn)),
    [location, weekStartsOn],
  );
  return (
    <MiniMonth
      month={month}
      selected={selected}
      today={today}
      weekStartsOn={weekStartsOn}
      locale={locale}
      markedDates={marked}
      onMonthChange={setMonth}
      onSelectDate={(date) => navigateCalendar({ view: location.view, anchor: date })}
    />
  );
}

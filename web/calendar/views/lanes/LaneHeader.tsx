import { Avatar } from "../../../design/ui/Avatar";
import { classNames } from "../../../design/ui/classes";
import type { Lane } from "../gridEdits";
import { dayNumber, shortWeekday } from "../texts";

/** A lanes-view column header: the lane's avatar and label, then the new day's weekday or the lane's description. */
export function LaneHeader({ lane, date, newDay, manyDates, isToday, locale }: {
  lane: Lane; date: string; newDay: boolean; manyDates: boolean; isToday: boolean; locale: string;
}) {
  return (
    <span className="flex min-w-0 max-w-full flex-col items-center gap-0.5 px-1" data-lane={lane.id}>
      <span className="flex min-w-0 max-w-full items-center gap-1">
        <Avatar name={lane.label} hue={lane.hue} size="xs" decorative />
        <span className="truncate text-xs font-semibold text-fg">{lane.label}</span>
      </span>
      {manyDates ? (
        newDay ? (
          <span aria-hidden className={classNames("text-2xs font-medium uppercase", isToday ? "text-accent" : "text-fg-muted")}>
            {shortWeekday(date, locale).toUpperCase()} {dayNumber(date)}
          </span>
        ) : null
      ) : lane.description ? (
        <span className="truncate text-2xs text-fg-muted">{lane.description}</span>
      ) : null}
    </span>
  );
}
